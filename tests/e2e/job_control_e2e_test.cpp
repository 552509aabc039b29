// The program as a job of a job-control shell: stopped, it hands the
// terminal back in the user's modes; continued, it takes it again and
// repaints the whole screen from its own model. The suspend key stays off
// while it runs.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "e2e_fixture.h"

namespace kobiran::e2e {
namespace {

class JobControl : public KobiranRun {
protected:
    void SetUp() override {
        job_control = true;
        write_file(dir.path() / "history.txt", dos_lines({DEFAULT_LINE, "窓", "床"}));
        write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
    }

    // The whole screen as the program draws it with the text typed.
    static bool shows_the_screen(const TerminalSession& term) {
        return term.alternate_screen() && term.contains("KOBIRAN") &&
               term.contains("文字入力：会議室2") && term.text(11, 4, 2) == "窓" &&
               term.text(11, 5, 2) == "床" && term.contains(" 1/30");
    }

    // After the screens were cleared, the continued program draws it all again.
    static void expect_repainted(TerminalSession& term) {
        EXPECT_TRUE(term.wait_for([&] { return shows_the_screen(term); })) << term.screen_text();
        EXPECT_TRUE(
            term.wait_for([&] { return term.cursor_column() == 18 && term.cursor_row() == 3; }));
        EXPECT_EQ(term.mouse_mode(), MouseMode::move);
        EXPECT_FALSE(user_modes(term.terminal_modes()));
    }

    // The run goes on after it: Enter places the text.
    void expect_the_run_goes_on(TerminalSession& term) {
        ASSERT_TRUE(term.send("\r"));
        ASSERT_TRUE(exits_with(term, 0));
        EXPECT_EQ(read_file(dir.path() / "jwc_temp.txt"),
                  "lyf\r\ncn3\r\n" + text_record("3.000000e+02", "会議室2") + RESTORE_BLOCK);
    }
};

TEST_F(JobControl, StoppedItLeavesTheTerminalContinuedItRepaintsTheScreen) {
    auto term = start_ready();
    ASSERT_TRUE(term->send("会議室"));
    ASSERT_TRUE(term->wait_for_text("文字入力：会議室"));

    // Ctrl+Z is no suspend key here: it is a key that does nothing, and the
    // key after it is typed.
    EXPECT_EQ(term->terminal_modes().c_cc[VSUSP], static_cast<cc_t>(_POSIX_VDISABLE));
    ASSERT_TRUE(term->send("\x1a"));
    ASSERT_TRUE(term->send("2"));
    ASSERT_TRUE(term->wait_for_text("文字入力：会議室2"));
    EXPECT_FALSE(term->stopped());

    term->send_signal(SIGTSTP);
    ASSERT_TRUE(term->wait_stopped());
    ASSERT_TRUE(term->wait_for([&] { return !term->alternate_screen(); }));
    EXPECT_TRUE(term->cursor_visible());
    EXPECT_EQ(term->mouse_mode(), MouseMode::none);
    EXPECT_TRUE(user_modes(term->terminal_modes()));

    term->clear_screens();
    ASSERT_FALSE(term->contains("文字入力"));
    term->send_signal(SIGCONT);
    expect_repainted(*term);
    EXPECT_FALSE(term->stopped());
    expect_the_run_goes_on(*term);
}

// SIGSTOP cannot be seen coming: the terminal stays as it is while the
// program is stopped, and the continue alone brings the screen back.
TEST_F(JobControl, ContinuedAfterAStopItCouldNotSeeItRepaintsTheScreen) {
    auto term = start_ready();
    ASSERT_TRUE(term->send("会議室2"));
    ASSERT_TRUE(term->wait_for_text("文字入力：会議室2"));

    term->send_signal(SIGSTOP);
    ASSERT_TRUE(term->wait_stopped());
    term->clear_screens();
    ASSERT_FALSE(term->contains("文字入力"));
    term->send_signal(SIGCONT);
    expect_repainted(*term);
    expect_the_run_goes_on(*term);
}

}  // namespace
}  // namespace kobiran::e2e
