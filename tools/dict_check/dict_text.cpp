/*
 * Splits the bytes of a dictionary into lines and looks in a line for bytes that are not
 * Shift-JIS. Splitting also records where each line starts in the file, which lets line_of turn an
 * offset back into a line number.
 */
#include "dict_check/dict_text.h"

#include <algorithm>

#include "dos/c_format.h"
#include "dos/cp932.h"

namespace kobiran {
namespace {

// The gap at 0x7F is deliberate: that byte is never the second half of a character.
bool is_trail(unsigned char b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

std::string hex(unsigned char b) {
    return c_format("0x%02X", b);
}

}  // namespace

int DictLines::line_of(std::int64_t offset) const {
    // The index of the first start beyond the offset is already the 1-based line: with starts 0, 4
    // and 10, offset 4 gives 2. An offset past the end gives the last line, and a file without
    // lines gives 1.
    const auto after = std::upper_bound(start.begin(), start.end(), offset);
    return static_cast<int>(std::max<std::ptrdiff_t>(after - start.begin(), 1));
}

DictLines split_dict_lines(std::string_view bytes) {
    DictLines lines;
    // Without a Ctrl-Z, find() gives npos, the largest value, so min() picks the file's size.
    const std::size_t end = std::min(bytes.find('\x1a'), bytes.size());
    lines.read_end = static_cast<std::int64_t>(end);
    lines.after_end = end < bytes.size() ? static_cast<std::int64_t>(bytes.size() - end - 1) : 0;
    std::size_t k = 0;
    while (k < end) {
        lines.start.push_back(static_cast<std::int64_t>(k));
        std::string text;
        bool lone_cr = false;
        while (k < end && bytes[k] != '\n') {
            if (bytes[k] == '\r') {
                // A CR as the very last byte read is not flagged, since nothing follows it.
                if (k + 1 < end && bytes[k + 1] != '\n') lone_cr = true;
            } else {
                text += bytes[k];
            }
            ++k;
        }
        if (k < end) ++k;  // the line feed
        lines.text.push_back(std::move(text));
        lines.lone_cr.push_back(lone_cr);
    }
    return lines;
}

SjisFault first_sjis_fault(std::string_view line) {
    SjisFault fault;
    auto note = [&](std::size_t at, std::string reason) {
        // Keeps the first place and its reason; later ones only raise the count.
        if (fault.count++ == 0) {
            fault.byte = at;
            fault.reason = std::move(reason);
        }
    };
    for (std::size_t k = 0; k < line.size();) {
        const auto b = static_cast<unsigned char>(line[k]);
        if (b == 0) {
            note(k,
                 "a NUL byte, which ends the row: the rest of the line is never shown or picked");
            ++k;
        } else if (b < 0x80 || (b >= 0xA1 && b <= 0xDF)) {
            ++k;
        } else if (b == 0x80 || b == 0xA0 || b >= 0xFD) {
            note(k, "the byte " + hex(b) + " is not Shift-JIS");
            k += is_sjis_lead(b) ? 2 : 1;  // KOBIRAN takes the next byte with it
        } else if (k + 1 >= line.size()) {
            note(k,
                 "the first byte " + hex(b) + " of a two-byte character stands at the line's end");
            ++k;
        } else if (!is_trail(static_cast<unsigned char>(line[k + 1]))) {
            note(k, "the bytes " + hex(b) + " " + hex(static_cast<unsigned char>(line[k + 1])) +
                        " are not a Shift-JIS character");
            // With \x01 as the replacement, a pair that comes back as two of them has no character
            // in CP932, although both bytes are in range.
            k += 2;
        } else if (cp932_to_utf8(line.substr(k, 2), "\x01") == "\x01\x01") {
            note(k, "the bytes " + hex(b) + " " + hex(static_cast<unsigned char>(line[k + 1])) +
                        " are no character of CP932: the screen shows a placeholder");
            k += 2;
        } else {
            k += 2;
        }
    }
    return fault;
}

std::string readable(std::string_view sjis) {
    return cp932_to_utf8(sjis, "?");
}

}  // namespace kobiran
