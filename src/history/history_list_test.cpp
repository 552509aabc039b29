/*
 * Checks how the history list is drawn on a fake 80-column style screen: pages of 20 lines, the
 * page indicator, the colours and the clipping of single rows. The page tests write a real
 * "history.txt", open it as a run's start does, and let show_history_page read on from the list's
 * stream. What they compare is the screen's text and attributes, together with the last page and
 * stream position kept in the list's state. The row test needs no file, since it fills a row
 * buffer itself.
 */
#include "compose/history_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/screen_output.h"
#include "history/history_fixture.h"

namespace kobiran {
namespace {

constexpr std::uint8_t BLACK = 0;
constexpr std::uint8_t GREEN = 2;
constexpr std::uint8_t YELLOW = 3;
constexpr std::uint8_t CYAN = 6;

class HistoryListTest : public HistoryTest {
protected:
    // Start-up with a history file of `count` lines after the settings line.
    void start_with_lines(int count) {
        // The settings line comes first so that the list starts at "text 1" and not at a line of
        // its own.
        std::vector<std::string> file = {DEFAULT_LINE};
        for (int i = 1; i <= count; ++i) file.push_back("text " + std::to_string(i));
        dir.write("history.txt", dos_file(file));
        start();
    }
    std::string row_text(int screen_row) { return console.screen().utf8(11, screen_row, 67); }
    // The text must be at most 67 bytes: the subtraction is unsigned and would wrap for a longer
    // one.
    static std::string padded(const std::string& text) { return text + std::string(67 - text.size(), ' '); }
};

TEST_F(HistoryListTest, TwentyFiveLinesMakeTwoPages) {
    start_with_lines(25);
    show_history_page(p.con, p.history_list, p.map.panel_mode, 0);
    for (int r = 0; r < 20; ++r) EXPECT_EQ(row_text(4 + r), padded("text " + std::to_string(r + 1))) << r;
    EXPECT_EQ(p.history_list.history_last_page, 29);  // the end of the file is not known yet
    EXPECT_EQ(console.screen().utf8(72, 24, 6), " 1/30 ");
    EXPECT_EQ(console.screen().attributes(72, 24).background, GREEN);

    show_history_page(p.con, p.history_list, p.map.panel_mode, 1);
    for (int r = 0; r < 5; ++r) EXPECT_EQ(row_text(4 + r), padded("text " + std::to_string(r + 21))) << r;
    // These rows held "text 6" to "text 20" of page 0, so they must be overwritten with blanks.
    for (int r = 5; r < 20; ++r) EXPECT_EQ(row_text(4 + r), padded("")) << r;
    EXPECT_EQ(p.history_list.history_last_page, 1);
    // The total stays 30 although the last page is now known to be 1.
    EXPECT_EQ(console.screen().utf8(72, 24, 6), " 2/30 ");
}

TEST_F(HistoryListTest, RowsUseTheHistoryColours) {
    start_with_lines(3);
    show_history_page(p.con, p.history_list, p.map.panel_mode, 0);
    EXPECT_EQ(console.screen().attributes(11, 4).background, GREEN);
    EXPECT_EQ(console.screen().attributes(11, 4).foreground, BLACK);
    // The last column of the last row is green too: rows without a line still get the list's
    // colour.
    EXPECT_EQ(console.screen().attributes(77, 23).background, GREEN);
    EXPECT_EQ(p.history_list.history_last_page, 0);  // fewer than 20 lines: one page

    // draw_history_row draws at the cursor, so the cursor is set first; list index 1 belongs on
    // screen row 4 + 1.
    locate(p.con, 11, 5);
    draw_history_row(p.con, p.history_list, 1, true);
    EXPECT_EQ(console.screen().attributes(11, 5).background, YELLOW);
    EXPECT_EQ(row_text(5), padded("text 2"));
}

TEST_F(HistoryListTest, RememberedOffsetsShowAPageAgain) {
    start_with_lines(45);
    show_history_page(p.con, p.history_list, p.map.panel_mode, 0);
    show_history_page(p.con, p.history_list, p.map.panel_mode, 1);
    show_history_page(p.con, p.history_list, p.map.panel_mode, 2);
    EXPECT_EQ(p.history_list.history_last_page, 2);
    EXPECT_EQ(row_text(8), padded("text 45"));

    // The stream stands at the end of the file after page 2. This order goes back twice and then
    // skips page 1, so reading on without the seek would show the wrong lines.
    for (const int page : {1, 0, 2}) {
        seek_history_page(p.history_list, page);
        show_history_page(p.con, p.history_list, p.map.panel_mode, page);
        EXPECT_EQ(row_text(4), padded("text " + std::to_string(page * 20 + 1))) << page;
        EXPECT_EQ(console.screen().utf8(72, 24, 6), " " + std::to_string(page + 1) + "/30 ");
    }
}

TEST_F(HistoryListTest, PagesOutsideTheListDoNothing) {
    start_with_lines(3);
    const std::int64_t position = p.history_list.history_stream.tell();
    // Drops what was printed before, so that the check below sees the two calls alone.
    console.take_output();
    show_history_page(p.con, p.history_list, p.map.panel_mode, -1);
    // Pages count from 0, so 30 is the first one past the end.
    show_history_page(p.con, p.history_list, p.map.panel_mode, 30);
    EXPECT_EQ(console.take_output(), "");
    EXPECT_EQ(p.history_list.history_stream.tell(), position);
}

TEST_F(HistoryListTest, TheIndicatorOfTheDictionary) {
    p.map.panel_mode = PanelMode::dictionary;
    draw_page_indicator(p.con, p.map.panel_mode, 0);
    EXPECT_EQ(console.screen().utf8(72, 24, 6), " 1/60 ");
    EXPECT_EQ(console.screen().attributes(72, 24).background, CYAN);
    draw_page_indicator(p.con, p.map.panel_mode, 59);
    // A two-digit page number takes the place of the leading blank, and the field stays six
    // columns wide.
    EXPECT_EQ(console.screen().utf8(72, 24, 6), "60/60 ");
}

struct RowCase {
    const char* name;
    std::string row;       // Shift-JIS bytes in the row buffer
    std::string shown;     // the 67 columns, Shift-JIS
    std::string row_after; // the row's string after drawing
};

// Drawing can change the buffer: a line feed is cut when the string with it has up to 66 bytes,
// and stays at 67 or more. A two-byte character that would start in column 67 has no room for its
// second half, so a blank stands there.
TEST_F(HistoryListTest, RowsCoverSixtySevenColumnsWithoutSplittingACharacter) {
    const std::string a70(70, 'a');
    const std::string a65(65, 'a');
    const std::string a66(66, 'a');
    const std::string kanji = "\x8a\xbf";  // 漢
    const RowCase cases[] = {
        {"a line of 70 shows its first 67", a70, a70.substr(0, 67), a70},
        {"a short line loses its line feed", "short\n", "short" + std::string(62, ' '), "short"},
        {"a long line keeps its line feed", a66 + "bc\n", a66 + "b", a66 + "bc\n"},
        {"65 bytes: the line feed is cut", a65 + "\n", a65 + "  ", a65},
        {"66 bytes: the line feed stays, shown as a blank", a66 + "\n", a66 + " ", a66 + "\n"},
        {"two-byte character in columns 66 and 67", a65 + kanji + "z", a65 + kanji, a65 + kanji + "z"},
        {"two-byte character starting in column 67", a66 + kanji, a66 + " ", a66 + kanji},
        {"a lead byte without its second byte", "ab\x82", "ab" + std::string(65, ' '), "ab\x82"},
        {"a lead byte before the line feed", "ab\x82\n", "ab" + std::string(65, ' '), "ab\x82"},
        {"control bytes show as the placeholder, one column each", "a\x1b[2Jb\x07\t\x08z",
         "a\x7f[2Jb\x7f\x7f\x7fz" + std::string(57, ' '), "a\x1b[2Jb\x07\t\x08z"},
    };
    for (const auto& c : cases) {
        auto& row = p.history_list.history_rows[7];
        // The copy below adds no terminator, and without the fill the tail of a longer earlier
        // case would follow a short one.
        row.fill('\0');
        std::memcpy(row.data(), c.row.data(), c.row.size());
        locate(p.con, 11, 11);
        draw_history_row(p.con, p.history_list, 27, false);  // list index 27 is row 7 of page 1
        EXPECT_EQ(console.screen().text(11, 11, 67), c.shown) << c.name;
        // Column 78 is the first one right of the row (11 + 67); half a character spilling over
        // would show here.
        EXPECT_EQ(console.screen().text(78, 11, 1), " ") << c.name;
        EXPECT_EQ(std::string(row.data()), c.row_after) << c.name;
    }
}

}  // namespace
}  // namespace kobiran
