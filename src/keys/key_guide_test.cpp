#include "keys/key_guide.h"

#include <gtest/gtest.h>

#include <string>

#include "compose/input_line.h"
#include "console/keys.h"
#include "console/terminal/screen_model.h"
#include "console/screen_output.h"
#include "fake_command_interpreter.h"
#include "fake_console.h"
#include "keys/program.h"

namespace kobiran {
namespace {

/// A screen with what a restore can get wrong: two-byte characters across
/// both edges of the guide and inside it, a lone first byte of a pair,
/// blinking and reversed cells, cells beside the guide, and odd attributes
/// left in force.
void draw_busy_screen(Program& p) {
    put_text(p.con, "\x1b[2J");
    redraw_top_lines(p.con, p.settings, p.text);
    for (int row = 4; row <= 23; ++row) {
        locate(p.con, 1, row);
        put_text(p.con, "\x1b[0;47m");
        put_text(p.con, row % 2 == 0 ? " \x82\xa0 " : "\x8e\xba\x96\xbc");  // あ / 室名
        locate(p.con, 11, row);
        put_text(p.con, row % 3 == 0 ? "\x1b[0;30;42m" : "\x1b[0;30;46m");
        put_text(p.con, "\x89\xef\x8b\x63\x8e\xba abc");  // 会議室 abc
    }
    locate(p.con, 10, 5);
    put_text(p.con, "\x1b[0;31m\x88\x9f");  // 亜 in columns 10-11
    locate(p.con, 77, 6);
    put_text(p.con, "\x1b[0;32;5m\x88\x9f");  // blinking, columns 77-78
    locate(p.con, 20, 7);
    put_text(p.con, "\x1b[0;7m\x81 ");  // a lone first byte, reversed
    locate(p.con, 79, 8);
    put_text(p.con, "\x1b[0mzz");
    locate(p.con, 72, 24);
    put_text(p.con, "\x1b[0;30;46m 2/60 ");
    locate(p.con, 11, 9);  // the focus on a row of the list
    hide_cursor(p.con);
    put_text(p.con, "\x1b[0;33;44;5m");
}

struct KeyGuide : ::testing::Test {
    FakeConsole console;
    FakeCommandInterpreter interpreter;
    Program p{console, interpreter, system_files()};
};

TEST_F(KeyGuide, NamesEveryKeyOfTheInputLine) {
    std::string guide;
    for (const std::string_view line : KEY_GUIDE_LINES) guide += std::string(line) + "\n";
    for (const char* key : {"Left Right", "BS Del", "Home", "Up, Left", "Down", "Tab, F2", "filter",
                            "Enter places the highlighted hit", "Ctrl+Down", "Ctrl+PgDn", "ESC", "Ctrl+C"})
        EXPECT_NE(guide.find(key), std::string::npos) << key;
}

TEST_F(KeyGuide, LinesFitTheListPanel) {
    for (const std::string_view line : KEY_GUIDE_LINES) {
        EXPECT_FALSE(line.empty());
        EXPECT_LE(line.size(), static_cast<std::size_t>(KEY_GUIDE_COLUMNS)) << line;
        for (const char c : line) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << line;
    }
}

TEST_F(KeyGuide, ShownOverTheListPanelUntilAKey) {
    draw_busy_screen(p);
    // Nothing scripted: the fake console stops the run where the guide waits.
    EXPECT_THROW(show_key_guide(p.con), ScriptExhausted);
    const ScreenModel& screen = console.screen();
    for (int r = 0; r < KEY_GUIDE_ROWS; ++r) {
        const std::string line(KEY_GUIDE_LINES[static_cast<std::size_t>(r)]);
        const std::string expected = line + std::string(KEY_GUIDE_COLUMNS - line.size(), ' ');
        EXPECT_EQ(screen.text(11, 4 + r, KEY_GUIDE_COLUMNS), expected) << r;
        EXPECT_EQ(screen.attributes(11, 4 + r).foreground, 0) << r;
        EXPECT_EQ(screen.attributes(77, 4 + r).background, r == 0 ? 3 : 7) << r;
    }
    EXPECT_TRUE(screen.text(11, 4, 67).find("any key closes this") != std::string::npos);
    EXPECT_FALSE(screen.cursor_visible());
    // The columns beside it are untouched; the first halves of the two-byte
    // characters that reached into it are broken.
    EXPECT_EQ(screen.utf8(1, 4, 4), " あ ");
    EXPECT_EQ(screen.text(79, 8, 2), "zz");
    EXPECT_EQ(screen.text(72, 24, 6), " 2/60 ");
    EXPECT_EQ(p.con.cursor.col, 11);
    EXPECT_EQ(p.con.cursor.row, 9);
}

TEST_F(KeyGuide, AnyKeyPutsTheScreenBackExactly) {
    struct Case {
        const char* what;
        bool cursor_shown;
        KeyCode key;
    };
    const Case cases[] = {
        {"letter, cursor hidden", false, 'x'},
        {"ESC, cursor shown", true, KEY_ESC},
        {"Enter", false, KEY_ENTER},
        {"F1 again", true, KEY_F1},
    };
    for (const Case& c : cases) {
        FakeConsole fresh_console;
        Program fresh{fresh_console, interpreter, system_files()};
        draw_busy_screen(fresh);
        if (c.cursor_shown) show_cursor(fresh.con);
        const ScreenModel before = fresh_console.screen();
        const CursorPos focus = fresh.con.cursor;
        fresh_console.press(c.key);
        fresh_console.press('q');
        show_key_guide(fresh.con);
        const ScreenModel& after = fresh_console.screen();
        for (int row = 1; row <= ScreenModel::ROWS; ++row)
            for (int column = 1; column <= ScreenModel::COLUMNS; ++column)
                ASSERT_EQ(after.cell(column, row), before.cell(column, row))
                    << c.what << ": column " << column << ", row " << row;
        EXPECT_EQ(after.cursor_column(), before.cursor_column()) << c.what;
        EXPECT_EQ(after.cursor_row(), before.cursor_row()) << c.what;
        EXPECT_EQ(after.cursor_visible(), c.cursor_shown) << c.what;
        EXPECT_EQ(after.current_attributes(), before.current_attributes()) << c.what;
        EXPECT_EQ(fresh.con.cursor.col, focus.col) << c.what;
        EXPECT_EQ(fresh.con.cursor.row, focus.row) << c.what;
        // The key that closed it was used up; the next one still waits.
        EXPECT_EQ(poll_key(fresh.con), 'q') << c.what;
    }
}

}  // namespace
}  // namespace kobiran
