// The Windows build's kobiran.exe under Wine in a pseudo-terminal, beside the
// POSIX build: the same directory, the same keys, and byte for byte the same
// answer for the CAD and the same history file. Wine's console turns the
// terminal's bytes into console input records, so the Windows console
// backend is driven as on Windows; it draws the screen through its own
// buffer, which it does not always show faithfully in a pseudo-terminal, so
// these tests judge by the files and the exit status, and the screens drawn
// under Wine cell for cell against the POSIX build's.
//
// scripts/test.sh gives the program and a ready Wine prefix in
// KOBIRAN_WINDOWS_BINARY and KOBIRAN_WINEPREFIX.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace kobiran::e2e {
namespace {

// Starting Wine (its server, the console) takes seconds on a loaded machine.
constexpr std::chrono::seconds WINE_START_TIMEOUT{180};

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The absolute path of a program on PATH; empty when there is none.
std::string on_path(const std::string& name) {
    std::stringstream path(environment("PATH"));
    for (std::string dir; std::getline(path, dir, ':');) {
        const fs::path candidate = fs::path(dir) / name;
        if (!dir.empty() && fs::exists(candidate)) return candidate.string();
    }
    return "";
}

// The pseudo-terminal's program: the Windows build under Wine, or the
// POSIX build, in `directory`.
TerminalOptions options_for(bool wine, const fs::path& directory) {
    TerminalOptions options;
    options.working_directory = directory.string();
    if (wine) {
        options.program = on_path("wine");
        options.arguments = {environment("KOBIRAN_WINDOWS_BINARY")};
        options.environment.emplace_back("WINEPREFIX", environment("KOBIRAN_WINEPREFIX"));
        options.environment.emplace_back("WINEDEBUG", "-all");
        options.environment.emplace_back("WINEDLLOVERRIDES", "mscoree=d;mshtml=d;winemenubuilder.exe=d");
        options.unset_environment.push_back("DISPLAY");
        options.unset_environment.push_back("WAYLAND_DISPLAY");
    } else {
        options.program = KOBIRAN_BINARY;
        options.environment.emplace_back("WINEPREFIX", (directory / "wine").string());
    }
    return options;
}

// What a terminal shows, cell for cell: each cell's character (a space for
// the right half of a wide one, as for an empty cell) and its colours,
// blink and reverse; and the cursor, shown (where) or hidden.
struct Screen {
    struct Cell {
        std::string text;
        int width = 1;
        TerminalColor foreground, background;
        bool blink = false, reverse = false;
        bool operator==(const Cell&) const = default;
    };
    std::vector<Cell> cells;
    bool cursor_visible = false;
    int cursor_column = 0, cursor_row = 0;  // where it is shown
    std::string text;  // the rows, for messages

    static Screen of(const TerminalSession& term) {
        Screen screen;
        for (int row = 1; row <= term.rows(); ++row) {
            for (int column = 1; column <= term.columns(); ++column) {
                const TerminalAttributes a = term.attributes(column, row);
                const int width = term.cell_width(column, row);
                screen.cells.push_back({width == 0 ? " " : term.text(column, row, width), width,
                                        a.foreground, a.background, a.blink, a.reverse});
            }
        }
        screen.cursor_visible = term.cursor_visible();
        if (screen.cursor_visible) {
            screen.cursor_column = term.cursor_column();
            screen.cursor_row = term.cursor_row();
        }
        screen.text = term.screen_text();
        return screen;
    }
    // The first cell that differs, as "row r, column c", or "".
    std::string first_difference(const Screen& other, int columns) const {
        for (std::size_t i = 0; i < cells.size() && i < other.cells.size(); ++i)
            if (cells[i] != other.cells[i])
                return "row " + std::to_string(i / columns + 1) + ", column " +
                       std::to_string(i % columns + 1) + ": \"" + cells[i].text + "\" against \"" +
                       other.cells[i].text + "\"";
        if (cells.size() != other.cells.size()) return "another size";
        if (cursor_visible != other.cursor_visible)
            return cursor_visible ? "the cursor shown, not hidden" : "the cursor hidden, not shown";
        if (cursor_column != other.cursor_column || cursor_row != other.cursor_row)
            return "the cursor at row " + std::to_string(cursor_row) + ", column " +
                   std::to_string(cursor_column) + ", not row " + std::to_string(other.cursor_row) +
                   ", column " + std::to_string(other.cursor_column);
        return "";
    }
};

// What a run leaves behind.
struct RunFiles {
    std::string records;  // jwc_temp.txt
    std::string history;  // history.txt
};

// The names in a directory, sorted.
std::vector<std::string> names_in(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(directory)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A test of the Windows build under Wine: skipped when no Windows build is
// given, failed when wine is not there.
class WithTheWindowsBuild : public ::testing::Test {
  protected:
    void SetUp() override {
        if (environment("KOBIRAN_WINDOWS_BINARY").empty() || environment("KOBIRAN_WINEPREFIX").empty())
            GTEST_SKIP() << "no Windows build given (scripts/test.sh gives KOBIRAN_WINDOWS_BINARY and "
                            "KOBIRAN_WINEPREFIX)";
        ASSERT_FALSE(on_path("wine").empty()) << "wine is not installed";
    }
};

class WindowsBuild : public WithTheWindowsBuild {
  protected:
    const std::vector<std::string> old_history = {DEFAULT_LINE, "窓", "会議室1"};

    // ASCII and Japanese text; the caret to the start (six characters), Up
    // onto the settings row, six fields right to the character type and one
    // step up; Enter confirms the settings and goes back to the input line,
    // where Enter places the text.
    static std::string keys() {
        std::string k = "abc";
        k += "会議室";
        for (int i = 0; i < 6; ++i) k += terminal_bytes::LEFT;
        k += terminal_bytes::UP;
        for (int i = 0; i < 6; ++i) k += terminal_bytes::RIGHT;
        k += terminal_bytes::UP;
        k += terminal_bytes::ENTER;
        k += terminal_bytes::ENTER;
        return k;
    }

    // The Windows build started under Wine in `directory`, once its first
    // history page stands.
    static std::unique_ptr<TerminalSession> start_wine(const fs::path& directory) {
        auto term = std::make_unique<TerminalSession>(options_for(true, directory));
        EXPECT_TRUE(term->wait_for_text(" 1/30", WINE_START_TIMEOUT)) << term->screen_text();
        return term;
    }
    static ::testing::AssertionResult ends_with(TerminalSession& term, int code) {
        const auto status = term.wait_exit(WINE_START_TIMEOUT);
        if (status && status->exited && status->code == code) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "not the end expected\n" << term.screen_text();
    }

    // One run in a fresh directory; `wine` runs the Windows build. The
    // program is to end with `exit_code`.
    RunFiles run(bool wine, const std::string& keys_typed = keys(), int exit_code = 0) {
        TempDir dir;
        write_file(dir.path() / "history.txt", dos_lines(old_history));
        write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
        TerminalSession term(options_for(wine, dir.path()));
        // The page indicator of the first history page: the console state
        // has been entered (keys typed before it are discarded).
        EXPECT_TRUE(term.wait_for_text(" 1/30", WINE_START_TIMEOUT)) << term.screen_text();
        EXPECT_TRUE(term.send(keys_typed));
        const auto status = term.wait_exit(WINE_START_TIMEOUT);
        if (exit_code >= 0) {
            EXPECT_TRUE(status && status->exited && status->code == exit_code)
                << (wine ? "wine: " : "posix: ") << term.screen_text();
        } else {
            EXPECT_TRUE(status && status->signaled && status->signal == -exit_code)
                << (wine ? "wine: " : "posix: ") << term.screen_text();
        }
        return {read_file(dir.path() / "jwc_temp.txt"), read_file(dir.path() / "history.txt")};
    }
};

TEST_F(WindowsBuild, WritesUnderWineByteForByteWhatThePosixBuildWrites) {
    const RunFiles posix = run(false);
    if (HasFailure()) return;
    // The run did what the keys say: character type 4, the new text first.
    EXPECT_EQ(posix.records,
              "lyf\r\ncn4\r\n" + text_record("3.500000e+02", "abc会議室") + RESTORE_BLOCK);
    EXPECT_EQ(posix.history,
              dos_lines({"#history v200 0 0 0 0 0 4 15 0.80 0 1 1 1 e3 0 0 4 4 4 0 0 0",
                         "abc会議室", "窓", "会議室1"}));
    const RunFiles windows = run(true);
    EXPECT_EQ(windows.records, posix.records);
    EXPECT_EQ(windows.history, posix.history);
}

TEST_F(WindowsBuild, TheFilterFindsByReadingUnderWineAsOnPosix) {
    // Tab, まど: the history's 窓 found by its reading (the reading
    // dictionary in the folder cmigemo beside kobiran.exe); Down onto it and
    // Enter places it.
    std::string k(1, '\t');
    k += "まど";
    k += terminal_bytes::DOWN;
    k += terminal_bytes::ENTER;
    const RunFiles posix = run(false, k);
    if (HasFailure()) return;
    EXPECT_EQ(posix.records, "lyf\r\ncn3\r\n" + text_record("3.000000e+02", "窓") + RESTORE_BLOCK);
    EXPECT_EQ(posix.history, dos_lines({DEFAULT_LINE, "窓", "会議室1"}));
    const RunFiles windows = run(true, k);
    EXPECT_EQ(windows.records, posix.records);
    EXPECT_EQ(windows.history, posix.history);
}

TEST_F(WindowsBuild, KeysTypedWhileTheIdleTimeReadsTheFilesAreTypedInOrderUnderWine) {
    if (environment("KOBIRAN_WINDOWS_BINARY").empty() || environment("KOBIRAN_WINEPREFIX").empty())
        GTEST_SKIP() << "no Windows build given (scripts/test.sh gives KOBIRAN_WINDOWS_BINARY and "
                        "KOBIRAN_WINEPREFIX)";
    ASSERT_FALSE(on_path("wine").empty()) << "wine is not installed";
    TempDir dir;
    write_file(dir.path() / "history.txt", dos_lines(old_history));
    write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
    // 図名 as large as a dictionary gets keeps the idle time's reading busy.
    std::vector<std::string> lines;
    for (int s = 0; s < 20; ++s) {
        lines.push_back("/s" + std::to_string(s));
        for (int i = 0; i < 1199; ++i)
            lines.push_back("平面詳細図 S=1/50 " + std::to_string(s) + "-" + std::to_string(i));
    }
    write_file(dir.path() / "図名.TWD", dos_lines(lines));
    auto term = start_wine(dir.path());
    if (HasFailure()) return;
    // Wine's console leaves the terminal's line mode on its own time.
    ASSERT_TRUE(term->wait_for(
        [&] { return (term->terminal_modes().c_lflag & (ECHO | ICANON)) == 0; }, WINE_START_TIMEOUT))
        << "the terminal still in its line mode";
    // Keys typed through the idle time (from half a second after the first
    // screen), each as soon as the one before has shown: a text, an arrow
    // back into it, a character there; then the caret to the end and the
    // text taken away.
    const auto typing_until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    for (int round = 0; round < 5 || std::chrono::steady_clock::now() < typing_until; ++round) {
        ASSERT_TRUE(term->send("ab"));
        ASSERT_TRUE(term->send(terminal_bytes::LEFT));
        ASSERT_TRUE(term->send("c"));
        ASSERT_TRUE(term->wait_for([&] { return term->row_text(3) == "文字入力：acb"; },
                                   WINE_START_TIMEOUT))
            << "round " << round << "\n" << term->screen_text();
        ASSERT_TRUE(term->send(terminal_bytes::RIGHT));
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(term->send(terminal_bytes::BACKSPACE));
        ASSERT_TRUE(term->wait_for([&] { return term->row_text(3) == "文字入力："; },
                                   WINE_START_TIMEOUT))
            << "round " << round << "\n" << term->screen_text();
    }
    // Then Tab, まど: the history's 窓 by its reading; Down onto it and
    // Enter places it, as on POSIX.
    ASSERT_TRUE(term->send("\t"));
    ASSERT_TRUE(term->send("まど"));
    ASSERT_TRUE(term->wait_for([&] { return term->contains("Filter: 1 hit"); }, WINE_START_TIMEOUT))
        << term->screen_text();
    ASSERT_TRUE(term->send(terminal_bytes::DOWN));
    ASSERT_TRUE(term->send(terminal_bytes::ENTER));
    EXPECT_TRUE(ends_with(*term, 0));
    EXPECT_EQ(read_file(dir.path() / "jwc_temp.txt"),
              "lyf\r\ncn3\r\n" + text_record("3.000000e+02", "窓") + RESTORE_BLOCK);
}

TEST_F(WindowsBuild, CtrlCCancelsUnderWineAsOnPosix) {
    // The POSIX build ends by SIGINT; the Windows build with
    // STATUS_CONTROL_C_EXIT (0xC000013A), whose low byte Wine gives as its
    // exit status.
    const RunFiles posix = run(false, "abc\x03", -SIGINT);
    const RunFiles windows = run(true, "abc\x03", 0x3A);
    EXPECT_EQ(posix.history, dos_lines(old_history));  // untouched
    EXPECT_EQ(posix.records, RESTORE_BLOCK);           // the answer for an empty text
    EXPECT_EQ(windows.records, posix.records);
    EXPECT_EQ(windows.history, posix.history);
}

// Two runs of the Windows build in one directory: the run still going holds
// no file open that the other's end must replace, and each end rewrites the
// history under the lock from what the other left.
TEST_F(WindowsBuild, TwoRunsInOneDirectoryKeepBothTextsUnderWine) {
    for (const bool first_ends_first : {true, false}) {
        SCOPED_TRACE(first_ends_first ? "the first ends first" : "the second ends first");
        TempDir dir;
        write_file(dir.path() / "history.txt", dos_lines(old_history));
        write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
        auto first = start_wine(dir.path());
        auto second = start_wine(dir.path());
        ASSERT_TRUE(first->send("first"));
        ASSERT_TRUE(second->send("second"));
        TerminalSession& early = first_ends_first ? *first : *second;
        TerminalSession& late = first_ends_first ? *second : *first;
        ASSERT_TRUE(early.send(terminal_bytes::ENTER));
        ASSERT_TRUE(ends_with(early, 0));
        ASSERT_TRUE(late.send(terminal_bytes::ENTER));
        ASSERT_TRUE(ends_with(late, 0));
        const char* top = first_ends_first ? "second" : "first";
        const char* below = first_ends_first ? "first" : "second";
        EXPECT_EQ(read_file(dir.path() / "history.txt"),
                  dos_lines({DEFAULT_LINE, top, below, "窓", "会議室1"}));
        EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"history.txt", "jwc_temp.txt"}));
    }
}

// A history file that is a link (of the file system beneath Wine) stays a
// link under the Windows build: the file it leads to gets the new text.
TEST_F(WindowsBuild, ALinkedHistoryStaysALinkUnderWine) {
    TempDir dir;
    write_file(dir.path() / "shared" / "hist.txt", dos_lines(old_history));
    fs::create_symlink(dir.path() / "shared" / "hist.txt", dir.path() / "history.txt");
    write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
    auto term = start_wine(dir.path());
    ASSERT_TRUE(term->send("abc"));
    ASSERT_TRUE(term->send(terminal_bytes::ENTER));
    ASSERT_TRUE(ends_with(*term, 0));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.path() / "history.txt")));
    EXPECT_EQ(read_file(dir.path() / "shared" / "hist.txt"),
              dos_lines({DEFAULT_LINE, "abc", "窓", "会議室1"}));
    std::size_t in_shared = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path() / "shared")) ++in_shared;
    EXPECT_EQ(in_shared, 1u);
}

// A history file with a second name (a hard link) under Wine: written in
// place, so both names hold the new texts, and no copy or temporary file
// stays.
TEST_F(WindowsBuild, AHardLinkedHistoryKeepsItsSecondNameUnderWine) {
    TempDir dir;
    write_file(dir.path() / "history.txt", dos_lines(old_history));
    fs::create_directories(dir.path() / "other");
    fs::create_hard_link(dir.path() / "history.txt", dir.path() / "other" / "history.txt");
    write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
    auto term = start_wine(dir.path());
    ASSERT_TRUE(term->send("abc"));
    ASSERT_TRUE(term->send(terminal_bytes::ENTER));
    ASSERT_TRUE(ends_with(*term, 0));
    const std::string saved = dos_lines({DEFAULT_LINE, "abc", "窓", "会議室1"});
    EXPECT_EQ(read_file(dir.path() / "history.txt"), saved);
    EXPECT_EQ(read_file(dir.path() / "other" / "history.txt"), saved);
    EXPECT_EQ(fs::hard_link_count(dir.path() / "history.txt"), 2u);
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"history.txt", "jwc_temp.txt", "other"}));
}

// A read-only history file under Wine (its read-only attribute) is not
// replaced; the CAD still gets its answer.
TEST_F(WindowsBuild, AReadOnlyHistoryIsNotReplacedUnderWine) {
    TempDir dir;
    write_file(dir.path() / "history.txt", dos_lines(old_history));
    write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
    fs::permissions(dir.path() / "history.txt",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    auto term = start_wine(dir.path());
    ASSERT_TRUE(term->send("abc"));
    ASSERT_TRUE(term->send(terminal_bytes::ENTER));
    // Status 1: the text is not kept (the message itself is Wine's console's
    // to show, which it does not do faithfully in a pseudo-terminal).
    ASSERT_TRUE(ends_with(*term, 1));
    EXPECT_EQ(read_file(dir.path() / "history.txt"), dos_lines(old_history));
    EXPECT_EQ(read_file(dir.path() / "jwc_temp.txt"),
              "lyf\r\ncn3\r\n" + text_record("3.000000e+02", "abc") + RESTORE_BLOCK);
}

// What stands at history.txt.lock under Wine: a read-only lock file left
// behind still locks (and is left as it was), a directory there keeps the
// lock from being had, so the history is not written (status 1) and the
// typed text is kept in a file of its own beside it; the CAD still gets its
// answer.
TEST_F(WindowsBuild, NothingAtTheLockNameMakesTheWindowsBuildWriteWithoutTheLock) {
    for (const bool directory : {false, true}) {
        SCOPED_TRACE(directory ? "a directory" : "a read-only lock file");
        TempDir dir;
        write_file(dir.path() / "history.txt", dos_lines(old_history));
        write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
        const fs::path lock = dir.path() / "history.txt.lock";
        if (directory) {
            fs::create_directory(lock);
        } else {
            write_file(lock, "");
            fs::permissions(lock, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        }
        auto term = start_wine(dir.path());
        ASSERT_TRUE(term->send("abc"));
        ASSERT_TRUE(term->send(terminal_bytes::ENTER));
        ASSERT_TRUE(ends_with(*term, directory ? 1 : 0));
        EXPECT_EQ(read_file(dir.path() / "jwc_temp.txt"),
                  "lyf\r\ncn3\r\n" + text_record("3.000000e+02", "abc") + RESTORE_BLOCK);
        const std::vector<std::string> names = names_in(dir.path());
        if (directory) {
            EXPECT_EQ(read_file(dir.path() / "history.txt"), dos_lines(old_history));
            EXPECT_TRUE(fs::is_directory(lock));
            ASSERT_EQ(names.size(), 4u);
            EXPECT_TRUE(names[2].starts_with("history.txt.unsaved-")) << names[2];
            EXPECT_EQ(read_file(dir.path() / names[2]), "abc\r\n");
        } else {
            EXPECT_EQ(read_file(dir.path() / "history.txt"),
                      dos_lines({DEFAULT_LINE, "abc", "窓", "会議室1"}));
            EXPECT_EQ(names, (std::vector<std::string>{"history.txt", "history.txt.lock", "jwc_temp.txt"}));
            EXPECT_EQ(fs::status(lock).permissions() & fs::perms::owner_write, fs::perms::none);
        }
    }
}

// A history without a settings line (here an empty one) gets the settings
// line and the text under Wine as on POSIX.
TEST_F(WindowsBuild, AnEmptyHistoryGetsTheSettingsLineAndTheTextUnderWine) {
    TempDir dir;
    write_file(dir.path() / "history.txt", "");
    write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
    auto term = start_wine(dir.path());
    ASSERT_TRUE(term->send("abc"));
    ASSERT_TRUE(term->send(terminal_bytes::ENTER));
    ASSERT_TRUE(ends_with(*term, 0));
    EXPECT_EQ(read_file(dir.path() / "history.txt"),
              dos_lines({"#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 0 0 0 0 0 0", "abc"}));
}

}  // namespace
}  // namespace kobiran::e2e

namespace kobiran::e2e {
namespace {

// One step of a run whose screens are compared: keys, and what shows once
// they have been taken.
struct ScreenStep {
    const char* name;
    std::string keys;
    std::function<bool(const TerminalSession&)> shown;
};

// The history, the request and a dictionary of two sections in a fresh
// directory.
void write_files(const fs::path& directory) {
    write_file(directory / "history.txt", dos_lines({DEFAULT_LINE, "窓", "会議室1"}));
    write_file(directory / "jwc_temp.txt", CAD_FILE);
    write_file(directory / "室名.TWD",
               dos_lines({"/和室", "六畳", "八畳", "/事務室", "応接室", "会議室", "役員室"}));
}

std::string times(std::string_view key, int n) {
    std::string keys;
    for (int i = 0; i < n; ++i) keys += key;
    return keys;
}

const std::vector<ScreenStep>& screen_steps() {
    static const std::vector<ScreenStep> steps = {
        {"the first screen", "",
         [](const TerminalSession& t) { return t.contains(" 1/30"); }},
        // Up onto the settings row, six fields right to the character type,
        // one step up: 3 becomes 4.
        {"the settings row stepped",
         std::string(terminal_bytes::UP) + times(terminal_bytes::RIGHT, 6) +
             std::string(terminal_bytes::UP),
         [](const TerminalSession& t) { return t.contains("文字種:4"); }},
        // Enter keeps the settings and goes back to the input line; Left to
        // the index, Down to 室名 (its tenth entry), Right opens it.
        {"a dictionary page",
         std::string(terminal_bytes::ENTER) + std::string(terminal_bytes::LEFT) +
             times(terminal_bytes::DOWN, 10) + std::string(terminal_bytes::RIGHT),
         [](const TerminalSession& t) {
             return t.text(11, 4, 7) == "/事務室" && background(t, 6, 5) == RED;
         }},
        {"the key guide", "\x1bOP", [](const TerminalSession& t) { return t.contains("KOBIRAN KEYS"); }},
    };
    return steps;
}

// The screens of the POSIX build and of the Windows build under Wine after
// the same keys in the same files are the same, cell for cell: every
// character at its column, whatever width the console beneath gives the
// ambiguous-width ◆ ▲ ° ・, every colour, the cursor shown where it is and
// hidden where it is not.
class WindowsBuildScreens : public WithTheWindowsBuild {};

TEST_F(WindowsBuildScreens, AreThePosixBuildsCellForCell) {
    std::vector<Screen> posix_screens;
    {
        TempDir dir;
        write_files(dir.path());
        TerminalSession posix(options_for(false, dir.path()));
        for (const ScreenStep& step : screen_steps()) {
            ASSERT_TRUE(posix.send(step.keys));
            ASSERT_TRUE(posix.wait_for([&] { return step.shown(posix); }))
                << step.name << "\n" << posix.screen_text();
            posix_screens.push_back(Screen::of(posix));
        }
    }
    TempDir dir;
    write_files(dir.path());
    TerminalSession wine(options_for(true, dir.path()));
    for (std::size_t i = 0; i < screen_steps().size(); ++i) {
        const ScreenStep& step = screen_steps()[i];
        // Wine's console takes the terminal out of its line mode on its own
        // time, which may come just after the first screen: keys typed
        // before that would be echoed by the terminal, so they wait for it.
        ASSERT_TRUE(wine.wait_for(
            [&] { return (wine.terminal_modes().c_lflag & (ECHO | ICANON)) == 0; }, WINE_START_TIMEOUT))
            << "the terminal still in its line mode";
        ASSERT_TRUE(wine.send(step.keys));
        ASSERT_TRUE(wine.wait_for([&] { return step.shown(wine); }, WINE_START_TIMEOUT))
            << step.name << "\n" << wine.screen_text();
        // The console draws a frame in pieces: the screen is judged once it
        // has become the POSIX build's, or when the wait is over.
        const bool same = wine.wait_for(
            [&] { return Screen::of(wine).first_difference(posix_screens[i], wine.columns()).empty(); },
            std::chrono::seconds(10));
        EXPECT_TRUE(same) << step.name << ": first difference at "
                          << Screen::of(wine).first_difference(posix_screens[i], wine.columns())
                          << "\nunder Wine:\n" << wine.screen_text() << "\nPOSIX:\n"
                          << posix_screens[i].text;
        if (!same) return;
    }
}

}  // namespace
}  // namespace kobiran::e2e
