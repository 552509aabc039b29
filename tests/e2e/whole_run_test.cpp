// Whole runs of the real program in a pseudo-terminal, as a person does them:
// keys as the terminal sends them, text as the input method delivers it
// (UTF-8), the screen read back, the files read back from the disk.
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace kobiran::e2e {
namespace {

void press(TerminalSession& term, TerminalKey key, int times = 1) {
    for (int i = 0; i < times; ++i) ASSERT_TRUE(term.press(key));
}

// From the input line with a four-character text: the caret to column 11, Up
// onto the settings row at the exit mark; six fields right, the character
// type one up; one field right, the layer one down. The focus stays on the
// layer field.
void step_char_type_and_layer(TerminalSession& term) {
    press(term, TerminalKey::left, 4);
    ASSERT_TRUE(term.wait_for([&] { return term.cursor_column() == 11 && term.cursor_row() == 3; }));
    press(term, TerminalKey::up);
    ASSERT_TRUE(term.wait_for_text("》"));
    press(term, TerminalKey::right, 6);
    press(term, TerminalKey::up);
    ASSERT_TRUE(term.wait_for_text("文字種:4")) << term.screen_text();
    press(term, TerminalKey::right);
    press(term, TerminalKey::down);
    ASSERT_TRUE(term.wait_for_text("レイヤ:e")) << term.screen_text();
}

class WholeRun : public KobiranRun {
protected:
    const std::vector<std::string> old_history = {DEFAULT_LINE, "窓", "会議室1", "床"};

    void SetUp() override {
        write_file(dir.path() / "history.txt", dos_lines(old_history));
        write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
    }
    std::string history() const { return read_file(dir.path() / "history.txt"); }
    std::string records() const { return read_file(dir.path() / "jwc_temp.txt"); }
};

TEST_F(WholeRun, TypedTextTwoSettingsSteppedAndEnter) {
    auto term = start_ready();
    EXPECT_EQ(term->text(11, 4, 2), "窓");
    EXPECT_EQ(term->text(11, 5, 7), "会議室1");
    ASSERT_TRUE(term->send("会議室1"));
    ASSERT_TRUE(term->wait_for_text("文字入力：会議室1"));
    EXPECT_EQ(term->cursor_column(), 18);

    // Onto the settings row: character type up, layer down.
    step_char_type_and_layer(*term);
    if (HasFatalFailure()) return;
    // Enter confirms the settings and goes back to the input line.
    press(*term, TerminalKey::enter);
    ASSERT_TRUE(term->wait_for([&] { return term->row_text(2).find("cn:4  ly:e") != std::string::npos; }))
        << term->screen_text();
    ASSERT_TRUE(term->wait_for([&] { return term->cursor_row() == 3 && term->cursor_column() == 11; }));
    press(*term, TerminalKey::enter);

    ASSERT_TRUE(exits_with(*term, 0));
    EXPECT_FALSE(term->alternate_screen());
    EXPECT_TRUE(term->cursor_visible());
    EXPECT_TRUE(user_modes(term->terminal_modes()));
    // Scale 100 times 3.5 mm, the width of character type 4.
    EXPECT_EQ(records(), "lye\r\ncn4\r\n" + text_record("3.500000e+02", "会議室1") + RESTORE_BLOCK);
    EXPECT_EQ(history(), dos_lines({"#history v200 0 0 0 0 0 4 14 0.80 0 1 1 1 e3 0 0 4 4 4 0 0 0",
                                    "会議室1", "窓", "床"}));
    EXPECT_EQ(files_here(), (std::vector<std::string>{"history.txt", "jwc_temp.txt"}));
}

struct HistoryPickCase {
    const char* name;
    std::function<void(TerminalSession&)> keys;
    std::string text;  // the text placed and written first into the history
    std::vector<std::string> history;
};

TEST_F(WholeRun, AHistoryLineTakenWithSpaceOrEnter) {
    const HistoryPickCase cases[] = {
        {"Space on the first line, then typing on",
         [](TerminalSession& t) {
             press(t, TerminalKey::down);
             ASSERT_TRUE(t.wait_for([&] { return t.cursor_row() == 4; }));
             ASSERT_TRUE(t.send(" "));
             ASSERT_TRUE(t.wait_for_text("文字入力：窓"));
             ASSERT_TRUE(t.send("2"));
             ASSERT_TRUE(t.wait_for_text("文字入力：窓2"));
             press(t, TerminalKey::enter);
         },
         "窓2",
         {DEFAULT_LINE, "窓2", "窓", "会議室1", "床"}},
        {"Enter on the third line ends the run at once",
         [](TerminalSession& t) {
             press(t, TerminalKey::down, 3);
             ASSERT_TRUE(t.wait_for([&] { return t.cursor_row() == 6; }));
             press(t, TerminalKey::enter);
         },
         "床",
         {DEFAULT_LINE, "床", "窓", "会議室1"}},
    };
    for (const HistoryPickCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        auto term = start_ready();
        c.keys(*term);
        ASSERT_TRUE(exits_with(*term, 0));
        EXPECT_EQ(records(), "lyf\r\ncn3\r\n" + text_record("3.000000e+02", c.text) + RESTORE_BLOCK);
        EXPECT_EQ(history(), dos_lines(c.history));
    }
}

TEST_F(WholeRun, SettingsWithdrawnWithSpaceAreUsedButNotKept) {
    auto term = start_ready();
    // Space on the second history line takes it; BS and a digit edit it.
    press(*term, TerminalKey::down, 2);
    ASSERT_TRUE(term->wait_for([&] { return term->cursor_row() == 5; }));
    ASSERT_TRUE(term->send(" "));
    ASSERT_TRUE(term->wait_for_text("文字入力：会議室1"));
    press(*term, TerminalKey::backspace);
    ASSERT_TRUE(term->send("2"));
    ASSERT_TRUE(term->wait_for_text("文字入力：会議室2"));
    // Onto the settings row: character type up, layer down, then Space
    // leaves the row withdrawing the settings.
    step_char_type_and_layer(*term);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(term->send(" "));
    ASSERT_TRUE(term->wait_for([&] { return term->row_text(2).find("cn:4  ly:e") != std::string::npos; }))
        << term->screen_text();
    ASSERT_TRUE(term->wait_for([&] { return term->cursor_row() == 3 && term->cursor_column() == 11; }));
    EXPECT_EQ(term->row_text(3), "文字入力：会議室2");  // the Space was not typed
    press(*term, TerminalKey::enter);

    ASSERT_TRUE(exits_with(*term, 0));
    // This run places the text with the settings of the run...
    EXPECT_EQ(records(), "lye\r\ncn4\r\n" + text_record("3.500000e+02", "会議室2") + RESTORE_BLOCK);
    // ...but the history keeps the old settings line, with the new text first.
    EXPECT_EQ(history(), dos_lines({DEFAULT_LINE, "会議室2", "窓", "会議室1", "床"}));
    EXPECT_EQ(files_here(), (std::vector<std::string>{"history.txt", "jwc_temp.txt"}));

    // The next run starts with the values saved before.
    write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
    auto next = start_ready();
    EXPECT_NE(next->row_text(2).find("cn:3  ly:f"), std::string::npos) << next->screen_text();
    ASSERT_TRUE(next->send("\x1b"));
    ASSERT_TRUE(exits_with(*next, 0));
}

TEST_F(WholeRun, EscAsTheFirstKey) {
    auto term = start_ready();
    ASSERT_TRUE(term->send("\x1b"));
    ASSERT_TRUE(exits_with(*term, 0));
    EXPECT_TRUE(user_modes(term->terminal_modes()));
    EXPECT_FALSE(term->alternate_screen());
    EXPECT_EQ(records(), RESTORE_BLOCK);
    EXPECT_EQ(history(), dos_lines(old_history));
    EXPECT_EQ(files_here(), (std::vector<std::string>{"history.txt", "jwc_temp.txt"}));
}

// The keypad's Enter sends LF where the keypad is numeric (under tmux); LF is
// Enter, and ends the run as Enter does.
TEST_F(WholeRun, KeypadEnterSendingLfEndsTheRunAsEnterDoes) {
    auto term = start_ready();
    ASSERT_TRUE(term->send("倉庫"));
    ASSERT_TRUE(term->wait_for_text("文字入力：倉庫"));
    ASSERT_TRUE(term->send("\n"));
    ASSERT_TRUE(exits_with(*term, 0));
    EXPECT_TRUE(user_modes(term->terminal_modes()));
    EXPECT_EQ(records(), "lyf\r\ncn3\r\n" + text_record("3.000000e+02", "倉庫") + RESTORE_BLOCK);
    EXPECT_EQ(history(), dos_lines({DEFAULT_LINE, "倉庫", "窓", "会議室1", "床"}));
    EXPECT_EQ(files_here(), (std::vector<std::string>{"history.txt", "jwc_temp.txt"}));
}

TEST_F(WholeRun, TwentyFiveHistoryLinesPagedForwardAndBack) {
    std::vector<std::string> lines = {DEFAULT_LINE};
    for (int i = 1; i <= 25; ++i) lines.push_back("行" + std::to_string(i));
    write_file(dir.path() / "history.txt", dos_lines(lines));
    auto term = start_ready();
    EXPECT_EQ(term->text(11, 4, 3), "行1");
    EXPECT_EQ(term->text(11, 23, 4), "行20");

    press(*term, TerminalKey::down);
    ASSERT_TRUE(term->wait_for([&] { return term->cursor_row() == 4; }));
    press(*term, TerminalKey::right);
    ASSERT_TRUE(term->wait_for_text(" 2/30")) << term->screen_text();
    EXPECT_EQ(term->text(11, 4, 4), "行21");
    EXPECT_EQ(term->text(11, 8, 4), "行25");
    EXPECT_EQ(term->row_text(9), "");
    press(*term, TerminalKey::right);  // the last page that holds lines: no further
    press(*term, TerminalKey::left);
    ASSERT_TRUE(term->wait_for_text(" 1/30")) << term->screen_text();
    EXPECT_EQ(term->text(11, 4, 3), "行1");
    EXPECT_EQ(term->text(11, 23, 4), "行20");

    ASSERT_TRUE(term->send("\x1b"));
    ASSERT_TRUE(exits_with(*term, 0));
    EXPECT_EQ(history(), dos_lines(lines));
}

TEST_F(WholeRun, HistoryOnlyInTheDataDirectory) {
    fs::remove(dir.path() / "history.txt");
    write_file(data_dir() / "history.txt", dos_lines({DEFAULT_LINE, "扉"}));
    auto term = start_ready();
    EXPECT_EQ(term->text(11, 4, 2), "扉");
    ASSERT_TRUE(term->send("窓"));
    ASSERT_TRUE(term->wait_for_text("文字入力：窓"));
    press(*term, TerminalKey::enter);

    ASSERT_TRUE(exits_with(*term, 0));
    EXPECT_EQ(read_file(data_dir() / "history.txt"), dos_lines({DEFAULT_LINE, "窓", "扉"}));
    EXPECT_FALSE(fs::exists(data_dir() / "history.$$$"));
    EXPECT_EQ(files_here(), std::vector<std::string>{"jwc_temp.txt"});
    EXPECT_EQ(records(), "lyf\r\ncn3\r\n" + text_record("3.000000e+02", "窓") + RESTORE_BLOCK);
}

TEST_F(WholeRun, HistoryNowhere) {
    fs::remove(dir.path() / "history.txt");
    auto term = start();
    ASSERT_TRUE(term->wait_for_text("Press any key to continue . . .")) << term->screen_text();
    // On the user's own screen, the terminal already back in its modes.
    EXPECT_FALSE(term->alternate_screen());
    EXPECT_TRUE(term->contains("Cannot open file: history.txt")) << term->screen_text();
    EXPECT_TRUE(term->cursor_visible());
    EXPECT_EQ(term->mouse_mode(), MouseMode::none);
    // The pause waits for a key.
    term->pump(milliseconds(200));
    EXPECT_FALSE(term->exit_status().has_value());
    ASSERT_TRUE(term->send("x"));

    ASSERT_TRUE(exits_with(*term, 1));
    EXPECT_TRUE(user_modes(term->terminal_modes()));
    // The message and the prompt come after the program left its screen, the
    // line end turned into CR LF by the terminal's own output processing.
    const std::string& transcript = term->transcript();
    const std::size_t left = transcript.rfind("\x1b[?1049l");
    ASSERT_NE(left, std::string::npos);
    // The first line as it always was, then where the program looked and
    // what gets the user a history file.
    EXPECT_EQ(transcript.substr(left + 8),
              "Cannot open file: history.txt \r\n"
              "KOBIRAN looked in this directory and in c:\\jwc\\kbrdat\\ (" +
                  dir.file("wine") +
                  "/dosdevices/c:/jwc/kbrdat/).\r\n"
                  "Run kobiran-setup to put a data directory there, or kobiran-setup . to give "
                  "this directory its own.\r\n"
                  "Press any key to continue . . .\r\n");
    EXPECT_EQ(files_here(), std::vector<std::string>{"jwc_temp.txt"});
    EXPECT_EQ(records(), CAD_FILE);
    EXPECT_FALSE(fs::exists(dir.path() / "wine"));
}

}  // namespace
}  // namespace kobiran::e2e
