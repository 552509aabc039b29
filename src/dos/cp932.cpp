/*
 * Walks the text one character at a time: bytes below 0x80 are copied as they are, and the lead
 * byte of any other character tells how many bytes go to the per-character converters, which
 * append to the result.
 */
#include "dos/cp932.h"

#include <algorithm>

#include "dos/cp932_char.h"

namespace kobiran {

std::string cp932_to_utf8(std::string_view sjis, std::string_view replacement) {
    std::string out;
    out.reserve(sjis.size() * 3 / 2);
    size_t i = 0;
    while (i < sjis.size()) {
        const auto byte = static_cast<unsigned char>(sjis[i]);
        if (byte < 0x80) {
            out.push_back(static_cast<char>(byte));
            ++i;
            continue;
        }
        const size_t width = is_sjis_lead(byte) ? 2 : 1;
        // The width is tested first, so a lead byte that ends the text never reaches the
        // converter; the loop below then writes one replacement for it, not two.
        if (width > sjis.size() - i || !cp932_char_to_utf8(sjis.substr(i, width), out)) {
            for (size_t k = 0; k < width && i + k < sjis.size(); ++k) out.append(replacement);
        }
        i += width;
    }
    return out;
}

std::string utf8_to_cp932(std::string_view utf8, int* dropped) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            out.push_back(static_cast<char>(byte));
            ++i;
            continue;
        }
        // A byte that starts no character is dropped alone.
        size_t length = std::max<size_t>(utf8_sequence_length(byte), 1);
        // A character cut off by the end of the text is taken as far as it goes: a three-byte lead
        // with one byte after it gives length 2.
        if (length > utf8.size() - i) length = utf8.size() - i;
        if (!utf8_char_to_cp932(utf8.substr(i, length), out)) {
            if (dropped) ++*dropped;
        }
        i += length;
    }
    return out;
}

}  // namespace kobiran
