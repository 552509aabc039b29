/*
 * Sets a variable of this process, replacing any earlier value; null removes it.
 */
#include <cstdlib>

#include "environment.h"

namespace kobiran {

void set_environment(const char* name, const char* value) {
    if (value != nullptr) {
        ::setenv(name, value, 1);
    } else {
        ::unsetenv(name);
    }
}

}  // namespace kobiran
