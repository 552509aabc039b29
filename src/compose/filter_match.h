#pragma once
// The matching of the filter panel: a line holds the text when it does
// whatever the width and kana forms, so that what the half-width setting
// placed is found by what the user types. Full-width and half-width letters,
// digits, signs and katakana are the same character, a hiragana is its
// katakana, ASCII letters have no case, and a half-width katakana with its
// voicing mark (two bytes) is the one full-width voiced katakana. The search
// of the dictionaries keeps its exact matching (dictionary_file.h); this is
// the filter's own.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kobiran {

/// The folded form of a Shift-JIS text: each character as the code of the
/// character it stands for (full-width katakana, lower-case ASCII, the ASCII
/// twin of a full-width letter, digit or sign), written as one unit in a
/// self-synchronising form: a byte below 0x80 alone, a two-byte code as a
/// lead byte 0xC0..0xEF followed by continuation bytes 0x80..0xBF. A unit
/// never begins inside another, so a folded text found in a folded line
/// always begins on a character of the line: a two-byte character is never
/// matched from its second byte. A first byte without its second is a
/// character of its own. The text ends at its first NUL.
std::string fold_for_filter(std::string_view sjis);

/// Appends the folded form of `sjis` to `out` (fold_for_filter without a
/// new string).
void append_folded(std::string& out, std::string_view sjis);

/// The code a single Shift-JIS character folds to: `code` is a byte
/// (0x00..0xFF) or a two-byte code (first byte * 256 + second byte).
std::uint16_t fold_character(std::uint16_t code);

/// The code of the folded unit that begins at byte `k` of a folded text,
/// and `k` moved past it (a unit cut off at the end is taken as far as it
/// goes).
inline std::uint16_t next_folded_unit(std::string_view folded, std::size_t& k) {
    const std::size_t n = folded.size();
    const auto b = static_cast<unsigned char>(folded[k++]);
    if (b < 0xC0) return b;
    const auto more = [&]() -> unsigned {
        return k < n ? static_cast<unsigned char>(folded[k++]) & 0x3Fu : 0u;
    };
    if (b < 0xE0) return static_cast<std::uint16_t>((b & 0x1Fu) << 6 | more());
    const unsigned high = more();
    const unsigned middle = more();
    return static_cast<std::uint16_t>(high << 10 | middle << 4 | (b & 0x0Fu));
}

/// Writes one code as its folded unit (the inverse of next_folded_unit).
void append_folded_unit(std::string& out, std::uint16_t code);

/// fold_for_filter that also tells, for each byte of the folded text, the
/// byte of `sjis` its character begins at; `origins` ends with one more
/// entry, the byte after the last character folded.
void fold_with_origins(std::string_view sjis, std::string& folded,
                       std::vector<std::size_t>& origins);

/// True when `line` holds `text` under the filter's matching (an empty text
/// is held by every line).
bool filter_matches(std::string_view line, std::string_view text);

}  // namespace kobiran
