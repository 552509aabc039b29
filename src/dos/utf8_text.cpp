#include "dos/utf8_text.h"

#include <array>
#include <memory>

#include "dos/cp932.h"
#include "dos/cp932_char.h"
#include "dos/unicode.h"

namespace kobiran {
namespace {

constexpr char CTRL_Z = '\x1a';
constexpr char32_t NO_CHARACTER = 0xFFFD;

/// The range the second byte of a sequence must fall in, by its first byte:
/// this keeps out over-long forms, surrogates and values beyond U+10FFFF.
void second_byte_range(unsigned char lead, unsigned char& low, unsigned char& high) {
    low = 0x80;
    high = 0xBF;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
}

/// Characters that JIS X 0208 text (as editors on Unix and macOS write it)
/// holds under other code points than code page 932 does: the wave dash, the
/// double vertical line, the minus sign, the cent, pound and not signs and
/// the em dash. Each is taken as the character code page 932 maps the same
/// Shift-JIS code to, on every platform alike.
char32_t code_point_of_cp932(char32_t c) {
    switch (c) {
        case 0x301C: return 0xFF5E;  // 〜 WAVE DASH: ～ 0x8160
        case 0x2016: return 0x2225;  // ‖ DOUBLE VERTICAL LINE: ∥ 0x8161
        case 0x2212: return 0xFF0D;  // − MINUS SIGN: － 0x817C
        case 0x00A2: return 0xFFE0;  // ¢ 0x8191
        case 0x00A3: return 0xFFE1;  // £ 0x8192
        case 0x00AC: return 0xFFE2;  // ¬ 0x81CA
        case 0x2014: return 0x2015;  // — EM DASH: ― 0x815C
        default: return c;
    }
}

/// The Shift-JIS form of a code point, looked up once per character of the
/// Basic Multilingual Plane and then remembered in a table (a text repeats
/// the same few thousand characters); code page 932 has no character beyond.
/// The table is made a block of 256 code points at a time, as characters of
/// the block are met: an ASCII text takes one block, a Japanese one a few
/// dozen, not the whole plane's 128 KiB held for the rest of the run.
class SjisForms {
  public:
    /// Appends the form; false (nothing appended) when there is none.
    bool append(char32_t code_point, std::string_view utf8, std::string& out) {
        if (code_point >= 0x10000) return false;
        std::unique_ptr<Block>& block = blocks_[code_point >> 8];
        if (block == nullptr) {
            block = std::make_unique<Block>();
            block->fill(NOT_LOOKED_UP);
        }
        std::uint16_t& form = (*block)[code_point & 0xFF];
        if (form == NOT_LOOKED_UP) {
            // A character that code page 932 holds under another code point
            // is looked up as that one.
            const char32_t held = code_point_of_cp932(code_point);
            std::string as_held;
            if (held != code_point && append_utf8(held, as_held)) utf8 = as_held;
            form = look_up(utf8);
        }
        if (form == NO_FORM) return false;
        if (form >= 0x100) out.push_back(static_cast<char>(form >> 8));
        out.push_back(static_cast<char>(form & 0xFF));
        return true;
    }

  private:
    static constexpr std::uint16_t NOT_LOOKED_UP = 0xFFFF;
    static constexpr std::uint16_t NO_FORM = 0xFFFE;

    /// One byte as its value, two bytes (a first byte of 0x81 or more) as
    /// first * 256 + second.
    static std::uint16_t look_up(std::string_view utf8) {
        std::string form;
        if (!utf8_char_to_cp932(utf8, form) || form.empty() || form.size() > 2) return NO_FORM;
        const auto first = static_cast<unsigned char>(form[0]);
        if (form.size() == 1) return first;
        const auto second = static_cast<unsigned char>(form[1]);
        const auto value = static_cast<std::uint16_t>(first << 8 | second);
        return value >= NO_FORM ? NO_FORM : value;
    }

    using Block = std::array<std::uint16_t, 256>;
    std::array<std::unique_ptr<Block>, 256> blocks_{};
};

}  // namespace

void Utf8Detector::feed(std::string_view bytes) {
    for (const char c : bytes) {
        if (broken_) return;
        const auto b = static_cast<unsigned char>(c);
        ++fed_;
        if (fed_ > 1 && last_was_line_feed_) ++line_;
        last_was_line_feed_ = b == '\n';
        if (pending_length_ == 0) {
            const std::size_t n = utf8_sequence_length(b);
            if (n == 0) {
                broken_ = true;
            } else if (n > 1) {
                pending_[0] = b;
                pending_length_ = 1;
            } else {
                at_start_ = false;
            }
            continue;
        }
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (pending_length_ == 1) second_byte_range(pending_[0], low, high);
        if (b < low || b > high) {
            broken_ = true;
            continue;
        }
        pending_[pending_length_++] = b;
        if (pending_length_ < utf8_sequence_length(pending_[0])) continue;
        multi_byte_ = true;
        if (at_start_ && pending_length_ == 3 && pending_[0] == 0xEF && pending_[1] == 0xBB &&
            pending_[2] == 0xBF)
            byte_order_mark_ = true;
        at_start_ = false;
        pending_length_ = 0;
    }
}

FileEncoding Utf8Detector::encoding() const {
    if (broken_ || pending_length_ != 0 || !multi_byte_) return FileEncoding::shift_jis;
    return byte_order_mark_ ? FileEncoding::utf8_with_byte_order_mark : FileEncoding::utf8;
}

FileEncoding detect_file_encoding(std::string_view bytes) {
    Utf8Detector detector;
    detector.feed(bytes);
    return detector.encoding();
}

Utf8Conversion convert_utf8_to_sjis(std::string_view utf8, int first_line, bool file_start) {
    Utf8Conversion result;
    utf8 = utf8.substr(0, utf8.find(CTRL_Z));
    if (file_start && utf8.starts_with(UTF8_BYTE_ORDER_MARK))
        utf8.remove_prefix(UTF8_BYTE_ORDER_MARK.size());
    std::string& out = result.sjis;
    out.reserve(utf8.size());
    static thread_local SjisForms forms;
    int line = first_line;
    int column = 1;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            if (byte == '\n') {
                ++line;
                column = 0;
            }
            if (byte != '\r') {
                out.push_back(static_cast<char>(byte));
                ++column;
            }
            ++i;
            continue;
        }
        std::size_t length = 1;
        const long code_point = decode_utf8(utf8.substr(i), &length);
        const std::string_view character = utf8.substr(i, length);
        if (code_point < 0 || !forms.append(static_cast<char32_t>(code_point), character, out)) {
            UnconvertedCharacter missing;
            missing.line = line;
            missing.column = column;
            missing.code_point = code_point < 0 ? NO_CHARACTER : static_cast<char32_t>(code_point);
            missing.utf8 = std::string(character);
            missing.offset = out.size();
            result.unconverted.push_back(std::move(missing));
            out += NO_SJIS_PLACEHOLDER;
        }
        ++column;
        i += length;
    }
    return result;
}

}  // namespace kobiran
