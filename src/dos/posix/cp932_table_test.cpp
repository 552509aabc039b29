// The program's CP932 tables against the platform's iconv, asked again here
// at run time: every single byte, every lead/trail pair, every Unicode scalar
// value, and the broken UTF-8 forms a caller may pass.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "dos/cp932.h"
#include "dos/cp932_char.h"

namespace kobiran {
namespace {

class Iconv {
  public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok()) iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // The whole of `in` in one call from the initial state, or false.
    bool convert(std::string in, std::string& out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char buffer[32];
        char* src = in.data();
        size_t src_left = in.size();
        char* dst = buffer;
        size_t dst_left = sizeof buffer;
        const size_t rc = iconv(cd_, &src, &src_left, &dst, &dst_left);
        if (rc == static_cast<size_t>(-1) || src_left != 0) return false;
        out.assign(buffer, sizeof buffer - dst_left);
        return true;
    }

  private:
    iconv_t cd_;
};

// The bytes a conversion appends after "<", then ">", or "-" when it
// answers false having appended nothing (anything else is a fault).
std::string table_sjis_char(const std::string& sjis) {
    std::string out = "<";
    if (!cp932_char_to_utf8(sjis, out)) return out == "<" ? "-" : "appended on failure: " + out;
    return out + ">";
}

std::string table_utf8_char(const std::string& utf8) {
    std::string out = "<";
    if (!utf8_char_to_cp932(utf8, out)) return out == "<" ? "-" : "appended on failure: " + out;
    return out + ">";
}

// The same from iconv: a Shift-JIS character only when it gives exactly one
// UTF-8 character.
std::string iconv_sjis_char(Iconv& to_utf8, const std::string& sjis) {
    std::string utf8;
    if (!to_utf8.convert(sjis, utf8) || utf8.empty() ||
        utf8_sequence_length(static_cast<unsigned char>(utf8[0])) != utf8.size())
        return "-";
    return "<" + utf8 + ">";
}

std::string iconv_utf8_char(Iconv& from_utf8, const std::string& utf8) {
    // The program's converter takes one character's bytes: one to four.
    std::string sjis;
    if (utf8.empty() || utf8.size() > 4 || !from_utf8.convert(utf8, sjis)) return "-";
    return "<" + sjis + ">";
}

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        s += digits[b >> 4];
        s += digits[b & 0xF];
        s += ' ';
    }
    return s;
}

std::string utf8_of(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

TEST(Cp932Table, EverySingleByteAndPairConvertsToUtf8AsIconvDoes) {
    Iconv to_utf8("UTF-8", "CP932");
    ASSERT_TRUE(to_utf8.ok());
    int mismatches = 0;
    int characters = 0;
    for (int code = 0; code < 0x10100 && mismatches < 10; ++code) {
        // 0x00..0xFF as single bytes, then every pair 0x0000..0xFFFF.
        const std::string sjis = code < 0x100
                                     ? std::string(1, static_cast<char>(code))
                                     : std::string{static_cast<char>((code - 0x100) >> 8),
                                                   static_cast<char>((code - 0x100) & 0xFF)};
        const std::string expected = iconv_sjis_char(to_utf8, sjis);
        const std::string actual = table_sjis_char(sjis);
        if (expected != "-") ++characters;
        if (actual != expected) {
            ++mismatches;
            ADD_FAILURE() << hex(sjis) << "iconv " << hex(expected) << " table " << hex(actual);
        }
    }
    // The JIS rows, the NEC and IBM extensions, the one-byte kana and ASCII.
    EXPECT_GT(characters, 7000);
}

TEST(Cp932Table, EveryCharacterConvertsToCp932AsIconvDoes) {
    Iconv from_utf8("CP932", "UTF-8");
    ASSERT_TRUE(from_utf8.ok());
    int mismatches = 0;
    int held = 0;
    for (char32_t c = 0; c < 0x110000 && mismatches < 10; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const std::string utf8 = utf8_of(c);
        const std::string expected = iconv_utf8_char(from_utf8, utf8);
        const std::string actual = table_utf8_char(utf8);
        if (expected != "-") ++held;
        if (actual != expected) {
            ++mismatches;
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned long>(c) << " iconv "
                          << hex(expected) << " table " << hex(actual);
        }
    }
    EXPECT_GT(held, 7000);
}

TEST(Cp932Table, BrokenAndSeveralCharacterUtf8ConvertsAsIconvDoes) {
    Iconv from_utf8("CP932", "UTF-8");
    ASSERT_TRUE(from_utf8.ok());
    std::vector<std::string> inputs = {"", "ab", "a\xE3\x81\x82", "\xE3\x81\x82" "a",
                                       "\xC2\xA5\xC2\xA7", "abcd", "abcde",
                                       "\xED\xA0\x80", "\xED\xBF\xBF",  // surrogates
                                       "\xF4\x90\x80\x80",              // beyond U+10FFFF
                                       "\xF0\x8F\xBF\xBF", "\xE0\x9F\xBF"};  // overlong
    // Every one and two bytes; three bytes whose first starts a longer
    // character; four from F0..F4 with the usual last bytes.
    for (int b = 0; b < 0x10000; ++b) {
        if (b < 0x100) inputs.emplace_back(1, static_cast<char>(b));
        inputs.push_back({static_cast<char>(b >> 8), static_cast<char>(b & 0xFF)});
    }
    for (int lead = 0xC0; lead <= 0xFF; ++lead)
        for (int second = 0x7F; second <= 0xC0; ++second)
            for (int third = 0; third < 0x100; ++third)
                inputs.push_back({static_cast<char>(lead), static_cast<char>(second),
                                  static_cast<char>(third)});
    for (int lead = 0xF0; lead <= 0xF4; ++lead)
        for (int second = 0x80; second <= 0xBF; ++second)
            for (int third = 0x80; third <= 0xBF; ++third)
                for (const int fourth : {0x41, 0x80, 0x9F, 0xBF, 0xC0})
                    inputs.push_back({static_cast<char>(lead), static_cast<char>(second),
                                      static_cast<char>(third), static_cast<char>(fourth)});
    int mismatches = 0;
    for (const std::string& utf8 : inputs) {
        const std::string expected = iconv_utf8_char(from_utf8, utf8);
        const std::string actual = table_utf8_char(utf8);
        if (actual != expected && ++mismatches <= 10)
            ADD_FAILURE() << hex(utf8) << "iconv " << hex(expected) << " table " << hex(actual);
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace kobiran
