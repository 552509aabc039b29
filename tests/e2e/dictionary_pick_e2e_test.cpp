// Picks from a dictionary in whole runs of the real program: a multi-line
// pick of three items placed as three text lines, and item macros applied at
// once and kept in the settings line at the end of the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace kobiran::e2e {
namespace {

// Background colours.

void press(TerminalSession& term, TerminalKey key, int times = 1, int modifiers = MOD_NONE) {
    for (int i = 0; i < times; ++i) ASSERT_TRUE(term.press(key, modifiers));
}

class DictionaryPickRun : public KobiranRun {
  protected:
    void SetUp() override {
        write_file(dir.path() / "history.txt", dos_lines({DEFAULT_LINE, "窓"}));
        write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
    }
    /// The room-name dictionary beside the history file, where the run looks for it.
    void write_room_names(const std::vector<std::string>& lines) const {
        write_file(dir.path() / "室名.TWD", dos_lines(lines));
    }
    std::string history() const { return read_file(dir.path() / "history.txt"); }
    std::string records() const { return read_file(dir.path() / "jwc_temp.txt"); }

    /// From the empty input line: Left to the index, Down to 室名, Right to
    /// its section column, Right into the items (the header row), Down to
    /// the first item. The terminal cursor is hidden in the panels: each
    /// step is seen by the colour of the entry or row under the focus.
    static void go_to_first_item(TerminalSession& term, const std::string& section_label) {
        auto background = [&](int col, int row) {
            return term.attributes(col, row).background.index;
        };
        press(term, TerminalKey::left);
        ASSERT_TRUE(term.wait_for([&] { return background(1, 4) == MAGENTA; }))
            << term.screen_text();
        press(term, TerminalKey::down, 10);
        ASSERT_TRUE(term.wait_for([&] { return background(1, 14) == MAGENTA; }))
            << term.screen_text();
        press(term, TerminalKey::right);
        ASSERT_TRUE(term.wait_for([&] {
            return term.text(6, 4, 4) == section_label && background(6, 4) == RED;
        })) << term.screen_text();
        press(term, TerminalKey::right);
        ASSERT_TRUE(term.wait_for([&] { return background(11, 4) == GREEN; }))
            << term.screen_text();
        press(term, TerminalKey::down);
        ASSERT_TRUE(term.wait_for([&] {
            return background(11, 5) == GREEN && background(11, 4) == CYAN;
        })) << term.screen_text();
    }
};

TEST_F(DictionaryPickRun, AMultiLinePickOfThreeItemsIsPlacedAsThreeTextLines) {
    write_room_names({"/事務", "事務室", "+応接室", "-倉庫", "会議室"});
    auto term = start_ready();
    go_to_first_item(*term, "事務");
    if (HasFatalFailure()) return;

    press(*term, TerminalKey::down, 2, MOD_CTRL);
    // The three picked rows highlighted, the focus on the last.
    ASSERT_TRUE(term->wait_for([&] { return term->attributes(11, 7).background.index == GREEN; }))
        << term->screen_text();
    for (const int row : {5, 6, 7})
        EXPECT_EQ(term->attributes(11, row).background.index, GREEN) << row;
    EXPECT_EQ(term->attributes(11, 8).background.index, CYAN);
    EXPECT_EQ(term->text(11, 6, 7), "+応接室");

    // Enter on the last picked item ends the run; the picked rows are placed.
    press(*term, TerminalKey::enter);
    ASSERT_TRUE(exits_with(*term, 0));
    EXPECT_TRUE(user_modes(term->terminal_modes()));
    // One text record per row, each a line pitch (3 mm + 0.8 mm, scale 100)
    // below the one before; "+" and "-" only say which rows a leader reaches.
    EXPECT_EQ(records(),
              "lyf\r\ncn3\r\n"
              "ch 2.000000e+03 1.000000e+03 3.000000e+02 0.000000e+00 \"" +
                  utf8_to_cp932("事務室") +
                  "\r\n"
                  "ch 2.000000e+03 6.200000e+02 3.000000e+02 0.000000e+00 \"" +
                  utf8_to_cp932("応接室") +
                  "\r\n"
                  "ch 2.000000e+03 2.400000e+02 3.000000e+02 0.000000e+00 \"" +
                  utf8_to_cp932("倉庫") + "\r\n" + RESTORE_BLOCK);
    // No new history line: the settings line (with the dictionary shown
    // last) and the old line only.
    EXPECT_EQ(history(),
              dos_lines({"#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 4 4 4 0 10 0", "窓"}));
    EXPECT_EQ(files_here(), (std::vector<std::string>{"history.txt", "jwc_temp.txt", "室名.TWD"}));
}

TEST_F(DictionaryPickRun, ItemMacrosApplyAtOnceAndAreKeptInTheSettingsLine) {
    write_room_names({"/設定", "!!x7", "!!-3", "扉"});
    auto term = start_ready();
    go_to_first_item(*term, "設定");
    if (HasFatalFailure()) return;

    // Space on a macro item: applied, never typed, nothing redrawn. The
    // Down after each Space shows that the Space was handled.
    auto highlighted = [&](int row) { return term->attributes(11, row).background.index == GREEN; };
    ASSERT_TRUE(term->send(" "));
    press(*term, TerminalKey::down);
    ASSERT_TRUE(term->wait_for([&] { return highlighted(6); })) << term->screen_text();
    ASSERT_TRUE(term->send(" "));
    press(*term, TerminalKey::down);
    ASSERT_TRUE(term->wait_for([&] { return highlighted(7) && !highlighted(6); }))
        << term->screen_text();
    EXPECT_EQ(term->row_text(3), "文字入力：");
    // The status line shows the CAD line type, the units digit.
    EXPECT_NE(term->row_text(2).find("lt:1"), std::string::npos) << term->row_text(2);

    // An ordinary item: Space takes it into the text; Enter places it.
    ASSERT_TRUE(term->send(" "));
    ASSERT_TRUE(term->wait_for_text("文字入力：扉")) << term->screen_text();
    press(*term, TerminalKey::enter);
    ASSERT_TRUE(exits_with(*term, 0));

    // The line type 31 places its text with line type 1; without a leader
    // the leader gap plays no part.
    EXPECT_EQ(records(), "lyf\r\ncn3\r\n" + text_record("3.000000e+02", "扉") + RESTORE_BLOCK);
    // mouse_x_step 7 and line type 31 (leader-gap digit 3) kept for the next run.
    EXPECT_EQ(
        history(),
        dos_lines({"#history v200 0 0 0 0 0 3 15 0.80 0 1 31 1 e3 0 0 7 4 4 0 10 0", "扉", "窓"}));
}

}  // namespace
}  // namespace kobiran::e2e
