/*
 * Runs prepare_text_lines on tables of inputs and compares the returned count and the filled
 * TextLayout with wanted values. A composed text goes in with a null pick, a multi-line pick is
 * built by make_pick; observe then turns the layout into a Prepared, which expect_prepared checks
 * field by field. The table loops use a fresh layout for each case, so no row or flag carries
 * over.
 */
#include "interchange/text_layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace kobiran {
namespace {

// The count is the return value and can be smaller than the number of rows held: "//ab" returns 0,
// yet the layout has the rows "" and "ab".
struct Prepared {
    std::int16_t count;
    std::vector<std::string> rows;  // the first `lines` rows
    std::vector<std::int16_t> flags;
    std::int16_t last_flagged_line;
    std::int16_t longest_line_length;
};

// The number of rows to copy is passed apart from the count, so that rows which are filled but not
// placed are compared too.
Prepared observe(const TextLayout& layout, std::int16_t count, std::size_t lines) {
    Prepared p{count, {}, {}, layout.last_flagged_line, layout.longest_line_length};
    for (std::size_t i = 0; i < lines; ++i) {
        p.rows.emplace_back(layout.rows[i].data());
        p.flags.push_back(layout.line_flags[i]);
    }
    return p;
}

void expect_prepared(const Prepared& got, const Prepared& want, const std::string& name) {
    EXPECT_EQ(got.count, want.count) << name;
    EXPECT_EQ(got.rows, want.rows) << name;
    EXPECT_EQ(got.flags, want.flags) << name;
    EXPECT_EQ(got.last_flagged_line, want.last_flagged_line) << name;
    EXPECT_EQ(got.longest_line_length, want.longest_line_length) << name;
}

struct ComposedCase {
    const char* name;
    std::string text;
    Prepared want;  // count, rows, flags, last flagged, longest
};

TEST(TextLayout, SplitsTheComposedText) {
    std::string ten_flagless;
    // Each "/-" takes the connector from the line it ends and hands it to the next. After ten of
    // them it has passed the tenth and last row, so no flag is left and the last flagged line is
    // -1.
    for (int i = 0; i < 10; ++i) ten_flagless += "a/-";
    const ComposedCase cases[] = {
        {"plain text", "abc", {1, {"abc"}, {1}, 0, 3}},
        {"a single slash stays", "ab/cd", {1, {"ab/cd"}, {1}, 0, 5}},
        {"a slash at the end is dropped", "ab/", {1, {"ab"}, {1}, 0, 2}},
        {"double slash: next line without connector",
         "ab//cdef",
         {2, {"ab", "cdef"}, {1, 0}, 0, 4}},
        {"slash plus: next line gets a connector", "ab/+cd", {2, {"ab", "cd"}, {1, 1}, 1, 2}},
        {"slash minus: the connector moves on", "ab/-cd", {2, {"ab", "cd"}, {0, 1}, 1, 2}},
        {"plus and minus without a slash are text", "+a-b", {1, {"+a-b"}, {1}, 0, 4}},
        {"a text ending with // has an empty last line", "ab//", {2, {"ab", ""}, {1, 0}, 0, 2}},
        {"a text beginning with // places nothing", "//ab", {0, {"", "ab"}, {1, 0}, 0, 2}},
        {"annotations vanish with their brackets", "a<note>b", {1, {"ab"}, {1}, 0, 2}},
        {"an unclosed annotation stays", "a<bc", {1, {"a<bc"}, {1}, 0, 4}},
        {"a second '<' moves the annotation's start", "a<x<y>b", {1, {"a<xb"}, {1}, 0, 4}},
        {"'>' without an annotation is text", "a>b", {1, {"a>b"}, {1}, 0, 3}},
        {"a pending slash waits across '<' and '>'", "a/<>b", {1, {"a/b"}, {1}, 0, 3}},
        {"a slash let out inside an annotation vanishes with it", "a/<n>b", {1, {"ab"}, {1}, 0, 2}},
        {"a line ends its annotation", "a<x//b>c", {2, {"a<x", "b>c"}, {1, 0}, 0, 3}},
        {"CR ends the text", "ab\r\ncd", {1, {"ab"}, {1}, 0, 2}},
        {"LF ends the text as its end does", "abc\n", {1, {"abc"}, {1}, 0, 3}},
        {"a slash before the LF is dropped", "ab/\n", {1, {"ab"}, {1}, 0, 2}},
        {"NUL ends the text", std::string("ab\0cd", 5), {1, {"ab"}, {1}, 0, 2}},
        {"Shift-JIS bytes pass",
         "\x95\x5c//\x8e\xba\x96\xbc",
         {2, {"\x95\x5c", "\x8e\xba\x96\xbc"}, {1, 0}, 0, 4}},
        {"eleven lines: the first ten are kept",
         "1//2//3//4//5//6//7//8//9//10//11",
         {10,
          {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
          {1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
          0,
          2}},
        {"ten lines ended by /- leave none flagged",
         ten_flagless,
         {10, std::vector<std::string>(10, "a"), std::vector<std::int16_t>(10, 0), -1, 1}},
        {"a line keeps at most 255 bytes",
         std::string(300, 'x'),
         {1, {std::string(255, 'x')}, {1}, 0, 255}},
    };
    for (const auto& c : cases) {
        TextLayout layout;
        const std::int16_t count = prepare_text_lines(c.text, nullptr, 0, layout);
        expect_prepared(observe(layout, count, c.want.rows.size()), c.want, c.name);
    }
}

TEST(TextLayout, EmptyTextPlacesNothing) {
    TextLayout layout;
    EXPECT_EQ(prepare_text_lines("", nullptr, 0, layout), 0);
    // The length is given because a view made from the literal alone would end at the leading NUL
    // and only repeat the empty case.
    EXPECT_EQ(prepare_text_lines(std::string_view("\0abc", 4), nullptr, 0, layout), 0);
}

// Each string is copied with its NUL, so both must fit in one row; rows without a string stay
// empty.
TextLines make_pick(const std::vector<std::string>& rows) {
    TextLines pick{};
    for (std::size_t i = 0; i < rows.size() && i < pick.size(); ++i)
        std::memcpy(pick[i].data(), rows[i].c_str(), rows[i].size() + 1);
    return pick;
}

struct PickCase {
    const char* name;
    std::vector<std::string> rows;
    std::int16_t count;
    Prepared want;
};

TEST(TextLayout, PreparesAMultiLinePick) {
    // "+defg" loses its sign and would be flagged, but the "-" row after it takes the connector
    // over, which leaves {1, 0, 0, 1, 0}. In row 0 a sign is plain text, so "+x" keeps both bytes.
    const PickCase cases[] = {
        {"empty rows, plus and minus rows",
         {"abc", "", "+defg", "-", "hi"},
         5,
         {5, {"abc", " ", "defg", "", "hi"}, {1, 0, 0, 1, 0}, 3, 4}},
        {"row 0 is text as it stands", {"+x", "-y"}, 2, {2, {"+x", "y"}, {0, 1}, 1, 2}},
        {"an empty row 0 stays empty", {"", "abc"}, 2, {2, {"", "abc"}, {1, 0}, 0, 3}},
        {"a row with its line feed counts it",
         {"abc\n", "d"},
         2,
         {2, {"abc\n", "d"}, {1, 0}, 0, 4}},
        {"only the rows of the pick count", {"a", "bb", "ccc"}, 2, {2, {"a", "bb"}, {1, 0}, 0, 2}},
        {"at most ten rows",
         std::vector<std::string>(10, "+r"),
         12,
         {10,
          {"+r", "r", "r", "r", "r", "r", "r", "r", "r", "r"},
          std::vector<std::int16_t>(10, 1),
          9,
          2}},
    };
    for (const auto& c : cases) {
        const TextLines pick = make_pick(c.rows);
        const TextLines before = pick;
        TextLayout layout;
        const std::int16_t count = prepare_text_lines("ignored", &pick, c.count, layout);
        expect_prepared(observe(layout, count, c.want.rows.size()), c.want, c.name);
        EXPECT_EQ(pick, before) << c.name << ": the pick itself is not changed";
    }
}

// The rows are filled to their last byte and hold no NUL, so reading must stop at the row's size.
// The prepared row does end in a NUL, which the string built from it relies on.
TEST(TextLayout, UnterminatedPickRowsStayInsideTheirRow) {
    TextLines pick{};
    for (auto& row : pick) row.fill('z');
    TextLayout layout;
    EXPECT_EQ(prepare_text_lines("", &pick, 2, layout), 2);
    EXPECT_EQ(std::string(layout.rows[0].data()), std::string(255, 'z'));
    EXPECT_EQ(layout.longest_line_length, 255);
}

}  // namespace
}  // namespace kobiran
