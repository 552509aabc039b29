#pragma once
// UTF-8 and UTF-16, the encodings the platforms' own text comes in: UTF-8 on
// a POSIX terminal, UTF-16 from the Windows console and its wide-character
// API. Pure code; the conversion to and from Shift-JIS is dos/cp932.h's.
#include <cstddef>
#include <string>
#include <string_view>

namespace kobiran {

/// True for a UTF-16 unit that starts a surrogate pair (0xD800..0xDBFF).
constexpr bool is_high_surrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
/// True for a UTF-16 unit that ends a surrogate pair (0xDC00..0xDFFF).
constexpr bool is_low_surrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
/// The code point of a surrogate pair.
constexpr char32_t combine_surrogates(char16_t high, char16_t low) {
    return 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) +
           (static_cast<char32_t>(low) - 0xDC00);
}

/// Appends the UTF-8 form of a code point (a surrogate or a value above
/// 0x10FFFF appends nothing and returns false).
bool append_utf8(char32_t code_point, std::string& out);

/// The code point of the well-formed UTF-8 character at the start of `utf8`
/// and its length in *length; -1 (and *length the bytes to skip, at least 1)
/// for a broken, overlong or surrogate form, or an empty text.
long decode_utf8(std::string_view utf8, std::size_t* length);

/// UTF-16 to UTF-8. A unit of a broken surrogate pair becomes `replacement`.
std::string utf16_to_utf8(std::u16string_view utf16, std::string_view replacement = "?");

/// UTF-8 to UTF-16. Each broken UTF-8 character becomes `replacement`.
std::u16string utf8_to_utf16(std::string_view utf8, char16_t replacement = u'?');

}  // namespace kobiran
