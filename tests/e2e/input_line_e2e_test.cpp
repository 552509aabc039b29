// The status line and the input line as a person sees them: the default
// settings at their columns on row 2, text typed through the input method
// (ASCII, kanji, half-width katakana) on row 3 with the cursor at the caret,
// and the text area that takes no more than 67 bytes.
#include <gtest/gtest.h>

#include <string>

#include "e2e_fixture.h"

namespace kobiran::e2e {
namespace {

class InputLineRun : public KobiranRun {
protected:
    void SetUp() override {
        write_file(dir.path() / "history.txt", dos_lines({DEFAULT_LINE}));
        write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
    }
};

TEST_F(InputLineRun, DefaultStatusLineStandsAtItsColumns) {
    auto term = start_ready();
    struct Item {
        int column;
        int width;
        const char* text;
    };
    const Item items[] = {
        {11, 1, "▲"},  {14, 4, "   0"}, {18, 1, "°"},  {21, 1, "("},  {22, 6, "ｱ A 8 "},
        {28, 1, ")"},  {31, 3, ".ﾖｺ"},  {36, 5, "cn:3 "}, {42, 4, "ly:f"}, {48, 6, "d:0.8 "},
        {56, 4, "(・)"}, {62, 4, "pn:1"}, {68, 4, "lt:1"}, {74, 4, "lc:1"},
    };
    for (const Item& item : items) {
        EXPECT_EQ(term->text(item.column, 2, item.width), item.text) << "column " << item.column;
        EXPECT_EQ(term->attributes(item.column, 2).background.index, 5) << "column " << item.column;
    }
    term->press(TerminalKey::escape);
    EXPECT_TRUE(exits_with(*term, 0));
}

TEST_F(InputLineRun, TypedTextShowsAtTheCaretAndStopsAt67Bytes) {
    auto term = start_ready();
    term->send("A1");
    term->send("会議");  // two kanji, finished by the input method
    term->send("ｱｲ");    // half-width katakana, one byte each
    ASSERT_TRUE(term->wait_for([&] { return term->text(11, 3, 8) == "A1会議ｱｲ"; })) << term->screen_text();
    EXPECT_EQ(term->cursor_row(), 3);
    EXPECT_EQ(term->cursor_column(), 19);  // 11 + 8 bytes
    EXPECT_EQ(term->attributes(11, 3).background.index, 7);  // black on white text area
    EXPECT_EQ(term->attributes(11, 3).foreground.index, 0);

    // 8 bytes so far; 57 more one-byte characters make 65, then a kanji is
    // still taken (67 bytes) and everything after it is refused.
    term->send(std::string(57, 'x'));
    term->send("漢字");
    term->send("zz");
    const std::string expected = "A1会議ｱｲ" + std::string(57, 'x') + "漢";
    ASSERT_TRUE(term->wait_for([&] { return term->text(11, 3, 67) == expected; }))
        << term->screen_text();
    // Left behind them: once the caret has moved back over 漢 from column 78,
    // "zz" has been handled and nothing of it taken.
    ASSERT_TRUE(term->send(terminal_bytes::LEFT));
    ASSERT_TRUE(term->wait_for([&] { return term->cursor_column() == 76; })) << term->screen_text();
    EXPECT_EQ(term->text(11, 3, 67), expected) << term->screen_text();
    EXPECT_EQ(term->text(78, 3, 3), "   ");

    // The run places exactly what the input line shows.
    term->press(TerminalKey::enter);
    ASSERT_TRUE(exits_with(*term, 0));
    const std::string records = read_file(dir.path() / "jwc_temp.txt");
    EXPECT_NE(records.find("\"" + utf8_to_cp932(expected) + "\r\n"), std::string::npos);
}

// A half-width katakana is a key of its own: the key sent right behind it in
// the same burst of terminal input (an arrow, BS, Del, Enter) still acts as
// that key, and neither of them is taken as the two bytes of one character.
TEST_F(InputLineRun, AKeyRightBehindAHalfWidthKatakanaStaysAKey) {
    auto term = start_ready();
    struct Case {
        const char* burst;  // sent in one write
        const char* text;   // the input line afterwards, with "!" typed behind the burst
        int caret_column;
    };
    const Case cases[] = {
        {"ｱ\x1b[Dx", "x!ｱ", 13},    // Left, then x before the katakana
        {"aｲ\x7f", "a!", 13},        // BS takes the katakana out again
        {"bcｳ\x1b[3~", "bcｳ!", 15},  // Del at the end of the text: nothing
    };
    for (const Case& c : cases) {
        term->send(c.burst);
        term->send("!");  // shows where the caret stands once the burst has been handled
        ASSERT_TRUE(term->wait_for([&] { return term->row_text(3).find('!') != std::string::npos; }))
            << c.burst << "\n" << term->screen_text();
        EXPECT_EQ(term->row_text(3), std::string("文字入力：") + c.text) << c.burst;
        EXPECT_EQ(term->cursor_column(), c.caret_column) << c.burst;
        term->send("\x1b[1~");  // Home: the text cleared for the next case
        ASSERT_TRUE(term->wait_for([&] { return term->row_text(3) == "文字入力："; }))
            << term->screen_text();
    }
    // Enter right behind one ends the run with the katakana as the text.
    term->send("ｴ\r");
    ASSERT_TRUE(exits_with(*term, 0));
    EXPECT_EQ(read_file(dir.path() / "history.txt"),
              dos_lines({DEFAULT_LINE, "ｴ"}));
}

// A control code typed on the input line is a byte of the text like any
// other: it takes one column, so the text behind it and the caret keep their
// columns.
TEST_F(InputLineRun, AControlCodeTypedTakesOneColumn) {
    auto term = start_ready();
    term->send("a\x01x");  // Ctrl+A between two letters
    ASSERT_TRUE(term->wait_for([&] { return term->cursor_column() == 14; })) << term->screen_text();
    EXPECT_EQ(term->text(11, 3, 1), "a");
    EXPECT_EQ(term->text(13, 3, 1), "x");
    EXPECT_EQ(term->attributes(77, 3).background.index, 7);  // the text area still ends at 77
    term->press(TerminalKey::enter);
    ASSERT_TRUE(exits_with(*term, 0));
    EXPECT_EQ(read_file(dir.path() / "history.txt"), dos_lines({DEFAULT_LINE, "a\x01x"}));
}

// Ctrl+G (BEL) typed into the text never reaches the terminal as a bell: each
// one shows as a placeholder in its own column at every redraw of the input
// line, so the text and the caret keep their columns.
TEST_F(InputLineRun, ACtrlGTypedShowsAsAPlaceholderAndRingsNoBell) {
    auto term = start_ready();
    term->send("a\ab\a\ac");  // the input line is drawn again after every key
    ASSERT_TRUE(term->wait_for([&] {
        return term->text(11, 3, 7) == "a?b??c " && term->cursor_column() == 17;
    })) << term->screen_text();
    EXPECT_EQ(term->cursor_row(), 3);
    EXPECT_EQ(term->attributes(77, 3).background.index, 7);  // the text area still ends at 77
    EXPECT_NE(term->attributes(78, 3).background.index, 7);
    EXPECT_EQ(term->bell_count(), 0);
    term->press(TerminalKey::enter);
    ASSERT_TRUE(exits_with(*term, 0));
    EXPECT_EQ(term->bell_count(), 0);
    EXPECT_EQ(read_file(dir.path() / "history.txt"), dos_lines({DEFAULT_LINE, "a\ab\a\ac"}));
}

// A group turned into its own line by Up on the input line moves its bytes
// one place right: the caret moves with them and stays before the character
// it stood before, so a character typed there goes in between two whole
// characters and the placed text stays Shift-JIS.
TEST_F(InputLineRun, TheCaretStaysBeforeItsCharacterWhenAGroupBecomesALine) {
    auto term = start_ready();
    term->send("x<アイ>y");
    ASSERT_TRUE(term->wait_for([&] { return term->cursor_column() == 19; })) << term->screen_text();
    // Left three times: before y, before >, before イ.
    const int columns[] = {18, 17, 15};
    for (const int column : columns) {
        ASSERT_TRUE(term->press(TerminalKey::left));
        ASSERT_TRUE(term->wait_for([&] { return term->cursor_column() == column; }))
            << term->screen_text();
    }
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(term->press(TerminalKey::up));
    ASSERT_TRUE(term->wait_for([&] { return term->text(11, 3, 8) == "x//アイy"; }))
        << term->screen_text();
    ASSERT_TRUE(term->send("z"));
    ASSERT_TRUE(term->wait_for([&] { return term->text(11, 3, 9) == "x//アzイy"; }))
        << term->screen_text();
    EXPECT_EQ(term->cursor_column(), 17);  // before イ, after z
    term->press(TerminalKey::enter);
    ASSERT_TRUE(exits_with(*term, 0));
    EXPECT_EQ(read_file(dir.path() / "history.txt"),
              DEFAULT_LINE + "\r\nx//\x83\x41z\x83\x43y\r\n");
}

}  // namespace
}  // namespace kobiran::e2e
