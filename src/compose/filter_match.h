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
/// self-synchronising form: a byte below 0x80 alone; any other code as a
/// lead byte 0xC0..0xFF followed by continuation bytes 0x80..0xBF. The
/// bytes 0x80..0xFF and the two-byte codes that most texts are made of (the
/// signs, the katakana, the Greek letters, the NEC signs and the first level
/// of kanji) take two bytes, as in the text, a lead byte 0xC0..0xF7 and one
/// continuation byte; every other two-byte code takes three, a lead byte
/// 0xF8..0xFF and two continuation bytes. A unit never begins inside
/// another, so a folded text found in a folded line always begins on a
/// character of the line: a two-byte character is never matched from its
/// second byte. A first byte without its second is a character of its own.
/// The text ends at its first NUL. A code is a byte (0x00..0xFF) or a
/// two-byte code whose first byte is 0x80 or above.
std::string fold_for_filter(std::string_view sjis);

/// Appends the folded form of `sjis` to `out` (fold_for_filter without a
/// new string).
void append_folded(std::string& out, std::string_view sjis);

/// The code a single Shift-JIS character folds to: `code` is a byte
/// (0x00..0xFF) or a two-byte code (first byte * 256 + second byte).
std::uint16_t fold_character(std::uint16_t code);

namespace folded_unit {

/// The two-byte codes that take a unit of two bytes: from the first byte
/// `lead`, the second bytes `low`..`high` (0x7F is no second byte).
struct DenseRange {
    std::uint8_t lead;
    std::uint8_t low;
    std::uint8_t high;
};
inline constexpr DenseRange DENSE_RANGES[] = {
    {0x81, 0x40, 0xFC},  // signs
    {0x83, 0x40, 0xFC},  // katakana, Greek
    {0x87, 0x40, 0x9C},  // the NEC signs (丸数字, ㎡, ...)
    {0x88, 0x9F, 0xFC},  // the first level of kanji, 亜..
    {0x89, 0x40, 0xFC}, {0x8A, 0x40, 0xFC}, {0x8B, 0x40, 0xFC}, {0x8C, 0x40, 0xFC},
    {0x8D, 0x40, 0xFC}, {0x8E, 0x40, 0xFC}, {0x8F, 0x40, 0xFC}, {0x90, 0x40, 0xFC},
    {0x91, 0x40, 0xFC}, {0x92, 0x40, 0xFC}, {0x93, 0x40, 0xFC}, {0x94, 0x40, 0xFC},
    {0x95, 0x40, 0xFC}, {0x96, 0x40, 0xFC}, {0x97, 0x40, 0xFC},
    {0x98, 0x40, 0x72},  // ..腕
};
/// The units of two bytes: 0x00..0x7F the bytes 0x80..0xFF, then the codes
/// of DENSE_RANGES in order.
inline constexpr std::size_t DENSE_LIMIT = (0xF8 - 0xC0) * 64;
inline constexpr unsigned char FIRST_WIDE_LEAD = 0xF8;

constexpr std::size_t second_index(unsigned second) { return second - 0x40 - (second > 0x7F); }

struct DenseTable {
    /// Each two-byte unit's code.
    std::uint16_t code[DENSE_LIMIT] = {};
    /// For each first byte: the unit of its range's first code + 1 (0 for none).
    std::uint16_t base[256] = {};
    std::uint16_t size = 0;
    constexpr DenseTable() {
        for (unsigned b = 0x80; b <= 0xFF; ++b) code[size++] = static_cast<std::uint16_t>(b);
        for (const DenseRange& r : DENSE_RANGES) {
            base[r.lead] = static_cast<std::uint16_t>(size + 1 - second_index(r.low));
            for (unsigned s = r.low; s <= r.high; ++s)
                if (s != 0x7F) code[size++] = static_cast<std::uint16_t>(r.lead << 8 | s);
        }
    }
};
inline constexpr DenseTable DENSE{};
static_assert(DENSE.size <= DENSE_LIMIT, "the two-byte units hold every dense code");

/// The two-byte unit of a code, or DENSE_LIMIT when it takes three bytes.
constexpr std::size_t dense_of(std::uint16_t code) {
    if (code < 0x100) return code - 0x80u;
    const unsigned lead = code >> 8;
    const unsigned second = code & 0xFFu;
    if (DENSE.base[lead] == 0 || second < 0x40 || second == 0x7F || second > 0xFC)
        return DENSE_LIMIT;
    const std::size_t d = DENSE.base[lead] - 1u + second_index(second);
    return d < DENSE.size && DENSE.code[d] == code ? d : DENSE_LIMIT;
}

}  // namespace folded_unit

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
    if (b < folded_unit::FIRST_WIDE_LEAD)
        return folded_unit::DENSE.code[static_cast<std::size_t>(b - 0xC0u) << 6 | more()];
    const unsigned high = more();
    const unsigned low = more();
    return static_cast<std::uint16_t>(0x8000u | (b & 0x07u) << 12 | high << 6 | low);
}

/// Writes one code as its folded unit (the inverse of next_folded_unit).
void append_folded_unit(std::string& out, std::uint16_t code);

/// fold_for_filter that also tells, for each byte of the folded text, the
/// byte of `sjis` its character begins at; `origins` ends with one more
/// entry, the byte after the last character folded.
void fold_with_origins(std::string_view sjis, std::string& folded,
                       std::vector<std::size_t>& origins);

/// Folds `sjis` as append_folded does, and appends to `variants` what,
/// with the folded text, gives `sjis` back byte for byte (unfold_text): for
/// each character folded from another form than the folded code's own (an
/// upper-case or full-width letter, a hiragana, a half-width katakana, ...)
/// a byte for each run of up to four characters of one such form (a byte
/// from 0x04 on). A text without such characters adds nothing.
/// False when the text is not told back so (a NUL in it, or a byte of no
/// character that folds as another one): `folded` is appended to then, and
/// `variants` is as it was.
bool fold_with_variants(std::string_view sjis, std::string& folded, std::string& variants);

/// The text that folds to `folded` with `variants` (from fold_with_variants).
std::string unfold_text(std::string_view folded, std::string_view variants);

/// True when `line` holds `text` under the filter's matching (an empty text
/// is held by every line).
bool filter_matches(std::string_view line, std::string_view text);

}  // namespace kobiran
