#pragma once
// Conversion between the program's Shift-JIS text (code page 932, with the
// NEC row-13 specials) and UTF-8, as the platform's converter has it.
#include <cstddef>
#include <string>
#include <string_view>

namespace kobiran {

/// Shift-JIS bytes to UTF-8. A character without a mapping (or a broken
/// pair) becomes `replacement` repeated once per byte it took, so that the
/// text keeps its width in columns.
std::string cp932_to_utf8(std::string_view sjis, std::string_view replacement = "?");

/// UTF-8 to Shift-JIS bytes. A character CP932 cannot hold is dropped; when
/// `dropped` is given it counts them.
std::string utf8_to_cp932(std::string_view utf8, int* dropped = nullptr);

/// True for a byte that starts a two-byte Shift-JIS character
/// (0x80..0x9F or 0xE0..0xFF).
constexpr bool is_sjis_lead(unsigned char byte) {
    return (byte >= 0x80 && byte <= 0x9F) || byte >= 0xE0;
}

/// The number of bytes of the UTF-8 character that starts with `lead`
/// (1 to 4), or 0 for a continuation byte or a byte UTF-8 never uses.
constexpr std::size_t utf8_sequence_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

}  // namespace kobiran
