#include "dos/text_encoding.h"

#include <langinfo.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <string>
#include <string_view>

namespace kobiran {
namespace {

// The name of the locale LC_CTYPE takes from the environment: LC_ALL, else
// LC_CTYPE, else LANG, the first that is set and not empty; else "C".
std::string_view ctype_locale_name() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return value;
    }
    return "C";
}

// True when the name itself says the codeset is UTF-8 ("C.UTF-8",
// "ja_JP.utf8", "de_DE.UTF-8@euro"), or the locale is C: the answer without
// loading the locale. (A locale so named that is not installed is the
// loading's failure, whose answer is UTF-8 too.)
bool named_utf8_or_c(std::string_view name) {
    if (name == "C" || name == "POSIX") return true;  // ASCII: taken as UTF-8
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return false;
    std::string_view codeset = name.substr(dot + 1);
    codeset = codeset.substr(0, codeset.find('@'));
    std::string normal;
    for (const char c : codeset)
        if (std::isalnum(static_cast<unsigned char>(c)))
            normal.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return normal == "utf8";
}

}  // namespace

TextEncoding user_text_encoding() {
    // Loading a locale costs a good part of the time to the first screen;
    // most names answer by themselves.
    if (named_utf8_or_c(ctype_locale_name())) return TextEncoding::utf8;
    locale_t user = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (user == static_cast<locale_t>(nullptr)) return TextEncoding::utf8;
    const std::string codeset = ::nl_langinfo_l(CODESET, user);
    ::freelocale(user);
    return text_encoding_of_codeset(codeset);
}

}  // namespace kobiran
