// Two runs of the real program that share one history file: two terminals on
// one drawing's directory, or two drawings whose directories have no history
// file of their own and share the data directory. Each run's end reads the
// file again under a lock and puts its text on top of what the other left,
// so both texts are kept once each, the text of the run that ended last on
// top, whichever ends first, and nothing is doubled or torn. A run that
// ends while another run holds the lock says so on its screen and waits; a
// cancel ends the wait as it ends the run, the typed text kept in a file
// beside the history. An edit of the history file in the
// user's own editor goes back under the same lock, and only over the file it
// was made from: another run's text saved meanwhile is never lost to it.
#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e_fixture.h"
#include "held_lock.h"

namespace kobiran::e2e {
namespace {

const std::vector<std::string> OLD_TEXTS = {"窓", "床"};
const char* const WAITING = "history.txt in use by another KOBIRAN: waiting (Ctrl+C cancels)";

std::string answer_for(const std::string& utf8) {
    return "lyf\r\ncn3\r\n" + text_record("3.000000e+02", utf8) + RESTORE_BLOCK;
}

class TwoRuns : public KobiranRun {
  protected:
    /// Starts the program in `directory` and waits for its first screen.
    std::unique_ptr<TerminalSession> start_in(const fs::path& directory) const {
        TerminalOptions options;
        options.program = KOBIRAN_BINARY;
        options.working_directory = directory.string();
        options.environment.emplace_back("WINEPREFIX", dir.file("wine"));
        auto term = std::make_unique<TerminalSession>(options);
        EXPECT_TRUE(term->wait_for([&] { return first_screen_drawn(*term); })) << term->screen_text();
        return term;
    }
    static void type(TerminalSession& term, const std::string& utf8) {
        ASSERT_TRUE(term.send(utf8));
        ASSERT_TRUE(term.wait_for_text("文字入力：" + utf8)) << term.screen_text();
    }
    static void end_with_enter(TerminalSession& term) {
        ASSERT_TRUE(term.send("\r"));
        ASSERT_TRUE(exits_with(term, 0));
    }
    /// The history's lock, when a test holds it as another run holds it
    /// while it saves the file.
    std::optional<HeldLock> lock;
    /// Holds the lock of the history file at `history`.
    void hold_the_lock(const fs::path& history) {
        lock.emplace(history);
        ASSERT_TRUE(lock->held());
    }
    /// 窓 in the history, its lock held (hold_the_lock), and a run started on
    /// the CAD's file, 扉 typed and Enter pressed, up to the run's notice that
    /// it waits for the lock.
    void end_against_the_held_lock(std::unique_ptr<TerminalSession>& term) {
        const fs::path history = dir.path() / "history.txt";
        write_file(history, dos_lines({DEFAULT_LINE, "窓"}));
        hold_the_lock(history);
        if (::testing::Test::HasFatalFailure()) return;
        write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
        term = start_in(dir.path());
        type(*term, "扉");
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(term->send("\r"));
        ASSERT_TRUE(term->wait_for_text(WAITING)) << term->screen_text();
    }
};

struct OrderCase {
    const char* name;
    bool first_ends_first;
};

TEST_F(TwoRuns, InOneDirectoryBothTextsAreKeptInTheOrderTheRunsEnded) {
    const OrderCase cases[] = {{"the first ends first", true}, {"the second ends first", false}};
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path history = dir.path() / "history.txt";
        std::vector<std::string> old = {DEFAULT_LINE};
        old.insert(old.end(), OLD_TEXTS.begin(), OLD_TEXTS.end());
        write_file(history, dos_lines(old));
        write_file(dir.path() / "jwc_temp.txt", CAD_FILE);

        auto first = start_in(dir.path());
        auto second = start_in(dir.path());
        // A long text in the first (torn lines were the old fault), a short
        // one in the second.
        const std::string long_text = "会議室と応接室と書庫と倉庫と更衣室と湯沸室と便所";
        type(*first, long_text);
        type(*second, "扉");
        if (HasFatalFailure()) return;
        TerminalSession& early = c.first_ends_first ? *first : *second;
        TerminalSession& late = c.first_ends_first ? *second : *first;
        end_with_enter(early);
        end_with_enter(late);
        if (HasFatalFailure()) return;

        const std::string top = c.first_ends_first ? "扉" : long_text;
        const std::string below = c.first_ends_first ? long_text : "扉";
        EXPECT_EQ(read_file(history), dos_lines({DEFAULT_LINE, top, below, "窓", "床"}));
        // One interchange file for both: the run that ended last answered
        // the other's answer, with its own text.
        EXPECT_NE(read_file(dir.path() / "jwc_temp.txt").find(utf8_to_cp932(top)), std::string::npos);
        EXPECT_EQ(files_here(), (std::vector<std::string>{"history.txt", "jwc_temp.txt"}));
    }
}

TEST_F(TwoRuns, TwoDrawingsSharingTheDataDirectoryKeepBothTexts) {
    const OrderCase cases[] = {{"drawing A ends first", true}, {"drawing B ends first", false}};
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dir.path() / "history.txt");
        const fs::path history = data_dir() / "history.txt";
        std::vector<std::string> old = {DEFAULT_LINE};
        old.insert(old.end(), OLD_TEXTS.begin(), OLD_TEXTS.end());
        write_file(history, dos_lines(old));
        const fs::path a = dir.path() / "drawing A";
        const fs::path b = dir.path() / "drawing B";
        write_file(a / "jwc_temp.txt", CAD_FILE);
        write_file(b / "jwc_temp.txt", CAD_FILE);

        auto run_a = start_in(a);
        auto run_b = start_in(b);
        type(*run_a, "階段");
        type(*run_b, "廊下");
        if (HasFatalFailure()) return;
        end_with_enter(c.first_ends_first ? *run_a : *run_b);
        end_with_enter(c.first_ends_first ? *run_b : *run_a);
        if (HasFatalFailure()) return;

        const std::string top = c.first_ends_first ? "廊下" : "階段";
        const std::string below = c.first_ends_first ? "階段" : "廊下";
        EXPECT_EQ(read_file(history), dos_lines({DEFAULT_LINE, top, below, "窓", "床"}));
        EXPECT_EQ(read_file(a / "jwc_temp.txt"), answer_for("階段"));
        EXPECT_EQ(read_file(b / "jwc_temp.txt"), answer_for("廊下"));
        std::size_t in_data_dir = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(data_dir())) ++in_data_dir;
        EXPECT_EQ(in_data_dir, 1u) << "nothing but history.txt left in the data directory";
    }
}

TEST_F(TwoRuns, EndingAtOnceKeepsEachTextOnce) {
    const fs::path history = dir.path() / "history.txt";
    write_file(history, dos_lines({DEFAULT_LINE, "窓", "床"}));
    write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
    const std::vector<std::string> texts = {"一", "二", "三", "四"};
    end_runs_at_once(texts);
    if (HasFatalFailure()) return;
    // Every text once, above the old ones, in some order; nothing else.
    expect_each_text_once(read_file(history), texts, {"窓", "床"});
    // The answer is whole: the one of some run, ending in the restore block.
    const std::string answer = read_file(dir.path() / "jwc_temp.txt");
    EXPECT_TRUE(answer.starts_with("lyf\r\ncn3\r\nch ") && answer.ends_with("lt1\r\nlc2\r\n")) << answer;
    EXPECT_EQ(files_here(), (std::vector<std::string>{"history.txt", "jwc_temp.txt"}));
}

TEST_F(TwoRuns, ARunWaitsForTheLockAndSaysSo) {
    const fs::path history = dir.path() / "history.txt";
    std::unique_ptr<TerminalSession> term;
    end_against_the_held_lock(term);
    if (HasFatalFailure()) return;
    // Still waiting, still its screen; keys typed meanwhile do nothing.
    ASSERT_TRUE(term->send("xyz"));
    EXPECT_FALSE(term->exit_status().has_value());
    EXPECT_EQ(read_file(history), dos_lines({DEFAULT_LINE, "窓"}));
    lock->release();

    ASSERT_TRUE(exits_with(*term, 0));
    EXPECT_EQ(read_file(history), dos_lines({DEFAULT_LINE, "扉", "窓"}));
    EXPECT_EQ(read_file(dir.path() / "jwc_temp.txt"), answer_for("扉"));
}

struct CancelCase {
    const char* name;
    std::function<void(TerminalSession&)> cancel;
    int signal;
};

TEST_F(TwoRuns, ACancelEndsTheWaitForTheLock) {
    const CancelCase cases[] = {
        {"Ctrl+C", [](TerminalSession& t) { ASSERT_TRUE(t.send("\x03")); }, SIGINT},
        {"SIGTERM", [](TerminalSession& t) { t.send_signal(SIGTERM); }, SIGTERM},
        {"SIGHUP", [](TerminalSession& t) { t.send_signal(SIGHUP); }, SIGHUP},
    };
    const fs::path history = dir.path() / "history.txt";
    for (const CancelCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TerminalSession> term;
        end_against_the_held_lock(term);
        if (HasFatalFailure()) return;
        c.cancel(*term);
        ASSERT_TRUE(ends_by_signal(*term, c.signal));
        EXPECT_TRUE(user_modes(term->terminal_modes()));
        // Cancelled: the history as it was, the CAD told to place nothing,
        // and the typed text kept in a file of its own beside the history,
        // which the message names.
        EXPECT_EQ(read_file(history), dos_lines({DEFAULT_LINE, "窓"}));
        EXPECT_EQ(read_file(dir.path() / "jwc_temp.txt"), RESTORE_BLOCK);
        lock->release();
        const std::vector<std::string> names = files_here();
        ASSERT_EQ(names.size(), 3u);
        EXPECT_EQ(names[0], "history.txt");
        const std::string& kept = names[1];
        EXPECT_TRUE(kept.starts_with("history.txt.unsaved-")) << kept;
        EXPECT_EQ(read_file(dir.path() / kept), dos_lines({"扉"}));
        EXPECT_NE(after_screen(*term).find("history.txt was not saved: the text is kept in " + kept),
                  std::string::npos)
            << after_screen(*term);
        EXPECT_EQ(names[2], "jwc_temp.txt");
        fs::remove(dir.path() / kept);
    }
}

/// A run whose history file is edited in the user's own editor, on its UTF-8
/// copy: the stand-in editor writes the edit into the copy and, when asked,
/// lets "another run" end meanwhile by putting OTHER_RUN's file in place of
/// the history file as a run's rewrite does (a new file renamed over it).
class HistoryEdit : public TwoRuns {
  protected:
    const fs::path history = dir.path() / "history.txt";
    const fs::path copy = dir.path() / "history.txt.utf8.txt";
    const std::string edit = DEFAULT_LINE + "\n窓\n天井\n";
    const std::string other_run = dos_lines({DEFAULT_LINE, "扉", "窓", "床"});

    void SetUp() override {
        write_file(history, dos_lines({DEFAULT_LINE, "窓", "床"}));
        write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
        const fs::path editor = dir.path() / "standin";
        write_file(editor,
                   "#!/bin/sh\n"
                   "printf '%s\\n' '" + DEFAULT_LINE + "' 窓 天井 > \"$1\"\n"
                   "if [ -n \"$OTHER_RUN\" ]; then\n"
                   "  cp \"$OTHER_RUN\" history.new && mv history.new history.txt\n"
                   "fi\n");
        ::chmod(editor.c_str(), 0755);
        environment.emplace_back("VISUAL", editor.string());
        environment.emplace_back("PATH", "/usr/bin:/bin");  // EDIT.COM, the registered editor, is not there
        unset_environment = {"EDITOR"};
    }
    /// The history file edited: Down into the list, to its last row, and
    /// the fifty-first Down there.
    static void edit_history(TerminalSession& term) {
        for (int i = 0; i < 1 + 19 + 51; ++i) ASSERT_TRUE(term.press(TerminalKey::down));
    }
    /// The history's lock held (hold_the_lock), a run started and the history
    /// edited, up to the run's notice that it waits for the lock.
    void edit_against_the_held_lock(std::unique_ptr<TerminalSession>& term) {
        hold_the_lock(history);
        if (::testing::Test::HasFatalFailure()) return;
        term = start_ready();
        edit_history(*term);
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(term->wait_for_text(WAITING)) << term->screen_text();
    }
};

TEST_F(HistoryEdit, AnotherRunsTextSavedWhileTheEditorRanIsKeptAndSoIsTheEdit) {
    write_file(dir.path() / "other.txt", other_run);
    environment.emplace_back("OTHER_RUN", (dir.path() / "other.txt").string());
    auto term = start_ready();
    edit_history(*term);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(term->wait_for_text("Edit kept in history.txt.utf8.txt: history.txt changed meanwhile"))
        << term->screen_text();
    EXPECT_EQ(read_file(history), other_run);
    EXPECT_EQ(read_file(copy), edit);
    // The list shows the file as the other run left it.
    ASSERT_TRUE(term->wait_for([&] { return term->text(11, 4, 2) == "扉"; })) << term->screen_text();

    // This run's end puts its own settings on top of the other run's texts.
    ASSERT_TRUE(term->press(TerminalKey::escape));
    ASSERT_TRUE(exits_with(*term, 0));
    const std::string after = read_file(history);
    EXPECT_TRUE(after.starts_with("#history ") && after.ends_with(dos_lines({"扉", "窓", "床"})))
        << after;
    EXPECT_EQ(read_file(copy), edit);
}

TEST_F(HistoryEdit, TheEditWaitsForTheLockOfARunEndingAndThenReplacesTheFile) {
    std::unique_ptr<TerminalSession> term;
    edit_against_the_held_lock(term);
    if (HasFatalFailure()) return;
    EXPECT_EQ(read_file(history), dos_lines({DEFAULT_LINE, "窓", "床"}));
    EXPECT_EQ(read_file(copy), edit);
    // Keys typed while it waits are read and thrown away: ESC would end the run.
    ASSERT_TRUE(term->send("\x1b"));
    ASSERT_TRUE(term->wait_input_read());
    lock->release();

    // The plain round trip: the edit in Shift-JIS with CR LF, the copy gone.
    ASSERT_TRUE(term->wait_for([&] { return term->text(11, 5, 4) == "天井"; })) << term->screen_text();
    EXPECT_FALSE(term->contains(WAITING));
    EXPECT_EQ(read_file(history), dos_lines({DEFAULT_LINE, "窓", "天井"}));
    EXPECT_FALSE(fs::exists(copy));
    // The run goes on: what is typed now is typed on the input line.
    ASSERT_TRUE(term->send("a"));
    ASSERT_TRUE(term->wait_for_text("文字入力：a")) << term->screen_text();
    ASSERT_TRUE(term->press(TerminalKey::escape));
    ASSERT_TRUE(exits_with(*term, 0));
}

TEST_F(HistoryEdit, ACancelWhileTheEditWaitsForTheLockKeepsTheFileAndTheEdit) {
    std::unique_ptr<TerminalSession> term;
    edit_against_the_held_lock(term);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(term->send("\x03"));
    ASSERT_TRUE(ends_by_signal(*term, SIGINT));
    EXPECT_TRUE(user_modes(term->terminal_modes()));
    EXPECT_EQ(read_file(history), dos_lines({DEFAULT_LINE, "窓", "床"}));
    EXPECT_EQ(read_file(copy), edit);
}

}  // namespace
}  // namespace kobiran::e2e
