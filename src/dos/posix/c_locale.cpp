#include "dos/c_locale.h"

#include <locale.h>

namespace kobiran {
namespace {

// The "C" locale object, made once; uselocale() switches the calling thread
// to it for the duration of one conversion and then back.
locale_t c_locale() {
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

}  // namespace

CLocaleScope::CLocaleScope() : previous_locale_(uselocale(c_locale())) {}

CLocaleScope::~CLocaleScope() {
    uselocale(static_cast<locale_t>(previous_locale_));
}

}  // namespace kobiran
