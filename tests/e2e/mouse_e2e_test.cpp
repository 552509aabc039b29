// The mouse as a second keyboard, through the real terminal: mouse reports
// from the terminal become Space, Home, Down and Enter in the program.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "e2e_fixture.h"

namespace kobiran::e2e {
namespace {

constexpr int LEFT_BUTTON = 1;
constexpr int RIGHT_BUTTON = 3;
constexpr int HIGHLIGHT = 3;  // yellow: the history row under the focus
// Longer than the program's settle window (20 ms) with a margin for the
// clock's rounding.
constexpr std::chrono::milliseconds SETTLE_WINDOW_PASSED{40};

class MouseRun : public KobiranRun {
protected:
    void SetUp() override {
        write_file(dir.path() / "history.txt", dos_lines({DEFAULT_LINE, "first", "second"}));
        write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
    }
};

TEST_F(MouseRun, ClicksMakeSpaceHomeAndEnterAndMotionMakesDown) {
    auto term = start_ready();
    ASSERT_TRUE(term->wait_for([&] { return term->mouse_mode() == MouseMode::move; }));
    term->mouse_move(40, 12);  // where the pointer stands: no code yet

    // A click of the left button is Space, typed on the input line. (Mouse
    // reports that come within the settle window at the start of each key
    // read are thrown away: each step lets that window run out once the
    // effect of the step before has been seen, as the read for the next key
    // had started before that was drawn.)
    term->send("ab");
    ASSERT_TRUE(term->wait_for([&] { return term->cursor_column() == 13; })) << term->screen_text();
    term->let_time_pass(SETTLE_WINDOW_PASSED);
    term->mouse_button(LEFT_BUTTON, true);
    term->mouse_button(LEFT_BUTTON, false);
    ASSERT_TRUE(term->wait_for([&] { return term->cursor_column() == 14; })) << term->screen_text();
    EXPECT_EQ(term->row_text(3), "文字入力：ab");
    term->let_time_pass(SETTLE_WINDOW_PASSED);

    // Both buttons, the left let go first: Home, which clears the text. The
    // right one let go afterwards makes nothing (no Enter: the run goes on,
    // and the motion below is the next code).
    term->mouse_button(LEFT_BUTTON, true);
    term->mouse_button(RIGHT_BUTTON, true);
    term->mouse_button(LEFT_BUTTON, false);
    ASSERT_TRUE(term->wait_for([&] { return term->cursor_column() == 11; })) << term->screen_text();
    term->mouse_button(RIGHT_BUTTON, false);
    term->let_time_pass(SETTLE_WINDOW_PASSED);

    // One row of motion down (16 mickeys, more than the threshold of 10) is
    // one Down: into the history list, then to its second row.
    term->mouse_move(40, 13);
    ASSERT_TRUE(term->wait_for([&] { return term->attributes(11, 4).background.index == HIGHLIGHT; }))
        << term->screen_text();
    EXPECT_EQ(term->row_text(3), "文字入力：");
    EXPECT_FALSE(term->exit_status().has_value());
    term->let_time_pass(SETTLE_WINDOW_PASSED);
    term->mouse_move(40, 14);
    ASSERT_TRUE(term->wait_for([&] { return term->attributes(11, 5).background.index == HIGHLIGHT; }))
        << term->screen_text();
    term->let_time_pass(SETTLE_WINDOW_PASSED);

    // A click of the right button is Enter: it takes that history line and
    // ends the run.
    term->mouse_button(RIGHT_BUTTON, true);
    term->mouse_button(RIGHT_BUTTON, false);
    ASSERT_TRUE(exits_with(*term, 0));
    EXPECT_EQ(read_file(dir.path() / "history.txt"),
              dos_lines({DEFAULT_LINE, "second", "first"}));  // the old copy dropped
}

}  // namespace
}  // namespace kobiran::e2e
