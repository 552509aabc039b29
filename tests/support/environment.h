#pragma once
// Environment variables set for the life of an object (setenv on POSIX,
// _putenv_s on Windows).
#include <optional>
#include <string>

namespace kobiran {

/// Sets (or, with nullptr, removes) a variable and puts the old value back
/// when destroyed.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, const char* value);
    ScopedEnvironment(const char* name, const std::string& value)
        : ScopedEnvironment(name, value.c_str()) {}
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    std::string name_;
    std::optional<std::string> previous_;
};

/// Sets a variable of the test process (nullptr: removes it).
void set_environment(const char* name, const char* value);

}  // namespace kobiran
