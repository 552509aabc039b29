#pragma once
// For the end-to-end tests: the real program in a pseudo-terminal, run in a
// temporary directory that holds the CAD's interchange file and the history
// file, with the built-in data directory mapped into a Wine prefix inside it
// (so that no file of the machine's own data directory is ever read).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cad_fixture.h"
#include "dos/cp932.h"
#include "temp_dir.h"
#include "terminal_session.h"

namespace kobiran::e2e {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

/// The lines as a DOS text file in Shift-JIS: each ends in CR LF.
inline std::string dos_lines(const std::vector<std::string>& utf8_lines) {
    std::string bytes;
    for (const auto& line : utf8_lines) bytes += utf8_to_cp932(line) + "\r\n";
    return bytes;
}

/// The settings line of the built-in settings.
inline const std::string DEFAULT_LINE = "#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 4 4 4 0 0 0";

/// One horizontal text record at (2000, 1000) with its direction vector the
/// character width long (`width` as the record prints it).
inline std::string text_record(const char* width, const std::string& utf8) {
    return std::string("ch 2.000000e+03 1.000000e+03 ") + width + " 0.000000e+00 \"" +
           utf8_to_cp932(utf8) + "\r\n";
}

/// Writes the bytes to a file, making its directories.
inline void write_file(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

/// True when the terminal is back in the user's modes: line editing, echo,
/// output processing.
inline bool user_modes(const termios& modes) {
    return (modes.c_lflag & ICANON) != 0 && (modes.c_lflag & ECHO) != 0 && (modes.c_oflag & OPOST) != 0;
}

/// Waits for the end of the program; true when it exited with `code`.
inline ::testing::AssertionResult exits_with(TerminalSession& term, int code) {
    const auto status = term.wait_exit();
    if (!status) return ::testing::AssertionFailure() << "still running\n" << term.screen_text();
    if (!status->exited)
        return ::testing::AssertionFailure() << "ended by signal " << status->signal;
    if (status->code != code)
        return ::testing::AssertionFailure() << "exit status " << status->code << "\n" << term.screen_text();
    return ::testing::AssertionSuccess();
}

/// Waits for the end of the program; true when the signal `sig` ended it.
inline ::testing::AssertionResult ends_by_signal(TerminalSession& term, int sig) {
    const auto status = term.wait_exit();
    if (!status) return ::testing::AssertionFailure() << "still running\n" << term.screen_text();
    if (!status->signaled) return ::testing::AssertionFailure() << "exit status " << status->code;
    if (status->signal != sig)
        return ::testing::AssertionFailure() << "ended by signal " << status->signal;
    return ::testing::AssertionSuccess();
}

/// The history that runs ended at once leave, each with one of `texts`:
/// the settings line, every text once in some order, then the `older` lines
/// as they were; no line torn.
inline void expect_each_text_once(const std::string& file, const std::vector<std::string>& texts,
                                  const std::vector<std::string>& older) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < file.size();) {
        const std::size_t end = file.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "a torn last line";
        lines.push_back(cp932_to_utf8(file.substr(at, end - at)));
        at = end + 2;
    }
    ASSERT_EQ(lines.size(), 1 + texts.size() + older.size()) << file;
    EXPECT_EQ(lines[0], DEFAULT_LINE);
    const auto older_start = lines.begin() + 1 + static_cast<std::ptrdiff_t>(texts.size());
    std::vector<std::string> placed(lines.begin() + 1, older_start);
    std::sort(placed.begin(), placed.end());
    std::vector<std::string> expected = texts;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(placed, expected);
    EXPECT_EQ(std::vector<std::string>(older_start, lines.end()), older);
}

/// The terminal's colour indices, as a cell's attributes give them. In the
/// dictionary panels: RED the section entry under the focus, GREEN the
/// highlighted item row, MAGENTA the index entry under the focus, CYAN an
/// item row and the chosen index and section entries.
inline constexpr int BLACK = 0;
inline constexpr int RED = 1;
inline constexpr int GREEN = 2;
inline constexpr int YELLOW = 3;
inline constexpr int BLUE = 4;
inline constexpr int MAGENTA = 5;
inline constexpr int CYAN = 6;
inline constexpr int WHITE = 7;

/// The background colour index of the cell at (col, row).
inline int background(const TerminalSession& term, int col, int row) {
    return term.attributes(col, row).background.index;
}

/// From the input line: Left to the index column, down to its 11th entry
/// 室名 and Right, which opens the room-name dictionary. The terminal cursor
/// is hidden in the panels: each step is seen by the colour of the entry
/// under the focus.
inline void walk_to_room_names(TerminalSession& term) {
    ASSERT_TRUE(term.press(TerminalKey::left));
    ASSERT_TRUE(term.wait_for([&] { return background(term, 1, 4) == MAGENTA; }))
        << term.screen_text();
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(term.press(TerminalKey::down));
    ASSERT_TRUE(term.wait_for([&] { return background(term, 1, 14) == MAGENTA; }))
        << term.screen_text();
    ASSERT_TRUE(term.press(TerminalKey::right));
}

/// From the input line into the room names' items: their section chosen,
/// then Right onto the header row of the list.
inline void go_to_room_name_items(TerminalSession& term) {
    walk_to_room_names(term);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(term.wait_for([&] { return background(term, 6, 4) == RED; }))
        << term.screen_text();
    ASSERT_TRUE(term.press(TerminalKey::right));
    ASSERT_TRUE(term.wait_for([&] { return background(term, 11, 4) == GREEN; }))
        << term.screen_text();
}

/// A temporary directory in which the program runs.
class KobiranRun : public ::testing::Test {
protected:
    TempDir dir;
    /// Start the program as a job-control shell runs a job (TerminalOptions::job_control).
    bool job_control = false;
    /// Variables set in the program's environment besides the fixture's own.
    std::vector<std::pair<std::string, std::string>> environment;
    /// Variables removed from the program's environment besides the usual.
    std::vector<std::string> unset_environment;
    /// A command that starts the program, its path given as the last
    /// argument (for instance a shell that sets limits first); empty: the
    /// program is started itself.
    std::vector<std::string> launcher;

    /// The built-in data directory "c:\jwc\kbrdat\" as Wine maps it.
    fs::path data_dir() const { return dir.path() / "wine" / "dosdevices" / "c:" / "jwc" / "kbrdat"; }

    /// Starts the program in the directory.
    std::unique_ptr<TerminalSession> start() const {
        TerminalOptions options;
        options.program = KOBIRAN_BINARY;
        if (!launcher.empty()) {
            options.program = launcher.front();
            options.arguments.assign(launcher.begin() + 1, launcher.end());
            options.arguments.emplace_back(KOBIRAN_BINARY);
        }
        options.working_directory = dir.path().string();
        options.environment.emplace_back("WINEPREFIX", dir.file("wine"));
        options.environment.insert(options.environment.end(), environment.begin(), environment.end());
        options.unset_environment.insert(options.unset_environment.end(), unset_environment.begin(),
                                         unset_environment.end());
        options.job_control = job_control;
        return std::make_unique<TerminalSession>(options);
    }

    /// Starts the program and waits until its first screen stands: the input
    /// line and the page indicator of the history list drawn, and the cursor
    /// shown on the input line. Like every wait of the session it judges the
    /// screen only between frames (the played terminal takes synchronized
    /// output, and the program marks each frame's end), so no condition is
    /// ever judged on a frame still on its way.
    std::unique_ptr<TerminalSession> start_ready() const {
        auto term = start();
        EXPECT_TRUE(term->wait_for([&] { return first_screen_drawn(*term); })) << term->screen_text();
        return term;
    }

    /// The first screen as start_ready waits for it.
    static bool first_screen_drawn(const TerminalSession& term) {
        return term.contains("文字入力") && term.contains(" 1/30") && term.cursor_visible() &&
               term.cursor_row() == 3 && term.cursor_column() == 11;
    }

    /// Starts a run for each text (start_ready) and types the text in it;
    /// then presses Enter in every run at once and waits for each to end
    /// with status 0.
    void end_runs_at_once(const std::vector<std::string>& texts) const {
        std::vector<std::unique_ptr<TerminalSession>> runs;
        for (const std::string& text : texts) {
            runs.push_back(start_ready());
            ASSERT_TRUE(runs.back()->send(text));
            ASSERT_TRUE(runs.back()->wait_for_text("文字入力：" + text)) << runs.back()->screen_text();
        }
        for (auto& run : runs) ASSERT_TRUE(run->send("\r"));
        for (auto& run : runs) ASSERT_TRUE(exits_with(*run, 0));
    }

    /// Types the text, presses Enter and waits for the end with `status`,
    /// the terminal back off the program's screen and in the user's modes;
    /// returns what the program wrote after it left its screen.
    std::string place(const std::string& utf8, int status) const {
        auto term = start_ready();
        EXPECT_TRUE(term->send(utf8));
        EXPECT_TRUE(term->wait_for_text("文字入力：" + utf8)) << term->screen_text();
        EXPECT_TRUE(term->send("\r"));
        EXPECT_TRUE(exits_with(*term, status));
        EXPECT_FALSE(term->alternate_screen());
        EXPECT_TRUE(user_modes(term->terminal_modes()));
        EXPECT_NE(term->transcript().rfind("\x1b[?1049l"), std::string::npos);
        return after_screen(*term);
    }

    /// Types the text and cancels the run with Ctrl+C; true when the run was
    /// then ended by SIGINT.
    ::testing::AssertionResult typed_and_cancelled(const std::string& utf8) const {
        auto term = start_ready();
        if (!term->send(utf8) || !term->wait_for_text("文字入力：" + utf8))
            return ::testing::AssertionFailure() << "the text is not typed\n" << term->screen_text();
        if (!term->send("\x03")) return ::testing::AssertionFailure() << "Ctrl+C not sent";
        return ends_by_signal(*term, SIGINT);
    }

    /// What the program wrote after it left its screen (the whole transcript
    /// when it never left one).
    static std::string after_screen(const TerminalSession& term) {
        const std::string& transcript = term.transcript();
        const std::size_t left = transcript.rfind("\x1b[?1049l");
        return left == std::string::npos ? transcript : transcript.substr(left + 8);
    }

    /// The names in the directory (the Wine prefix left out), sorted.
    std::vector<std::string> files_here() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            if (entry.path().filename() != "wine") names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

/// A run whose editors are stand-ins: shell scripts of a test's own in the
/// directory's bin/, found on PATH before the system's tools, which tell
/// what they were given in the file STANDIN_LOG names; VISUAL and EDITOR
/// unset.
class StandinEditorRun : public KobiranRun {
public:
    fs::path bin() const { return dir.path() / "bin"; }
    fs::path log_file() const { return dir.path() / "standin.log"; }

protected:
    void SetUp() override {
        fs::create_directories(bin());
        environment.emplace_back("PATH", bin().string() + ":/usr/bin:/bin");
        environment.emplace_back("STANDIN_LOG", log_file().string());
        unset_environment = {"VISUAL", "EDITOR"};
    }
    /// A stand-in editor: a shell script of that name in bin/.
    void write_standin(const std::string& name, const std::string& body) const {
        write_file(bin() / name, "#!/bin/sh\n" + body);
        ::chmod((bin() / name).c_str(), 0755);
    }
};

}  // namespace kobiran::e2e
