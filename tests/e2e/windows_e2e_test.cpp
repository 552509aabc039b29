// The Windows build's kobiran.exe under Wine in a pseudo-terminal, beside the
// POSIX build: the same directory, the same keys, and byte for byte the same
// answer for the CAD and the same history file. Wine's console turns the
// terminal's bytes into console input records, so the Windows console
// backend is driven as on Windows; it draws the screen through its own
// buffer, which it does not always show faithfully in a pseudo-terminal, so
// this test waits on the screen only for the first frame and judges by the
// files and the exit status.
//
// scripts/test.sh gives the program and a ready Wine prefix in
// KOBIRAN_WINDOWS_BINARY and KOBIRAN_WINEPREFIX.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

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

// What a run leaves behind.
struct RunFiles {
    std::string records;  // jwc_temp.txt
    std::string history;  // history.txt
};

class WindowsBuild : public ::testing::Test {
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

    // One run in a fresh directory; `wine` runs the Windows build. The
    // program is to end with `exit_code`.
    RunFiles run(bool wine, const std::string& keys_typed = keys(), int exit_code = 0) {
        TempDir dir;
        write_file(dir.path() / "history.txt", dos_lines(old_history));
        write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
        TerminalOptions options;
        options.working_directory = dir.path().string();
        if (wine) {
            options.program = on_path("wine");
            options.arguments = {environment("KOBIRAN_WINDOWS_BINARY")};
            options.environment.emplace_back("WINEPREFIX", environment("KOBIRAN_WINEPREFIX"));
            options.environment.emplace_back("WINEDEBUG", "-all");
            options.environment.emplace_back("WINEDLLOVERRIDES",
                                             "mscoree=d;mshtml=d;winemenubuilder.exe=d");
            options.unset_environment.push_back("DISPLAY");
            options.unset_environment.push_back("WAYLAND_DISPLAY");
        } else {
            options.program = KOBIRAN_BINARY;
            options.environment.emplace_back("WINEPREFIX", dir.file("wine"));
        }
        TerminalSession term(options);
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
    if (environment("KOBIRAN_WINDOWS_BINARY").empty() || environment("KOBIRAN_WINEPREFIX").empty())
        GTEST_SKIP() << "no Windows build given (scripts/test.sh gives KOBIRAN_WINDOWS_BINARY and "
                        "KOBIRAN_WINEPREFIX)";
    ASSERT_FALSE(on_path("wine").empty()) << "wine is not installed";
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

TEST_F(WindowsBuild, CtrlCCancelsUnderWineAsOnPosix) {
    if (environment("KOBIRAN_WINDOWS_BINARY").empty() || environment("KOBIRAN_WINEPREFIX").empty())
        GTEST_SKIP() << "no Windows build given (scripts/test.sh gives KOBIRAN_WINDOWS_BINARY and "
                        "KOBIRAN_WINEPREFIX)";
    ASSERT_FALSE(on_path("wine").empty()) << "wine is not installed";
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

}  // namespace
}  // namespace kobiran::e2e
