/*
 * Checks that formatting and scanning follow the "C" locale and that CScanner reads numbers as
 * sscanf does. Tables of cases give a text, the expected status, the target's value afterwards and
 * the bytes read; each target starts at a marker value, so a write that should not happen shows
 * up. Further tests put several reads in a row on one scanner, where each starts at the position
 * the last one left. The final test builds tens of thousands of short texts and compares the
 * results with the C library's own.
 */
#include "dos/c_format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace kobiran {
namespace {

// Switches the process to a locale with a decimal comma when one is
// installed, and back afterwards.
class CommaLocale {
public:
    CommaLocale() {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
            // setlocale returns null and changes nothing when the name is not installed, so the
            // first installed one stays in force.
            if (std::setlocale(LC_NUMERIC, name) != nullptr) {
                active_ = true;
                break;
            }
        }
    }
    // Goes back to "C", the locale every C program starts in, and not to one saved by the
    // constructor.
    ~CommaLocale() { std::setlocale(LC_NUMERIC, "C"); }
    bool active() const { return active_; }

private:
    bool active_ = false;
};

TEST(CFormat, WritesTheCFormats) {
    EXPECT_EQ(c_format("%e", static_cast<double>(0.8f)), "8.000000e-01");
    // "%-4.1f" pads on the right to four characters, hence the blank before the last bar.
    EXPECT_EQ(c_format("%4.2f|%x|%-4.1f|", 0.8, 255, 1.2), "0.80|ff|1.2 |");
}

TEST(CFormat, AStringOfAnyLengthComesOutWhole) {
    // Around the size of the buffer on the stack, and well past it: a data
    // directory's long path in "%s%s" must never lose its last byte.
    for (const std::size_t length : {255u, 256u, 257u, 1000u}) {
        // 255 characters and the terminator just fill the 256-byte buffer; 256 is the first length
        // that needs the second formatting pass. The closing 'z' differs from the rest, so a cut
        // or shifted end is noticed.
        std::string text(length - 1, 'a');
        text += 'z';
        EXPECT_EQ(c_format("%s", text.c_str()), text) << length;
        // With two arguments the second pass has to read both again from the copied argument list.
        EXPECT_EQ(c_format("%s%s", text.substr(0, 7).c_str(), text.substr(7).c_str()), text)
            << length;
    }
}

TEST(CFormat, ScanKeepsValuesThatDoNotConvert) {
    float a = 1, b = 2, c = 3;
    // The second "%f" meets the x and ends the scan, so the 6 is never reached and b and c keep
    // their values.
    EXPECT_EQ(c_scan("  4.5 x 6", "%f %f %f", &a, &b, &c), 1);
    EXPECT_FLOAT_EQ(a, 4.5f);
    EXPECT_FLOAT_EQ(b, 2);
    EXPECT_FLOAT_EQ(c, 3);
}

TEST(CFormat, DecimalPointWhateverTheLocale) {
    CommaLocale locale;
    // Without such a locale the test would pass without proving anything, so it is reported as
    // skipped.
    if (!locale.active()) GTEST_SKIP() << "no locale with a decimal comma is installed";
    ASSERT_EQ(std::to_string(0.5).find(','), 1u);  // the locale is really in force
    EXPECT_EQ(c_format("%e %4.2f", static_cast<double>(0.8f), 0.8), "8.000000e-01 0.80");
    float value = 0;
    EXPECT_EQ(c_scan("12.5", "%f", &value), 1);
    EXPECT_FLOAT_EQ(value, 12.5f);
    float scanned = 0;
    CScanner scan("12.5 0,5");
    EXPECT_EQ(scan.real(scanned), ScanStatus::converted);
    EXPECT_FLOAT_EQ(scanned, 12.5f);
    EXPECT_EQ(scan.real(scanned), ScanStatus::converted);
    EXPECT_FLOAT_EQ(scanned, 0.0f);  // the comma is no decimal point
    // "12.5" ends at 4, the blank is skipped and the 0 at index 5 is read, which leaves the
    // scanner on the comma.
    EXPECT_EQ(scan.position(), 6u);
}

template <typename T>
struct NumberCase {
    const char* text;
    ScanStatus status;
    T value;               // the target afterwards (it starts at 77)
    // Not compared for NO_NUMBER, where the 0 in the tables is only a filler: for three blanks the
    // scanner has moved to 3 before it finds no number.
    std::size_t position;  // bytes read
};

constexpr auto CONVERTED = ScanStatus::converted;
constexpr auto OUT_OF_RANGE = ScanStatus::out_of_range;
constexpr auto NO_NUMBER = ScanStatus::no_number;

// The limit handed to integer() is 32768, so that "-32768" converts; decimal() then refuses the
// same magnitude without a minus. For "-32769" the magnitude is 3276 when the 9 comes, more than
// (32768 - 9) / 10 = 3275, so it is too large before anything can wrap. In "+ 5" the blank after
// the sign is not skipped.
TEST(CScanner, DecimalAs16Bits) {
    const NumberCase<std::int16_t> cases[] = {
        {"12", CONVERTED, 12, 2},
        {" \t\n-7x", CONVERTED, -7, 5},
        {"+5", CONVERTED, 5, 2},
        {"007", CONVERTED, 7, 3},
        {"0x5", CONVERTED, 0, 1},  // "%d" stops at the x
        {"32767", CONVERTED, 32767, 5},
        {"-32768", CONVERTED, -32768, 6},
        {"32768", OUT_OF_RANGE, 77, 5},
        {"-32769", OUT_OF_RANGE, 77, 6},
        {"4294967296", OUT_OF_RANGE, 77, 10},  // 2^32: not 0
        {"99999999999999999999999 1", OUT_OF_RANGE, 77, 23},
        {"", NO_NUMBER, 77, 0},
        {"   ", NO_NUMBER, 77, 0},
        {"-", NO_NUMBER, 77, 0},
        {"+ 5", NO_NUMBER, 77, 0},
        {"x1", NO_NUMBER, 77, 0},
    };
    for (const auto& c : cases) {
        CScanner scan(c.text);
        std::int16_t value = 77;
        EXPECT_EQ(scan.decimal(value), c.status) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        if (c.status != NO_NUMBER) {
            EXPECT_EQ(scan.position(), c.position) << c.text;
        }
    }
}

// A minus gives 0x10000 less the magnitude: "-ffff" becomes 1 and "-0x10" becomes 0xFFF0. The
// range is tested on the digits before the sign is applied, so "-10000" is out of range although
// it would be 0 modulo 2^16.
TEST(CScanner, HexadecimalAs16BitWord) {
    const NumberCase<std::uint16_t> cases[] = {
        {"a", CONVERTED, 10, 1},
        {" 1b;", CONVERTED, 0x1B, 3},
        {"FfFf", CONVERTED, 0xFFFF, 4},
        {"0x1F", CONVERTED, 0x1F, 4},
        {"0X1f", CONVERTED, 0x1F, 4},
        {"0xg", CONVERTED, 0, 2},  // the "x" is read, the "0" is the number
        {"0001", CONVERTED, 1, 4},
        {"+a", CONVERTED, 10, 2},
        {"-1", CONVERTED, 0xFFFF, 2},
        {"-ffff", CONVERTED, 1, 5},
        {"-0x10", CONVERTED, 0xFFF0, 5},
        {"10000", OUT_OF_RANGE, 77, 5},
        {"0x10000", OUT_OF_RANGE, 77, 7},
        {"-10000", OUT_OF_RANGE, 77, 6},
        {"100000000", OUT_OF_RANGE, 77, 9},  // 2^32: not 0
        {"fffffffffffffffffffff", OUT_OF_RANGE, 77, 21},
        {"g", NO_NUMBER, 77, 0},
        {"x1", NO_NUMBER, 77, 0},
        {"-", NO_NUMBER, 77, 0},
        {"", NO_NUMBER, 77, 0},
    };
    for (const auto& c : cases) {
        CScanner scan(c.text);
        std::uint16_t value = 77;
        EXPECT_EQ(scan.hexadecimal(value), c.status) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        if (c.status != NO_NUMBER) {
            EXPECT_EQ(scan.position(), c.position) << c.text;
        }
    }
}

// Two steps can refuse a text. "0x" fails because nothing follows the prefix, while "-.e1" gets as
// far as strtof, which finds no number in "-.". "0x." passes both, as strtof reads its 0. The pair
// around FLT_MAX lies on either side of the rounding border near 3.40282357e38: the lower one
// rounds down to FLT_MAX, the upper one to infinity.
TEST(CScanner, RealAsFloat) {
    const float inf = INFINITY;
    const NumberCase<float> cases[] = {
        {"12.5", CONVERTED, 12.5f, 4},
        {"  -3 ", CONVERTED, -3.0f, 4},
        {"+.5", CONVERTED, 0.5f, 3},
        {"5.", CONVERTED, 5.0f, 2},
        {"1e3", CONVERTED, 1000.0f, 3},
        {"1E+3", CONVERTED, 1000.0f, 4},
        {"2.5e-1", CONVERTED, 0.25f, 6},
        {"1e", CONVERTED, 1.0f, 2},   // the "e" is read with the number
        {"1e+", CONVERTED, 1.0f, 3},  // and its sign
        {"1ex", CONVERTED, 1.0f, 2},
        {"1.5.3", CONVERTED, 1.5f, 3},
        {"0.1", CONVERTED, 0.1f, 3},
        {"0x1p3", CONVERTED, 8.0f, 5},
        {"0x1.8", CONVERTED, 1.5f, 5},
        {"-0x10", CONVERTED, -16.0f, 5},
        {"0x1e", CONVERTED, 30.0f, 4},  // e is a digit after 0x
        {"0x.", CONVERTED, 0.0f, 3},
        {"inf", CONVERTED, inf, 3},
        {"-Infinity", CONVERTED, -inf, 9},
        {"infx", CONVERTED, inf, 3},
        {"3.4028235e38", CONVERTED, FLT_MAX, 12},
        {"1e-40", CONVERTED, 1e-40f, 5},  // too small for a normal float: as near as it gets
        {"1e-50", CONVERTED, 0.0f, 5},
        {"1e-99999999999999999999", CONVERTED, 0.0f, 23},
        {"3.4028236e38", OUT_OF_RANGE, 77, 12},
        {"1e39", OUT_OF_RANGE, 77, 4},
        {"-1e39", OUT_OF_RANGE, 77, 5},
        {"0x1p128", OUT_OF_RANGE, 77, 7},
        {"1e99999999999999999999", OUT_OF_RANGE, 77, 22},
        {"", NO_NUMBER, 77, 0},
        {"-", NO_NUMBER, 77, 0},
        {".", NO_NUMBER, 77, 0},
        {"-.e1", NO_NUMBER, 77, 0},
        {"e5", NO_NUMBER, 77, 0},
        {"0x", NO_NUMBER, 77, 0},
        {"0xz", NO_NUMBER, 77, 0},
        {"na", NO_NUMBER, 77, 0},
        {"infinit", NO_NUMBER, 77, 0},
        {"x1", NO_NUMBER, 77, 0},
    };
    for (const auto& c : cases) {
        CScanner scan(c.text);
        float value = 77;
        EXPECT_EQ(scan.real(value), c.status) << c.text;
        // Exact comparison is meant: both sides are the float nearest to the same decimal number,
        // and infinity equals itself.
        EXPECT_EQ(value, c.value) << c.text;
        if (c.status != NO_NUMBER) {
            EXPECT_EQ(scan.position(), c.position) << c.text;
        }
    }
    // NaN is unequal even to itself, so these cases cannot stand in the table above. In "nan(1)"
    // the scanner stops before the parenthesis.
    struct NanCase {
        const char* text;
        std::size_t position;
    };
    for (const auto& c : {NanCase{"nan", 3}, NanCase{"-NaN", 4}, NanCase{"nan(1)", 3}}) {
        CScanner scan(c.text);
        float value = 77;
        EXPECT_EQ(scan.real(value), CONVERTED) << c.text;
        EXPECT_TRUE(std::isnan(value)) << c.text;
        EXPECT_EQ(scan.position(), c.position) << c.text;
    }
}

TEST(CScanner, ANumberOutOfRangeIsReadOverAndTheNextOneRead) {
    CScanner scan("1 1e39 3 x 4");
    float values[] = {7, 7, 7, 7};
    EXPECT_EQ(scan.real(values[0]), CONVERTED);
    // The status is out_of_range, not no_number, so the position moves past "1e39" and the 3 can
    // follow.
    EXPECT_EQ(scan.real(values[1]), OUT_OF_RANGE);
    EXPECT_EQ(scan.real(values[2]), CONVERTED);
    EXPECT_EQ(scan.real(values[3]), NO_NUMBER);  // the x ends the scan
    EXPECT_EQ(values[0], 1.0f);
    EXPECT_EQ(values[1], 7.0f);
    EXPECT_EQ(values[2], 3.0f);
    EXPECT_EQ(values[3], 7.0f);
}

TEST(CScanner, WordsAndLiterals) {
    CScanner scan("  #tag v12 e-3");
    EXPECT_EQ(scan.word(), "#tag");
    EXPECT_TRUE(scan.literal('v'));
    std::int16_t number = 0;
    EXPECT_EQ(scan.decimal(number), CONVERTED);
    EXPECT_EQ(number, 12);
    // A literal that does not match skips the blank but leaves the e unread, so the next call can
    // still take it.
    EXPECT_FALSE(scan.literal('x'));
    EXPECT_TRUE(scan.literal('e'));
    EXPECT_EQ(scan.decimal(number), CONVERTED);
    EXPECT_EQ(number, -3);
    EXPECT_EQ(scan.word(), "");
    EXPECT_FALSE(scan.literal('e'));
}

// Every text made of up to four of these characters is read as the C
// library's sscanf reads it, wherever the numbers fit (three "%f" in a row,
// one "%d", one "%x"). The reading is the GNU C library's.
TEST(CScanner, ReadsWhatSscanfReads) {
#ifndef __GLIBC__
    // GTEST_SKIP returns from the test, so the code below is compiled everywhere but runs only
    // with the GNU library.
    GTEST_SKIP() << "the reading compared with is the GNU C library's";
#endif
    // The pieces numbers are built from: digits, point, exponent letters, the hexadecimal prefix,
    // signs, a blank and the letters of "inf" and "nan".
    const std::string alphabet = "09.eExp+- ainf";
    std::vector<std::string> texts = {""};
    for (std::size_t begin = 0, length = 1; length <= 4; ++length) {
        // begin to end spans the texts of the previous length, and each of them is extended by
        // every character. The end is fixed before the loop because the vector grows inside it.
        // The 14 characters give 1 + 14 + 196 + 2744 + 38416 = 41371 texts.
        const std::size_t end = texts.size();
        for (std::size_t i = begin; i < end; ++i)
            for (const char c : alphabet) texts.push_back(texts[i] + c);
        begin = end;
    }
    // Forms that need more than four characters. In "1e5e5" the number ends before the second e,
    // since only one exponent is taken.
    for (const char* text : {"infinity", "-INFINITY 2", "nan(0) 1", "0x1.8p1 .5e-2 7", "1e5e5"})
        texts.emplace_back(text);
    const auto same = [](float a, float b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
    int compared = 0;
    for (const std::string& text : texts) {
        // Both sides start at 7, so a target that must stay untouched is compared as well.
        float mine[3] = {7, 7, 7};
        CScanner scan(text);
        int converted = 0;
        bool fits = true;
        for (float& value : mine) {
            const ScanStatus status = scan.real(value);
            // A text such as "9e99" is left out of the float comparison: sscanf would store
            // infinity and go on, where the scanner reports out_of_range.
            fits = fits && status != OUT_OF_RANGE;
            if (status != CONVERTED) break;
            ++converted;
        }
        if (fits) {
            float theirs[3] = {7, 7, 7};
            const int assigned =
                std::sscanf(text.c_str(), "%f %f %f", &theirs[0], &theirs[1], &theirs[2]);
            // sscanf returns the negative EOF when the text ends before the first number, as for
            // the empty text; the scanner counts 0 there.
            EXPECT_EQ(converted, std::max(assigned, 0)) << "[" << text << "]";
            for (int i = 0; i < 3; ++i)
                EXPECT_TRUE(same(mine[i], theirs[i])) << "[" << text << "] " << i;
            ++compared;
        }
        std::int16_t decimal = 7;
        // A new scanner starts again at the beginning of the text, whatever the float reads took.
        const ScanStatus decimal_status = CScanner(text).decimal(decimal);
        if (decimal_status != OUT_OF_RANGE) {
            int theirs = 7;
            const bool assigned = std::sscanf(text.c_str(), "%d", &theirs) == 1;
            EXPECT_EQ(assigned, decimal_status == CONVERTED) << "[" << text << "]";
            EXPECT_EQ(decimal, theirs) << "[" << text << "]";
        }
        std::uint16_t hex = 7;
        const ScanStatus hex_status = CScanner(text).hexadecimal(hex);
        if (hex_status != OUT_OF_RANGE) {
            unsigned theirs = 7;
            const bool assigned = std::sscanf(text.c_str(), "%x", &theirs) == 1;
            EXPECT_EQ(assigned, hex_status == CONVERTED) << "[" << text << "]";
            // sscanf negates in the full width of unsigned, the scanner in 16 bits. For "-9" the
            // low 16 bits of the library's value are 0xFFF7, the same as 0x10000 - 9.
            EXPECT_EQ(hex, static_cast<std::uint16_t>(theirs)) << "[" << text << "]";
        }
    }
    // Guards against a loop that passes because it compared next to nothing; only texts whose
    // floats all fit are counted.
    EXPECT_GT(compared, 30000);
}

}  // namespace
}  // namespace kobiran
