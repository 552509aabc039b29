/*
 * Maps a codeset name to an encoding by exact comparison after upper-casing it and dropping '-'
 * and '_', so "Shift_JIS" matches as "SHIFTJIS".
 */
#include "dos/text_encoding.h"

#include <cctype>
#include <string>

namespace kobiran {
namespace {

std::string normalised(std::string_view name) {
    std::string out;
    for (const char c : name) {
        // toupper is undefined for negative char values, hence the cast through unsigned char.
        if (c != '-' && c != '_')
            out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    return out;
}

}  // namespace

TextEncoding text_encoding_of_codeset(std::string_view codeset) {
    const std::string name = normalised(codeset);
    for (const char* sjis : {"SHIFTJIS", "SJIS", "CP932", "WINDOWS31J", "MSKANJI", "IBM943"}) {
        if (name == sjis) return TextEncoding::cp932;
    }
    return TextEncoding::utf8;
}

}  // namespace kobiran
