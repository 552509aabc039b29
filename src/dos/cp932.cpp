#include "dos/cp932.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace kobiran {
namespace {

// One iconv descriptor per direction, opened on first use. "CP932" is the
// Microsoft variant of Shift-JIS, which holds the NEC row-13 specials
// (circled digits and the like) that plain SHIFT_JIS lacks.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts one unit (a character of 1..max_in bytes) at `in`; returns the
    // bytes consumed (0 when no prefix converts) and appends the result.
    size_t convert_one(const char* in, size_t available, std::string& out) {
        for (size_t take = 1; take <= available && take <= 4; ++take) {
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            char buffer[16];
            char* src = const_cast<char*>(in);
            size_t src_left = take;
            char* dst = buffer;
            size_t dst_left = sizeof buffer;
            const size_t rc = iconv(cd_, &src, &src_left, &dst, &dst_left);
            if (rc != static_cast<size_t>(-1) && src_left == 0) {
                out.append(buffer, sizeof buffer - dst_left);
                return take;
            }
            if (errno != EINVAL) break;  // EILSEQ: this prefix can never convert
        }
        return 0;
    }

private:
    iconv_t cd_;
};

Converter& sjis_to_utf8_converter() {
    static thread_local Converter converter("UTF-8", "CP932");
    return converter;
}

Converter& utf8_to_sjis_converter() {
    static thread_local Converter converter("CP932", "UTF-8");
    return converter;
}

}  // namespace

std::string cp932_to_utf8(std::string_view sjis, std::string_view replacement) {
    std::string out;
    out.reserve(sjis.size() * 3 / 2);
    Converter& converter = sjis_to_utf8_converter();
    size_t i = 0;
    while (i < sjis.size()) {
        const auto byte = static_cast<unsigned char>(sjis[i]);
        if (byte < 0x80) {
            out.push_back(static_cast<char>(byte));
            ++i;
            continue;
        }
        const size_t width = is_sjis_lead(byte) ? 2 : 1;
        if (width > sjis.size() - i || !converter.ok() ||
            converter.convert_one(sjis.data() + i, width, out) != width) {
            for (size_t k = 0; k < width && i + k < sjis.size(); ++k) out.append(replacement);
            i += width;
            continue;
        }
        i += width;
    }
    return out;
}

std::string utf8_to_cp932(std::string_view utf8, int* dropped) {
    std::string out;
    out.reserve(utf8.size());
    Converter& converter = utf8_to_sjis_converter();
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
        if (length > utf8.size() - i) length = utf8.size() - i;
        if (!converter.ok() || converter.convert_one(utf8.data() + i, length, out) != length) {
            if (dropped) ++*dropped;
        }
        i += length;
    }
    return out;
}

}  // namespace kobiran
