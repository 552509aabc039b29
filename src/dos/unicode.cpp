/*
 * Converts between code points, UTF-8 and UTF-16. One function encodes a single code point and one
 * decodes a single character; the two whole-text conversions loop over these and put a replacement
 * where the input is broken, so they always return a text.
 */
#include "dos/unicode.h"

#include "dos/cp932.h"

namespace kobiran {
namespace {

constexpr char32_t MAX_CODE_POINT = 0x10FFFF;

bool is_surrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

bool is_continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

bool append_utf8(char32_t c, std::string& out) {
    // Checked before anything is written, so a refusal leaves `out` as it was.
    if (is_surrogate(c) || c > MAX_CODE_POINT) return false;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // U+6249 gives E6 89 89: the top four bits go into the lead byte, then six bits into each
        // following byte.
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return true;
}

long decode_utf8(std::string_view s, std::size_t* length) {
    *length = 1;
    if (s.empty()) return -1;
    const auto lead = static_cast<unsigned char>(s[0]);
    const std::size_t n = utf8_sequence_length(lead);
    if (n == 0) return -1;
    if (n == 1) return lead;
    // Strips the length marker from the lead byte: the mask is 0x1F for two bytes, 0x0F for three
    // and 0x07 for four.
    char32_t c = lead & (0x7F >> n);
    for (std::size_t i = 1; i < n; ++i) {
        // The byte that breaks the sequence is not counted in the length, so in E6 'A' the letter
        // is still decoded next.
        if (i >= s.size() || !is_continuation(static_cast<unsigned char>(s[i]))) {
            *length = i;  // the bytes of the broken character so far
            return -1;
        }
        c = (c << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    }
    *length = n;
    constexpr char32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
    // E0 80 AF adds up to 0x2F, below the 0x800 that needs three bytes, and is refused as a whole.
    if (c < SMALLEST[n] || is_surrogate(c) || c > MAX_CODE_POINT) return -1;
    return static_cast<long>(c);
}

std::string utf16_to_utf8(std::u16string_view s, std::string_view replacement) {
    std::string out;
    // Three bytes per unit are enough for valid text: a surrogate pair is two units but only four
    // bytes.
    out.reserve(s.size() * 3);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t unit = s[i];
        if (is_high_surrogate(unit) && i + 1 < s.size() && is_low_surrogate(s[i + 1])) {
            append_utf8(combine_surrogates(unit, s[i + 1]), out);
            ++i;
        } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
            out.append(replacement);
        } else {
            append_utf8(unit, out);
        }
    }
    return out;
}

std::u16string utf8_to_utf16(std::string_view s, char16_t replacement) {
    std::u16string out;
    out.reserve(s.size());
    while (!s.empty()) {
        std::size_t length = 0;
        const long c = decode_utf8(s, &length);
        if (c < 0) {
            out.push_back(replacement);
        } else if (c < 0x10000) {
            out.push_back(static_cast<char16_t>(c));
        } else {
            // U+1F363 leaves 0xF363, whose upper ten bits give D83C and lower ten DF63.
            const auto v = static_cast<char32_t>(c) - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        }
        // The length is at least 1 even for broken input, so the loop always advances.
        s.remove_prefix(length);
    }
    return out;
}

}  // namespace kobiran
