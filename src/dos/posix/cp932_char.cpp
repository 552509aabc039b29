#include "dos/cp932_char.h"

#include <iconv.h>

#include <cerrno>

#include "dos/cp932.h"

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

    // Converts exactly the bytes of one character; false when they do not
    // convert as a whole.
    bool convert(std::string_view in, std::string& out) {
        if (cd_ == reinterpret_cast<iconv_t>(-1) || in.empty() || in.size() > 4) return false;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char source[4];
        in.copy(source, in.size());
        char buffer[16];
        char* src = source;
        size_t src_left = in.size();
        char* dst = buffer;
        size_t dst_left = sizeof buffer;
        const size_t rc = iconv(cd_, &src, &src_left, &dst, &dst_left);
        if (rc == static_cast<size_t>(-1) || src_left != 0) return false;
        out.append(buffer, sizeof buffer - dst_left);
        return true;
    }

  private:
    iconv_t cd_;
};

}  // namespace

bool cp932_char_to_utf8(std::string_view sjis_char, std::string& out) {
    static thread_local Converter converter("UTF-8", "CP932");
    std::string utf8;
    if (!converter.convert(sjis_char, utf8)) return false;
    // One character, not a single byte and the byte after it ("\x80" "A").
    if (utf8.empty() || utf8_sequence_length(static_cast<unsigned char>(utf8[0])) != utf8.size())
        return false;
    out += utf8;
    return true;
}

bool utf8_char_to_cp932(std::string_view utf8_char, std::string& out) {
    static thread_local Converter converter("CP932", "UTF-8");
    return converter.convert(utf8_char, out);
}

}  // namespace kobiran
