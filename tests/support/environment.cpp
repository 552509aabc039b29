/*
 * Copies the old value before the change, since getenv's pointer may not outlast it; an unset
 * variable is removed again.
 */
#include "environment.h"

#include <cstdlib>

namespace kobiran {

ScopedEnvironment::ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) previous_ = old;
    set_environment(name, value);
}

ScopedEnvironment::~ScopedEnvironment() {
    set_environment(name_.c_str(), previous_ ? previous_->c_str() : nullptr);
}

}  // namespace kobiran
