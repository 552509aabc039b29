// Cancelling a run from the terminal: Ctrl+C, a request to end, the window
// closed. The history file stays byte for byte as it was, no temporary file
// is left, the CAD finds a complete answer that places nothing (its
// attributes given back), and the program ends by the signal.
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace kobiran::e2e {
namespace {

class Cancel : public KobiranRun {
protected:
    const std::string old_history = dos_lines({DEFAULT_LINE, "窓", "会議室1", "床"});

    void SetUp() override {
        write_file(dir.path() / "history.txt", old_history);
        write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
    }
};

struct CancelCase {
    const char* name;
    std::function<void(TerminalSession&)> cancel;
    int signal;
    bool terminal_stays;  // the terminal can still be looked at afterwards
};

TEST_F(Cancel, LeavesTheHistoryAndGivesTheCadTheAnswerForAnEmptyText) {
    const CancelCase cases[] = {
        {"Ctrl+C typed", [](TerminalSession& t) { ASSERT_TRUE(t.send("\x03")); }, SIGINT, true},
        {"SIGINT", [](TerminalSession& t) { t.send_signal(SIGINT); }, SIGINT, true},
        {"SIGTERM", [](TerminalSession& t) { t.send_signal(SIGTERM); }, SIGTERM, true},
        {"SIGHUP", [](TerminalSession& t) { t.send_signal(SIGHUP); }, SIGHUP, true},
        {"the window closed", [](TerminalSession& t) { t.hang_up(); }, SIGHUP, false},
    };
    for (const CancelCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        auto term = start_ready();
        ASSERT_TRUE(term->send("会議室2"));
        ASSERT_TRUE(term->wait_for_text("文字入力：会議室2"));
        c.cancel(*term);

        const auto status = term->wait_exit();
        ASSERT_TRUE(status.has_value());
        EXPECT_TRUE(status->signaled) << "exit status " << status->code;
        EXPECT_EQ(status->signal, c.signal);
        EXPECT_EQ(read_file(dir.path() / "history.txt"), old_history);
        EXPECT_EQ(read_file(dir.path() / "jwc_temp.txt"), RESTORE_BLOCK);
        EXPECT_EQ(files_here(), (std::vector<std::string>{"history.txt", "jwc_temp.txt"}));
        if (!c.terminal_stays) continue;
        EXPECT_FALSE(term->alternate_screen());
        EXPECT_TRUE(term->cursor_visible());
        EXPECT_EQ(term->mouse_mode(), MouseMode::none);
        EXPECT_TRUE(user_modes(term->terminal_modes()));
    }
}

TEST_F(Cancel, InTheDataDirectoryLeavesNoTemporaryFileThere) {
    fs::remove(dir.path() / "history.txt");
    write_file(data_dir() / "history.txt", old_history);
    EXPECT_TRUE(typed_and_cancelled("扉"));
    EXPECT_EQ(read_file(data_dir() / "history.txt"), old_history);
    EXPECT_FALSE(fs::exists(data_dir() / "history.$$$"));
    EXPECT_EQ(read_file(dir.path() / "jwc_temp.txt"), RESTORE_BLOCK);
}

}  // namespace
}  // namespace kobiran::e2e
