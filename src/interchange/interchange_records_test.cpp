/*
 * Checks the interchange records in both directions: input lines parsed into a header, and writers
 * appending exact bytes to a string. Most checks are rows of a table, each with a name that is
 * printed when its comparison fails. Parsed headers are compared as text, against a default header
 * to which the row has applied its expected changes. Two further tests cover a locale with a
 * decimal comma and the Shift-JIS message text.
 */
#include "interchange/interchange_records.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <sstream>
#include <vector>

#include "dos/cp932.h"
#include "interchange/interchange_messages.h"

namespace kobiran {
namespace {

// Puts every header field into one string, so that one comparison also catches a field that
// changed when it should not, and a failure shows both headers whole. The stream prints six
// significant digits, so smaller differences between reals do not show, but a negative zero prints
// as "-0" and is told from 0.
std::string describe(const InterchangeHeader& h) {
    std::ostringstream s;
    s << "hs";
    for (float v : h.group_scale) s << ' ' << v;
    for (const auto* table : {&h.char_width, &h.char_height, &h.char_spacing}) {
        s << " |";
        for (float v : *table) s << ' ' << v;
    }
    s << " | p1 " << h.leader_point.x << ',' << h.leader_point.y << " p2 " << h.text_point.x << ','
      << h.text_point.y << " | cn " << h.current_cn << " pn " << h.current_pn << " lg "
      << h.current_lg << " ly " << h.current_ly << " lt " << h.current_lt << " lc " << h.current_lc
      << " last_lg " << h.last_lg;
    return s.str();
}

// All lines go into the same header in order, since rows such as "first cn wins" depend on what an
// earlier line left there.
InterchangeHeader parse_all(const std::vector<std::string>& lines) {
    InterchangeHeader header;
    for (const std::string& line : lines) parse_interchange_line(line.c_str(), header);
    return header;
}

// One row of the parsing table. The expect function names just the fields that should differ from
// a default header; the others are thereby expected to keep their defaults.
struct ParseCase {
    const char* name;
    std::vector<std::string> lines;
    std::function<void(InterchangeHeader&)> expect;  // changes from the starting header
};

TEST(InterchangeRecords, ParsesTheRecordsItKnows) {
    const ParseCase cases[] = {
        {"hs with three numbers",
         {"hs 1 2.5 3\n"},
         [](auto& h) { h.group_scale[0] = 1, h.group_scale[1] = 2.5, h.group_scale[2] = 3; }},
        {"later hs keeps unconverted entries",
         {"hs 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n", "hs 50 60\n"},
         [](auto& h) {
             // The second record has two numbers, so entries 2..15 keep the values 3..16 of the
             // first.
             for (int i = 0; i < 16; ++i) h.group_scale[i] = static_cast<float>(i + 1);
             h.group_scale[0] = 50, h.group_scale[1] = 60;
         }},
        {"hs stops at a malformed value", {"hs 5 x 7\n"}, [](auto& h) { h.group_scale[0] = 5; }},
        {"character tables fill entries 1..10",
         {"hcw 1 2 3 4 5 6 7 8 9 10\n", "hch 2 2 2\n", "hcd 0.5\n"},
         [](auto& h) {
             // The first number goes to entry 1, as entry 0 is unused. The shorter records leave
             // their remaining entries at 0.
             for (int i = 1; i <= 10; ++i) h.char_width[i] = static_cast<float>(i);
             h.char_height[1] = h.char_height[2] = h.char_height[3] = 2;
             h.char_spacing[1] = 0.5;
         }},
        {"hp1 values start at the sixth byte",
         {"hp1 12.5 30\n"},
         [](auto& h) {
             // Offset 5 falls on the "2" of "12.5"; the "1" before it is not part of the values,
             // so x is 2.5.
             h.leader_point = {2.5f, 30};
         }},
        {"hp2 two numbers",
         {"hp2  -100.25 200\n"},
         [](auto& h) {
             // The two spaces put the minus sign exactly at offset 5, so the sign is read with the
             // number.
             h.text_point = {-100.25f, 200};
         }},
        {"first cn wins", {"cn3\n", "cn5\n"}, [](auto& h) { h.current_cn = 3; }},
        {"a value of 20 leaves the field open",
         {"cn20\n", "cn4\n"},
         [](auto& h) { h.current_cn = 4; }},
        {"an unconverted value changes nothing",
         {"cnx\n", "cn 7\n"},
         [](auto& h) { h.current_cn = 7; }},
        {"lg is hexadecimal, last one kept",
         {"lga\n", "lg3\n"},
         [](auto& h) { h.current_lg = 10, h.last_lg = 3; }},
        {"ly with a space then f", {"ly f\n"}, [](auto& h) { h.current_ly = 15; }},
        {"ly 10 is sixteen", {"ly10\n"}, [](auto& h) { h.current_ly = 16; }},
        {"pn hexadecimal, lt and lc decimal",
         {"pna\n", "lt10\n", "lc9\n", "lt2\n"},
         [](auto& h) { h.current_pn = 10, h.current_lt = 10, h.current_lc = 9; }},
        {"values are 16-bit words",
         {"lgffff\n"},
         [](auto& h) { h.current_lg = -1, h.last_lg = -1; }},
        {"numbers in the forms the C scan takes",
         {"hcw +1 1e1 .5 0x10 2.5e-1 -0\n", "lt12abc\n", "lc+3\n", "pn0x1b\n", "ly-1\n"},
         [](auto& h) {
             // Hexadecimal is accepted for reals too, so 0x10 gives 16. "lt12abc" converts up to
             // the first letter, and "ly-1" shows that a hexadecimal attribute may carry a sign.
             h.char_width[1] = 1, h.char_width[2] = 10, h.char_width[3] = 0.5;
             h.char_width[4] = 16, h.char_width[5] = 0.25, h.char_width[6] = -0.0f;
             h.current_lt = 12, h.current_lc = 3, h.current_pn = 27, h.current_ly = -1;
         }},
        {"16-bit limits",
         {"cn-32768\n", "lt32767\n", "pnffff\n", "lg-ffff\n"},
         [](auto& h) {
             // Hexadecimal values are stored by their 16-bit pattern: ffff becomes -1, and -ffff
             // is -65535, which wraps to 1. The decimal values are the two ends of the signed
             // range.
             h.current_cn = -32768, h.current_lt = 32767, h.current_pn = -1;
             h.current_lg = 1, h.last_lg = 1;
         }},
        {"a real too large for a float is read over",
         {"hs 1 1e39 3\n", "hch 2 -3.5e38 0x1p200 4\n", "hp1 x 1e40 7\n"},
         [](auto& h) {
             // Numbers too large for a float use up their entry without changing it: 1e39 leaves
             // entry 1 at 0 and the 3 still lands in entry 2. In the hp1 line the "x" stands
             // before offset 5, so 1e40 is the skipped x value and 7 is y.
             h.group_scale[0] = 1, h.group_scale[2] = 3;
             h.char_height[1] = 2, h.char_height[4] = 4;
             h.leader_point.y = 7;
         }},
        {"an attribute beyond 16 bits leaves its field open",
         {"cn32768\n", "cn99999999999\n", "lt-32769\n", "lg10000\n", "pn100000000\n",
          "cn3\n", "lt4\n", "lg2\n", "pn5\n"},
         [](auto& h) {
             // The rejected numbers do not count as the first record of their kind, so the later
             // cn3, lt4, lg2 and pn5 set the fields. Hexadecimal 10000 is 65536, one more than 16
             // bits hold, and it leaves last_lg alone as well.
             h.current_cn = 3, h.current_lt = 4, h.current_lg = 2, h.last_lg = 2;
             h.current_pn = 5;
         }},
        {"capitals and a leading space are other records",
         {"HS 1\n", " cn3\n", "Cn3\n", "CN3\n", " hp1 1 2 3\n"},
         [](auto&) {}},
        {"other third bytes after hc and hp", {"hcx 1 2\n", "hp3 1 2 3 4\n", "hc\n"}, [](auto&) {}},
        {"lines ending before the values' offset",
         {"hs", "hp1", "hp1 \n", "hcw", "lg", "cn"},
         [](auto&) {}},
        {"line records of other elements", {" 1.0 2.0 3.0 4.0\n", "\n", "pt 1 2\n"}, [](auto&) {}},
    };
    for (const auto& c : cases) {
        InterchangeHeader expected;
        c.expect(expected);
        EXPECT_EQ(describe(parse_all(c.lines)), describe(expected)) << c.name;
    }
}

TEST(InterchangeRecords, ReadsTheDecimalPointWhateverTheLocale) {
    // A null result means the locale is not installed; nothing has been changed then, so the test
    // can be skipped without restoring anything.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    // Both the parsing and the writing have to run while the comma locale is set. A scan that
    // followed the locale would stop at the "0" of "0.5", and the writer would print
    // "5,000000e-01".
    const InterchangeHeader h = parse_all({"hs 0.5 2.25\n", "hp2  12.5 0.125\n"});
    std::string written;
    write_line_record(written, 0.5f, 1, 2, 3);
    // Restored before the comparisons, so that they and the tests that run later in this process
    // see the C locale.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_FLOAT_EQ(h.group_scale[0], 0.5f);
    EXPECT_FLOAT_EQ(h.group_scale[1], 2.25f);
    EXPECT_FLOAT_EQ(h.text_point.x, 12.5f);
    EXPECT_FLOAT_EQ(h.text_point.y, 0.125f);
    EXPECT_EQ(written, " 5.000000e-01 1.000000e+00 2.000000e+00 3.000000e+00\n");
}

// One row of the writing table; expected holds only what the writer appends, without the text
// already in the string.
struct WriteCase {
    const char* name;
    std::function<void(std::string&)> write;
    std::string expected;
};

TEST(InterchangeRecords, WritesTheRecordsByteForByte) {
    // Declared before the table because a row captures it by reference and reads it when the loop
    // below runs.
    InterchangeHeader seen;
    for (const char* line : {"cn4\n", "pna\n", "lg1b\n", "lyf\n", "lt2\n", "lc5\n"})
        parse_interchange_line(line, seen);
    // The float nearest to 2.0000005 is about 2.00000048, which is why six decimals give 2.000000.
    // The restore block of an unused header shows the value 20 in both bases, as 20 in decimal and
    // 14 in hexadecimal.
    const WriteCase cases[] = {
        {"line segment", [](auto& out) { write_line_record(out, 1, 2.5f, -300, 0.001f); },
         " 1.000000e+00 2.500000e+00 -3.000000e+02 1.000000e-03\n"},
        {"printed from the float", [](auto& out) { write_line_record(out, 2.0000005f, 0, 0, 0); },
         " 2.000000e+00 0.000000e+00 0.000000e+00 0.000000e+00\n"},
        {"point",
         [](auto& out) {
             write_point_record(out, {-12.5f, 1e-7f});
         },
         "pt -1.250000e+01 1.000000e-07\n"},
        {"restore block of an input without attributes",
         [](auto& out) { write_restore_block(out, InterchangeHeader{}); },
         "cn20\npn20\nlg14\nly14\nlt20\nlc20\n"},
        {"restore block: pn decimal, lg and ly hexadecimal",
         [&](auto& out) { write_restore_block(out, seen); }, "cn4\npn10\nlg1b\nlyf\nlt2\nlc5\n"},
        {"layer 0", [](auto& out) { write_layer_record(out, 0); }, "ly0\n"},
        {"layer 15", [](auto& out) { write_layer_record(out, 15); }, "lyf\n"},
        {"character type", [](auto& out) { write_char_type_record(out, 10); }, "cn10\n"},
        {"leader attributes take the units digit of the line type",
         [](auto& out) { write_leader_attributes(out, 12, 23, 4); }, "pnc\nlt3\nlc4\n"},
        {"too many elements", [](auto& out) { write_too_many_elements_record(out, 50000); },
         "he  \x97\x76\x91\x66\x90\x94\x83\x49\x81\x5b\x83\x6f\x81\x5b    MAX=50000\n"},
    };
    for (const auto& c : cases) {
        // Starting with text in the string makes a writer fail if it replaces the contents instead
        // of appending.
        std::string out = "before\n";
        c.write(out);
        EXPECT_EQ(out, "before\n" + c.expected) << c.name;
    }
}

// Decoding the escaped bytes makes a wrong byte show up as a wrong character. The message is not
// formatted here, so its "%u" remains.
TEST(InterchangeRecords, JapaneseTextsReadBack) {
    EXPECT_EQ(cp932_to_utf8(MESSAGE_TOO_MANY_ELEMENTS), "he  要素数オーバー    MAX=%u\n");
}

}  // namespace
}  // namespace kobiran
