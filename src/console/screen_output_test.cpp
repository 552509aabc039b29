/*
 * Checks the drawing functions from two sides: the exact bytes they send, and what those bytes do
 * to the screen model behind the fake console. Each fixture test starts with a fresh FakeConsole
 * and a Console writing to it. take_output hands over the bytes written since the previous take,
 * so a test calls it to drop its setup output before comparing, while output leaves them in place.
 * con.cursor is the program's focus and screen() the terminal's view; written text advances the
 * second and leaves the first alone, so the two are checked separately.
 */
#include "console/screen_output.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console_texts.h"
#include "dos/cp932.h"
#include "fake_console.h"

namespace kobiran {
namespace {

constexpr std::uint8_t RED = 1;
constexpr std::uint8_t WHITE = 7;
constexpr std::uint8_t BLACK = 0;

struct ScreenOutput : ::testing::Test {
    // Declared before con, which is built on it: members are constructed in declaration order.
    FakeConsole console;
    Console con{console};
    const ScreenModel& screen() const { return console.screen(); }
};

TEST(SystemTexts, ShiftJisBytesReadAsTheirText) {
    struct Case {
        std::string_view sjis;
        const char* utf8;
    };
    const Case cases[] = {
        {BANNER_ORNAMENT, "◆"},
    };
    for (const Case& c : cases) EXPECT_EQ(cp932_to_utf8(c.sjis), c.utf8);
}

TEST_F(ScreenOutput, LocateWritesRowThenColumnAndAloneMovesTheFocus) {
    locate(con, 11, 3);
    EXPECT_EQ(console.take_output(), "\x1b[3;11H");
    EXPECT_EQ(con.cursor.col, 11);
    EXPECT_EQ(con.cursor.row, 3);
    put_text(con, "abcde");
    put_char(con, 'f');
    EXPECT_EQ(console.take_output(), "abcdef");
    // The focus stays at column 11 while the terminal cursor has passed six one-column characters:
    // 11 + 6 = 17.
    EXPECT_EQ(con.cursor.col, 11);
    EXPECT_EQ(con.cursor.row, 3);
    EXPECT_EQ(screen().cursor_column(), 17);
}

TEST_F(ScreenOutput, TextEndsAtItsFirstNul) {
    // The explicit length carries the NUL and the bytes behind it into the view; a view made from
    // the bare literal would already end at the NUL and prove nothing.
    put_text(con, std::string_view("ab\0cd", 5));
    EXPECT_EQ(console.take_output(), "ab");
}

// A text typed or read is shown, never obeyed: each control byte in it takes
// one column as the placeholder, while the program's own BEL and escape
// sequences still act.
TEST_F(ScreenOutput, ControlBytesOfAPlainTextShowAsOnePlaceholderColumnEach) {
    locate(con, 11, 3);
    console.take_output();
    // Length 18 takes in the NUL and the f after it; the 16 bytes before the NUL give the 16
    // columns checked below. The e is spelled \x65 because a literal e would be read as part of
    // the \x7f escape. With its ESC replaced, [2J is ordinary text.
    put_plain_text(con, std::string_view("a\ab\x1b[2Jc\b\r\nd\x01\t\x7f\x65\0f", 18));
    const std::string x(1, TEXT_PLACEHOLDER);
    const std::string shown = "a" + x + "b" + x + "[2Jc" + x + x + x + "d" + x + x + x + "e";
    EXPECT_EQ(console.take_output(), shown);
    EXPECT_EQ(screen().text(11, 3, 16), shown);
    EXPECT_EQ(screen().cursor_column(), 11 + 16);
    EXPECT_EQ(screen().cursor_row(), 3);
    // These seven placeholders fill columns 27 to 33, so the two-byte character that follows lands
    // at 34.
    for (const char c : {'\x07', '\x1b', '\x08', '\r', '\n', '\x03', '\x7f'}) {
        put_plain_char(con, c);
        EXPECT_EQ(console.take_output(), x) << int{c};
    }
    put_plain_char(con, '\x8a');  // the bytes of a two-byte character pass as they are
    put_plain_char(con, '\xbf');
    EXPECT_EQ(console.take_output(), "\x8a\xbf");
    EXPECT_EQ(screen().utf8(34, 3, 2), "漢");
    EXPECT_EQ(screen().bell_count(), 0);

    beep(con);  // the program's own bell rings
    put_text(con, "\x1b[5;1Hz");
    EXPECT_EQ(screen().bell_count(), 1);
    EXPECT_EQ(screen().text(1, 5, 1), "z");
}

TEST_F(ScreenOutput, CursorSwitchAndBeep) {
    // Hiding comes first so that the visible cursor seen later must be the work of show_cursor.
    hide_cursor(con);
    EXPECT_EQ(console.take_output(), "\x1b[>5h");
    EXPECT_FALSE(screen().cursor_visible());
    show_cursor(con);
    EXPECT_EQ(console.take_output(), "\x1b[>5l");
    EXPECT_TRUE(screen().cursor_visible());
    beep(con);
    beep(con);
    EXPECT_EQ(console.take_output(), "\x07\x07");
    EXPECT_EQ(screen().bell_count(), 2);
}

TEST_F(ScreenOutput, TitleBannerColumns) {
    put_text(con, "\x1b[0;30;46m");  // the banner starts in normal attributes whatever came before
    console.take_output();
    draw_title_banner(con);
    const std::string ornaments_bytes = "\x81\x9f\x1b[31m\x81\x9f\x1b[0m\x81\x9f";  // ◆◆◆
    EXPECT_EQ(console.output(), "\x1b[1;11H\x1b[0m" + ornaments_bytes + "   KOBIRAN (v2.0)" +
                                    std::string(38, ' ') + ornaments_bytes);
    EXPECT_EQ(con.cursor.col, 11);
    EXPECT_EQ(con.cursor.row, 1);
    // The columns add up from 11: 6 for the ornaments reach 17, 3 blanks 20, the 14 of the name
    // 34, 38 blanks 72, and 6 more 78, where the untouched rest of the row begins.
    EXPECT_EQ(screen().utf8(1, 1, 10), std::string(10, ' '));
    EXPECT_EQ(screen().utf8(11, 1, 6), "◆◆◆");
    EXPECT_EQ(screen().utf8(17, 1, 3), "   ");
    EXPECT_EQ(screen().utf8(20, 1, 14), "KOBIRAN (v2.0)");
    EXPECT_EQ(screen().utf8(34, 1, 38), std::string(38, ' '));
    EXPECT_EQ(screen().utf8(72, 1, 6), "◆◆◆");
    EXPECT_EQ(screen().utf8(78, 1, 3), "   ");
    struct Ornament {
        int column;
        std::uint8_t foreground;
    };
    const Ornament ornaments[] = {{11, WHITE}, {13, RED}, {15, WHITE},
                                  {72, WHITE}, {74, RED}, {76, WHITE}};
    for (const Ornament& o : ornaments) {
        EXPECT_EQ(screen().attributes(o.column, 1).foreground, o.foreground) << o.column;
        EXPECT_EQ(screen().attributes(o.column, 1).background, BLACK) << o.column;
    }
    EXPECT_EQ(screen().attributes(20, 1), CellAttributes{});
    EXPECT_EQ(screen().attributes(50, 1), CellAttributes{});
}

TEST_F(ScreenOutput, BlankBannerMessageClearsOnlyColumns48To69) {
    draw_title_banner(con);
    locate(con, 48, 1);
    // The x characters and the red background expose both kinds of leftover: blanks written
    // without the attribute reset would stay red and fail the attribute check below.
    put_text(con, "\x1b[0;41m" + std::string(22, 'x'));
    blank_banner_message(con);
    // The setup's own locate sent the same sequence, so rfind is needed to find the one sent by
    // blank_banner_message.
    EXPECT_EQ(console.output().substr(console.output().rfind("\x1b[1;48H")),
              "\x1b[1;48H\x1b[0m" + std::string(22, ' '));
    EXPECT_EQ(con.cursor.col, 48);
    EXPECT_EQ(screen().utf8(48, 1, 22), std::string(22, ' '));
    for (int column = 48; column <= 69; ++column)
        EXPECT_EQ(screen().attributes(column, 1), CellAttributes{});
    EXPECT_EQ(screen().utf8(11, 1, 6), "◆◆◆");
    EXPECT_EQ(screen().utf8(20, 1, 14), "KOBIRAN (v2.0)");
    EXPECT_EQ(screen().utf8(72, 1, 6), "◆◆◆");
}

}  // namespace
}  // namespace kobiran
