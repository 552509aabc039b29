#include "dos/cp932_char.h"

#include <algorithm>

#include "dos/posix/cp932_table.h"
#include "dos/unicode.h"

namespace kobiran {

// "CP932", the Microsoft variant of Shift-JIS with the NEC row-13 specials
// (circled digits and the like) that plain SHIFT_JIS lacks, as the build
// machine's iconv converts it: the answers are read from tables iconv wrote
// at build time, so no converter module is loaded at run time.

bool cp932_char_to_utf8(std::string_view sjis_char, std::string& out) {
    namespace t = cp932_table;
    char32_t c = 0;
    if (sjis_char.size() == 1) {
        const std::uint16_t value = t::single_byte[static_cast<unsigned char>(sjis_char[0])];
        if (value == 0xFFFF) return false;
        c = value;
    } else if (sjis_char.size() == 2) {
        // Every CP932 byte gives at least one character, so no more than two
        // bytes are ever one.
        const int lead = static_cast<unsigned char>(sjis_char[0]);
        const int trail = static_cast<unsigned char>(sjis_char[1]);
        if (lead < t::first_lead || lead > t::last_lead || trail < t::first_trail ||
            trail > t::last_trail)
            return false;
        c = t::pair[(lead - t::first_lead) * (t::last_trail - t::first_trail + 1) +
                    (trail - t::first_trail)];
        if (c == 0) return false;
    } else {
        return false;
    }
    return append_utf8(c, out);
}

bool utf8_char_to_cp932(std::string_view utf8_char, std::string& out) {
    namespace t = cp932_table;
    // As iconv converts the bytes given: all of them, each character of them
    // held by CP932, or nothing.
    if (utf8_char.empty() || utf8_char.size() > 4) return false;
    std::string form;
    while (!utf8_char.empty()) {
        std::size_t length = 0;
        const long c = decode_utf8(utf8_char, &length);
        if (c < 0) return false;
        const char32_t* end = t::from_unicode_point + t::from_unicode_count;
        const char32_t* at = std::lower_bound(t::from_unicode_point, end, static_cast<char32_t>(c));
        if (at == end || *at != static_cast<char32_t>(c)) return false;
        const std::uint16_t code = t::from_unicode_code[at - t::from_unicode_point];
        if (code != cp932_table::NOTHING) {
            if (code >= 0x100) form.push_back(static_cast<char>(code >> 8));
            form.push_back(static_cast<char>(code & 0xFF));
        }
        utf8_char.remove_prefix(length);
    }
    out += form;
    return true;
}

}  // namespace kobiran
