#include "dos/c_locale.h"

#include <locale.h>

#include <clocale>

namespace kobiran {

// The thread gets a locale of its own for the scope (so that no other thread
// sees the switch), set to "C", and the process-wide one back afterwards.
CLocaleScope::CLocaleScope() : previous_mode_(::_configthreadlocale(_ENABLE_PER_THREAD_LOCALE)) {
    if (const char* name = std::setlocale(LC_ALL, nullptr)) previous_name_ = name;
    std::setlocale(LC_ALL, "C");
}

CLocaleScope::~CLocaleScope() {
    if (!previous_name_.empty()) std::setlocale(LC_ALL, previous_name_.c_str());
    if (previous_mode_ == _DISABLE_PER_THREAD_LOCALE)
        ::_configthreadlocale(_DISABLE_PER_THREAD_LOCALE);
}

}  // namespace kobiran
