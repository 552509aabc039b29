#pragma once
// Conversion between the program's Shift-JIS text (code page 932, with the
// NEC row-13 specials) and UTF-8, through the platform's converter.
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

}  // namespace kobiran
