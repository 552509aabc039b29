// The screen KOBIRAN starts on, read back from a terminal that draws
// ambiguous-width characters (◆) narrow, the terminal state it runs in, and a
// start in a terminal too small for its screen: keys ignored, Ctrl+C cancels.
#include <gtest/gtest.h>
#include <termios.h>

#include <csignal>
#include <string>

#include "e2e_fixture.h"

namespace kobiran::e2e {
namespace {

class Startup : public KobiranRun {
  protected:
    void SetUp() override {
        write_file(dir.path() / "history.txt", dos_lines({DEFAULT_LINE, "会議室1", "倉庫"}));
        write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
    }
};

TEST_F(Startup, FirstScreenAndTheTerminalStateItRunsIn) {
    auto term = start_ready();
    // The banner: three ornaments each side, the middle ones red, each in its
    // own two columns however narrow the terminal draws it.
    EXPECT_EQ(term->text(11, 1, 6), "◆ ◆ ◆ ") << term->screen_text();
    EXPECT_EQ(term->text(72, 1, 6), "◆ ◆ ◆ ");
    EXPECT_EQ(term->attributes(11, 1).foreground.index, 7);
    EXPECT_EQ(term->attributes(13, 1).foreground.index, 1);
    EXPECT_EQ(term->attributes(74, 1).foreground.index, 1);
    EXPECT_EQ(term->text(20, 1, 14), "KOBIRAN (v2.0)");
    // The status line on magenta, the input line, the first history page in
    // black on green with its page indicator.
    EXPECT_EQ(term->attributes(11, 2).background.index, 5);
    EXPECT_EQ(term->text(1, 3, 10), "文字入力：");
    EXPECT_EQ(term->text(11, 4, 7), "会議室1");
    EXPECT_EQ(term->text(11, 5, 4), "倉庫");
    EXPECT_EQ(term->row_text(6), "");
    EXPECT_EQ(term->attributes(11, 4).foreground.index, 0);
    EXPECT_EQ(term->attributes(11, 4).background.index, 2);
    EXPECT_EQ(term->text(72, 24, 5), " 1/30");
    // The focus on the input line, the cursor shown there.
    EXPECT_EQ(term->cursor_column(), 11);
    EXPECT_EQ(term->cursor_row(), 3);
    EXPECT_TRUE(term->cursor_visible());
    // Its own screen, raw input, mouse reports of every motion.
    EXPECT_TRUE(term->alternate_screen());
    EXPECT_TRUE(term->wait_for([&] { return term->mouse_mode() == MouseMode::move; }));
    const termios modes = term->terminal_modes();
    EXPECT_EQ(modes.c_lflag & (ICANON | ECHO), 0u);

    ASSERT_TRUE(term->press(TerminalKey::escape));
    ASSERT_TRUE(exits_with(*term, 0));
}

TEST_F(Startup, InATerminalTooSmallWaitsUntilItIsEnlarged) {
    TerminalOptions options;
    options.program = KOBIRAN_BINARY;
    options.working_directory = dir.path().string();
    options.environment.emplace_back("WINEPREFIX", dir.file("wine"));
    options.columns = 60;
    options.rows = 20;
    TerminalSession term(options);
    // The notice is longer than the 60 columns: it wraps.
    ASSERT_TRUE(term.wait_for_text("Please enlarge the window.")) << term.screen_text();
    EXPECT_EQ(term.row_text(1), "KOBIRAN needs a terminal of at least 80 x 24 (this one is 60");
    EXPECT_EQ(term.row_text(2), " x 20).");
    EXPECT_FALSE(term.contains("KOBIRAN (v2.0)"));
    // Keys typed meanwhile (read before the window grows) are not kept for later.
    ASSERT_TRUE(term.send("ab"));
    ASSERT_TRUE(term.wait_input_read());

    term.resize(80, 25);
    ASSERT_TRUE(term.wait_for([&] { return first_screen_drawn(term); })) << term.screen_text();
    EXPECT_TRUE(term.contains("KOBIRAN (v2.0)"));
    EXPECT_FALSE(term.contains("Please enlarge"));
    EXPECT_EQ(term.text(1, 3, 10), "文字入力：");
    EXPECT_EQ(term.text(11, 4, 7), "会議室1");
    EXPECT_EQ(term.cursor_column(), 11);
    // A key typed now is the first of the text: "ab" was not kept.
    ASSERT_TRUE(term.send("z"));
    ASSERT_TRUE(term.wait_for([&] { return term.cursor_column() == 12; })) << term.screen_text();
    EXPECT_EQ(term.row_text(3), "文字入力：z");
    ASSERT_TRUE(term.send(terminal_bytes::BACKSPACE));  // the text empty again for ESC
    ASSERT_TRUE(term.wait_for([&] { return term.row_text(3) == "文字入力："; }))
        << term.screen_text();

    ASSERT_TRUE(term.send("\x1b"));
    ASSERT_TRUE(exits_with(term, 0));
    EXPECT_EQ(read_file(dir.path() / "jwc_temp.txt"), RESTORE_BLOCK);
}

// A terminal that answers none of the queries (a serial line, a logging
// pseudo-terminal) gets the whole first screen while no answer has come; the
// answers, when they do come, are taken then (pixel mouse reports switched
// on) and never typed into the text.
TEST_F(Startup, ATerminalThatAnswersNothingGetsTheFirstScreenAtOnce) {
    TerminalOptions options;
    options.program = KOBIRAN_BINARY;
    options.working_directory = dir.path().string();
    options.environment.emplace_back("WINEPREFIX", dir.file("wine"));
    options.answers_queries = false;
    TerminalSession term(options);
    ASSERT_TRUE(term.wait_for([&] {
        return term.contains("文字入力") && term.text(72, 24, 5) == " 1/30" &&
               term.text(11, 5, 4) == "倉庫" && term.cursor_row() == 3 && term.cursor_visible();
    })) << term.screen_text();
    EXPECT_EQ(term.text(20, 1, 14), "KOBIRAN (v2.0)");
    EXPECT_EQ(term.cursor_column(), 11);
    EXPECT_EQ(term.mouse_mode(), MouseMode::move);  // mouse reports, in cells
    EXPECT_EQ(term.transcript().find("\x1b[?1016h"), std::string::npos);

    // The answers come late: the program takes them as they come.
    const std::size_t before = term.transcript().size();
    ASSERT_TRUE(term.send("\x1b[?1016;2$y\x1b[6;16;8t\x1b[?62;22c"));
    ASSERT_TRUE(term.wait_for([&] {
        return term.transcript().find("\x1b[?1016h", before) != std::string::npos;
    })) << testing::PrintToString(term.transcript().substr(before));
    ASSERT_TRUE(term.send("\x1b[?62;22c"));  // the answer the switch to pixels asked for
    ASSERT_TRUE(term.send("x"));
    ASSERT_TRUE(term.wait_for([&] {
        return term.text(1, 3, 12) == "文字入力：x " && term.cursor_column() == 12;
    })) << term.screen_text();
    ASSERT_TRUE(term.press(TerminalKey::enter));
    ASSERT_TRUE(exits_with(term, 0));
    EXPECT_EQ(read_file(dir.path() / "history.txt"),
              dos_lines({DEFAULT_LINE, "x", "会議室1", "倉庫"}));
}

// In a window too small for the screen every key is thrown away, ESC and
// Enter too, each with a bell; the notice says so and that Ctrl+C cancels,
// and Ctrl+C (the interrupt key, whatever the user's modes) does.
TEST_F(Startup, InATerminalTooSmallKeysAreIgnoredAndCtrlCCancels) {
    TerminalOptions options;
    options.program = KOBIRAN_BINARY;
    options.working_directory = dir.path().string();
    options.environment.emplace_back("WINEPREFIX", dir.file("wine"));
    options.columns = 70;
    options.rows = 20;
    TerminalSession term(options);
    ASSERT_TRUE(term.wait_for_text("Ctrl+C cancels.")) << term.screen_text();
    EXPECT_EQ(term.row_text(1),
              "KOBIRAN needs a terminal of at least 80 x 24 (this one is 70 x 20).");
    EXPECT_EQ(term.row_text(2), "Please enlarge the window.");
    EXPECT_EQ(term.row_text(3), "Keys are ignored until the window is at least 80 x 24.");
    EXPECT_EQ(term.row_text(4), "Ctrl+C cancels.");

    const std::string_view keys[] = {terminal_bytes::ESCAPE, terminal_bytes::ENTER, "\n",
                                     terminal_bytes::DOWN, "a"};
    int bells = term.bell_count();
    for (const std::string_view key : keys) {
        ASSERT_TRUE(term.send(key));
        ASSERT_TRUE(term.wait_for([&] { return term.bell_count() > bells; }))
            << testing::PrintToString(std::string(key));
        bells = term.bell_count();
        EXPECT_FALSE(term.exit_status().has_value()) << testing::PrintToString(std::string(key));
    }
    EXPECT_TRUE(term.contains("Ctrl+C cancels."));
    EXPECT_FALSE(term.contains("KOBIRAN (v2.0)"));

    ASSERT_TRUE(term.send("\x03"));  // Ctrl+C
    const auto status = term.wait_exit();
    ASSERT_TRUE(status.has_value()) << term.screen_text();
    EXPECT_TRUE(status->signaled);
    EXPECT_EQ(status->signal, SIGINT);
    EXPECT_TRUE(user_modes(term.terminal_modes()));
    EXPECT_FALSE(term.alternate_screen());
    EXPECT_EQ(read_file(dir.path() / "history.txt"), dos_lines({DEFAULT_LINE, "会議室1", "倉庫"}));
    // A cancel: the CAD's answer places nothing, and no temporary file is left.
    EXPECT_EQ(read_file(dir.path() / "jwc_temp.txt"), RESTORE_BLOCK);
    EXPECT_FALSE(fs::exists(dir.path() / "history.$$$"));
}

}  // namespace
}  // namespace kobiran::e2e
