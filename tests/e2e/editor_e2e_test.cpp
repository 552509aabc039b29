// The external editors in whole runs of the real program: the editor choice
// opened on an Edit item and a second editor chosen, which the next run
// starts with; an editor run on the dictionary at the item's line, after
// which the panels show the edited file; and the user's own editor on a UTF-8
// copy, with Ctrl+C and a resize while it runs. The editors are stand-in
// scripts of the tests' own that record their arguments and edit the file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace kobiran::e2e {
namespace {

// Background colours.

void press(TerminalSession& term, TerminalKey key, int times = 1) {
    for (int i = 0; i < times; ++i) ASSERT_TRUE(term.press(key));
}

class EditorRun : public StandinEditorRun {
  protected:
    void SetUp() override {
        StandinEditorRun::SetUp();
        write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
    }
    std::string log() const { return read_file(log_file()); }
    void write_history(const std::string& settings_line) const {
        write_file(dir.path() / "history.txt", dos_lines({settings_line, "窓"}));
    }
    void write_room_names(const std::vector<std::string>& lines) const {
        write_file(dir.path() / "室名.TWD", dos_lines(lines));
    }

    /// From the empty input line to item row `row` of the room names' first
    /// section: Left, Down to 室名, Right twice, Down. The terminal cursor is
    /// hidden in the panels: each step is seen by the colour under the focus.
    static void go_to_item(TerminalSession& term, int row) {
        auto background = [&](int col, int r) { return term.attributes(col, r).background.index; };
        press(term, TerminalKey::left);
        ASSERT_TRUE(term.wait_for([&] { return background(1, 4) == MAGENTA; })) << term.screen_text();
        press(term, TerminalKey::down, 10);
        ASSERT_TRUE(term.wait_for([&] { return background(1, 14) == MAGENTA; })) << term.screen_text();
        press(term, TerminalKey::right);
        ASSERT_TRUE(term.wait_for([&] { return background(6, 4) == RED; })) << term.screen_text();
        press(term, TerminalKey::right);
        ASSERT_TRUE(term.wait_for([&] { return background(11, 4) == GREEN; })) << term.screen_text();
        press(term, TerminalKey::down, row - 4);
        ASSERT_TRUE(term.wait_for([&] { return background(11, row) == GREEN; })) << term.screen_text();
    }
    /// The editor name under the focus, highlighted on its row of the choice.
    static bool choice_on(const TerminalSession& term, int row, const std::string& name) {
        return term.text(11, row, 10) == name && term.attributes(11, row).background.index == BLUE;
    }
};

TEST_F(EditorRun, TheEditorChoiceRegistersASecondEditorForThisRunAndTheNext) {
    write_history(DEFAULT_LINE);  // EDIT.COM registered
    write_room_names({"/建具", "扉", "Edit この辞書を直す", "窓"});
    write_standin("JX", "printf '%s\\n' \"$@\" > \"$STANDIN_LOG\"\n");
    {
        auto term = start_ready();
        go_to_item(*term, 6);
        if (HasFatalFailure()) return;
        press(*term, TerminalKey::enter);
        ASSERT_TRUE(term->wait_for([&] { return choice_on(*term, 8, " EDIT.COM "); }))
            << term->screen_text();
        EXPECT_EQ(term->text(41, 4, 13), " EDITOR 登録 ");
        EXPECT_EQ(term->text(41, 9, 10), " JX       ");
        press(*term, TerminalKey::down);
        ASSERT_TRUE(term->wait_for([&] { return choice_on(*term, 9, " JX       "); }))
            << term->screen_text();
        EXPECT_NE(term->attributes(11, 8).background.index, BLUE);
        // Enter registers JX and edits the dictionary with it at once; the
        // panels come back with the focus on the page's first row.
        press(*term, TerminalKey::enter);
        ASSERT_TRUE(term->wait_for([&] {
            return term->text(11, 6, 19) == "Edit この辞書を直す" &&
                   term->attributes(11, 4).background.index == GREEN && !term->contains("EDITOR");
        })) << term->screen_text();
        EXPECT_EQ(log(), "-Sh0\n室名.TWD+1\n");
        press(*term, TerminalKey::escape);
        ASSERT_TRUE(exits_with(*term, 0));
    }
    EXPECT_EQ(read_file(dir.path() / "history.txt"),
              dos_lines({"#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e4 0 0 4 4 4 0 10 0", "窓"}));

    // The next run starts with JX.
    auto term = start_ready();
    go_to_item(*term, 6);
    if (HasFatalFailure()) return;
    press(*term, TerminalKey::enter);
    ASSERT_TRUE(term->wait_for([&] { return choice_on(*term, 9, " JX       "); }))
        << term->screen_text();
    press(*term, TerminalKey::escape);
    ASSERT_TRUE(exits_with(*term, 0));
}

TEST_F(EditorRun, TheRegisteredEditorEditsTheDictionaryAtTheItemsLine) {
    write_history("#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e0 0 0 4 4 4 0 0 0");  // VZ
    write_room_names({"/事務", "事務室", "会議室", "倉庫"});
    write_file(dir.path() / "edited.TWD", dos_lines({"/事務", "事務室", "大会議室", "倉庫", "書庫"}));
    write_standin("VZ",
                  "printf '%s\\n' \"$@\" > \"$STANDIN_LOG\"\n"
                  "cp edited.TWD \"$1\"\n");
    auto term = start_ready();
    go_to_item(*term, 6);  // 会議室, line 3 of the file
    if (HasFatalFailure()) return;
    ASSERT_TRUE(term->send("e"));
    // The index column and the section column are drawn again, the chosen
    // ones marked. The repaint can reach the terminal in several pieces, so
    // all of it is waited for: the list, both columns and the input line.
    ASSERT_TRUE(term->wait_for([&] {
        return term->text(11, 6, 8) == "大会議室" && term->text(11, 8, 4) == "書庫" &&
               term->attributes(11, 4).background.index == GREEN &&
               term->text(1, 14, 4) == "室名" && term->text(6, 4, 4) == "事務" &&
               term->contains("文字入力：");
    })) << term->screen_text();
    EXPECT_EQ(log(), "室名.TWD\n-3\n");
    EXPECT_TRUE(term->contains("文字入力："));
    EXPECT_TRUE(term->alternate_screen());
    EXPECT_EQ(term->mouse_mode(), MouseMode::move);
    // Space takes an item of the edited file; Enter places the text.
    press(*term, TerminalKey::down, 2);
    ASSERT_TRUE(term->wait_for([&] { return term->attributes(11, 6).background.index == GREEN; }));
    ASSERT_TRUE(term->send(" "));
    ASSERT_TRUE(term->wait_for_text("文字入力：大会議室")) << term->screen_text();
    press(*term, TerminalKey::enter);
    ASSERT_TRUE(exits_with(*term, 0));
    EXPECT_EQ(read_file(dir.path() / "jwc_temp.txt"),
              "lyf\r\ncn3\r\n" + text_record("3.000000e+02", "大会議室") + RESTORE_BLOCK);
}

TEST_F(EditorRun, TheUsersOwnEditorHasTheTerminalAndCtrlCWhileItRuns) {
    write_history(DEFAULT_LINE);  // EDIT.COM, which is not installed
    write_room_names({"/事務", "事務室", "会議室", "倉庫"});
    // It records its arguments, an interrupt and a quit, says it is ready, waits for
    // a line typed on the terminal, then puts a line into the copy it edits.
    write_standin("standin",
                  "printf '%s\\n' \"$@\" > \"$STANDIN_LOG\"\n"
                  "trap 'echo INT >> \"$STANDIN_LOG\"' INT\n"
                  "trap 'echo QUIT >> \"$STANDIN_LOG\"' QUIT\n"
                  "echo 'STAND-IN EDITOR READY'\n"
                  "answer=''\n"
                  "while [ -z \"$answer\" ]; do read answer; done\n"
                  "printf '%s\\n' /事務 事務室 大会議室 倉庫 > \"$2\"\n");
    environment.emplace_back("VISUAL", (bin() / "standin").string());
    auto term = start_ready();
    go_to_item(*term, 6);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(term->send("e"));

    // The terminal as the user had it: the normal screen, line editing and
    // echo, no mouse reports.
    ASSERT_TRUE(term->wait_for_text("STAND-IN EDITOR READY")) << term->screen_text();
    EXPECT_FALSE(term->alternate_screen());
    EXPECT_EQ(term->mouse_mode(), MouseMode::none);
    EXPECT_TRUE(term->cursor_visible());
    EXPECT_TRUE(user_modes(term->terminal_modes()));
    EXPECT_EQ(log(), "+3\n室名.TWD.utf8.txt\n");
    EXPECT_EQ(read_file(dir.path() / "室名.TWD.utf8.txt"), "/事務\n事務室\n会議室\n倉庫\n");

    // Ctrl+C and Ctrl+\ are the editor's: it sees them, and KOBIRAN goes on.
    ASSERT_TRUE(term->send("\x03"));
    ASSERT_TRUE(term->wait_for([&] { return log().find("INT\n") != std::string::npos; })) << log();
    ASSERT_TRUE(term->send("\x1c"));
    ASSERT_TRUE(term->wait_for([&] { return log().find("QUIT\n") != std::string::npos; })) << log();
    EXPECT_FALSE(term->exit_status().has_value());
    // A window made too small meanwhile is seen once the editor is done.
    term->resize(70, 20);
    ASSERT_TRUE(term->send("done\r"));
    ASSERT_TRUE(term->wait_for_text("this one is 70 x 20")) << term->screen_text();
    term->resize(80, 25);
    ASSERT_TRUE(term->wait_for([&] {
        return term->text(11, 6, 8) == "大会議室" && term->attributes(11, 4).background.index == GREEN;
    })) << term->screen_text();
    EXPECT_TRUE(term->alternate_screen());

    // The edit is in the dictionary, in Shift-JIS with CR LF; the copy is gone.
    EXPECT_EQ(read_file(dir.path() / "室名.TWD"), dos_lines({"/事務", "事務室", "大会議室", "倉庫"}));
    EXPECT_FALSE(fs::exists(dir.path() / "室名.TWD.utf8.txt"));
    press(*term, TerminalKey::escape);
    ASSERT_TRUE(exits_with(*term, 0));
    EXPECT_TRUE(user_modes(term->terminal_modes()));
}

}  // namespace
}  // namespace kobiran::e2e
