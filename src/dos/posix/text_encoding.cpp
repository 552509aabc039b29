#include "dos/text_encoding.h"

#include <langinfo.h>

#include <clocale>
#include <string>

namespace kobiran {

TextEncoding user_text_encoding() {
    locale_t user = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (user == static_cast<locale_t>(nullptr)) return TextEncoding::utf8;
    const std::string codeset = ::nl_langinfo_l(CODESET, user);
    ::freelocale(user);
    return text_encoding_of_codeset(codeset);
}

}  // namespace kobiran
