#pragma once
// The "C" conventions for numbers (a "." decimal point, no grouping) on the
// calling thread for the life of a scope, whatever locale the process has:
// the part of dos/c_format.h that differs by platform.
#include <string>

namespace kobiran {

/// Switches the calling thread to the "C" locale and back when destroyed.
class CLocaleScope {
  public:
    CLocaleScope();
    ~CLocaleScope();
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

  private:
    // Each platform's half uses its own fields only.
    [[maybe_unused]] void* previous_locale_ = nullptr;  // POSIX: the thread's locale_t before
    [[maybe_unused]] int previous_mode_ = 0;  // Windows: the thread-locale mode before
    std::string previous_name_;        // Windows: the thread's locale name before
};

}  // namespace kobiran
