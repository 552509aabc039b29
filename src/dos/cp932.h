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

/// The longest start of the Shift-JIS text that fits in `room` bytes,
/// never ending inside a two-byte character.
constexpr std::string_view sjis_cut(std::string_view sjis, std::size_t room) {
    std::size_t k = 0;
    while (k < sjis.size()) {
        const std::size_t length = is_sjis_lead(static_cast<unsigned char>(sjis[k])) ? 2 : 1;
        if (k + length > room || k + length > sjis.size()) break;
        k += length;
    }
    return sjis.substr(0, k);
}

/// The Shift-JIS text cut to `room` bytes (as `sjis_cut`), then padded with
/// spaces to fill them.
inline std::string sjis_fitted(std::string_view sjis, std::size_t room) {
    std::string fitted(sjis_cut(sjis, room));
    fitted.append(room - fitted.size(), ' ');
    return fitted;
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
