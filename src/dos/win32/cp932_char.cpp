/*
 * Converts one character at a time between Shift-JIS and UTF-8 through the system's code page
 * tables, with UTF-16 in between. Both directions append to the caller's string and return false
 * for input that is not exactly one convertible character.
 */
#include "dos/cp932_char.h"

#include <windows.h>

#include "dos/unicode.h"

namespace kobiran {
namespace {

constexpr UINT CP_SHIFT_JIS = 932;

}  // namespace

bool cp932_char_to_utf8(std::string_view sjis_char, std::string& out) {
    if (sjis_char.empty() || sjis_char.size() > 2) return false;
    wchar_t wide[4];
    const int n = ::MultiByteToWideChar(CP_SHIFT_JIS, MB_ERR_INVALID_CHARS, sjis_char.data(),
                                        static_cast<int>(sjis_char.size()), wide, 4);
    // One character, not a single byte and the byte after it ("\x80" "A").
    if (n != 1) return false;
    return append_utf8(static_cast<char16_t>(wide[0]), out);
}

bool utf8_char_to_cp932(std::string_view utf8_char, std::string& out) {
    std::size_t length = 0;
    // A decoded length short of the whole input means more characters follow, so "ab" is refused.
    if (decode_utf8(utf8_char, &length) < 0 || length != utf8_char.size()) return false;
    const std::u16string wide = utf8_to_utf16(utf8_char);
    char sjis[8];
    BOOL used_default = FALSE;
    // Without WC_NO_BEST_FIT_CHARS a lookalike could be substituted without setting used_default.
    const int n = ::WideCharToMultiByte(
        CP_SHIFT_JIS, WC_NO_BEST_FIT_CHARS, reinterpret_cast<const wchar_t*>(wide.data()),
        static_cast<int>(wide.size()), sjis, sizeof sjis, nullptr, &used_default);
    if (n <= 0 || used_default) return false;
    out.append(sjis, static_cast<std::size_t>(n));
    return true;
}

}  // namespace kobiran
