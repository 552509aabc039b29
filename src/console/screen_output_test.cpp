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
    EXPECT_EQ(con.cursor.col, 11);
    EXPECT_EQ(con.cursor.row, 3);
    EXPECT_EQ(screen().cursor_column(), 17);
}

TEST_F(ScreenOutput, TextEndsAtItsFirstNul) {
    put_text(con, std::string_view("ab\0cd", 5));
    EXPECT_EQ(console.take_output(), "ab");
}

TEST_F(ScreenOutput, CursorSwitchAndBeep) {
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
    put_text(con, "\x1b[0;41m" + std::string(22, 'x'));
    blank_banner_message(con);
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
