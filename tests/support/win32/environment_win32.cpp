#include <cstdlib>

#include "environment.h"

namespace kobiran {

void set_environment(const char* name, const char* value) {
    // An empty value removes the variable.
    ::_putenv_s(name, value != nullptr ? value : "");
}

}  // namespace kobiran
