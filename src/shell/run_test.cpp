#include "shell/run.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_console.h"

namespace kobiran {
namespace {

TEST(Run, StartsOnTheInputLineAndPutsTheConsoleBackOnEsc) {
    FakeConsole console;
    console.type_bytes("ab");
    console.press(KEY_ESC);
    EXPECT_EQ(run_kobiran(console), 0);

    const std::string& out = console.output();
    // Start-up: screen cleared, cursor hidden, then the top lines.
    EXPECT_EQ(out.rfind("\x1b[2J\x1b[>5h\x1b[1;11H", 0), 0u);
    EXPECT_EQ(console.mouse_resets(), 1);
    // The start-up view: cursor shown at the caret with the blinking attributes.
    const std::size_t view = out.find("\x1b[>5l\x1b[3;11H\x1b[47;30;5m");
    ASSERT_NE(view, std::string::npos);
    EXPECT_LT(out.find("\x1b[3;1H"), view);  // after the input line was drawn
    // Shut-down: attributes, cursor home, cursor shown, keys put back.
    const std::string tail = "\x1b[0m\x1b[1;1H\x1b[>5l";
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    EXPECT_FALSE(console.redefined());

    const ScreenModel& screen = console.screen();
    EXPECT_EQ(screen.utf8(20, 1, 14), "KOBIRAN (v2.0)");
    EXPECT_EQ(screen.utf8(1, 3, 13), "文字入力：ab ");
    EXPECT_TRUE(screen.cursor_visible());
    EXPECT_EQ(screen.cursor_column(), 1);
    EXPECT_EQ(screen.cursor_row(), 1);
}

TEST(Run, EscAsTheFirstKeyEndsWithStatusZero) {
    FakeConsole console;
    console.press(KEY_ESC);
    EXPECT_EQ(run_kobiran(console), 0);
    EXPECT_EQ(console.screen().text(11, 3, 67), std::string(67, ' '));
    EXPECT_FALSE(console.redefined());
}

}  // namespace
}  // namespace kobiran
