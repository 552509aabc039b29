#include "shell/run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dos/cp932.h"
#include "builtin_data_dir.h"
#include "cad_fixture.h"
#include "captured_stream.h"
#include "fake_command_interpreter.h"
#include "fake_console.h"
#include "faulty_files_fixture.h"
#include "history/history_fixture.h"
#include "history/setup_hint.h"
#include "temp_dir.h"

namespace kobiran {
namespace {

namespace fs = std::filesystem;

// The settings line after the character type was stepped up (3 -> 4) and the
// layer down (15 -> 14).
const std::string STEPPED_LINE = "#history v200 0 0 0 0 0 4 14 0.80 0 1 1 1 e3 0 0 4 4 4 0 0 0";

std::string sjis(const std::string& utf8) { return utf8_to_cp932(utf8); }

// One horizontal text record at (2000, 1000), the direction vector the
// character width long: scale 100 times 3 mm (type 3) or 3.5 mm (type 4).
std::string text_record(const char* width, const std::string& utf8) {
    return std::string("ch 2.000000e+03 1.000000e+03 ") + width + " 0.000000e+00 \"" + sjis(utf8) +
           "\r\n";
}

// An error stream that notes whether the console was still in the program's
// state when anything was written to it (the run flushes after each message).
class ErrorLog {
public:
    explicit ErrorLog(FakeConsole& console) : console_(console) {
        console.on_state_change([this](bool redefined) {
            if (redefined) {
                size_at_redefine_ = captured_.size();
            } else if (captured_.size() > size_at_redefine_) {
                written_while_redefined_ = true;
            }
        });
    }
    ~ErrorLog() { console_.on_state_change(nullptr); }
    ErrorLog(const ErrorLog&) = delete;
    ErrorLog& operator=(const ErrorLog&) = delete;

    std::FILE* stream() { return captured_.stream(); }
    std::string text() const { return captured_.text(); }
    bool written_while_redefined() const {
        return written_while_redefined_ ||
               (console_.redefined() && captured_.size() > size_at_redefine_);
    }

private:
    FakeConsole& console_;
    CapturedStream captured_;
    long size_at_redefine_ = 0;
    bool written_while_redefined_ = false;
};

// One run on a scripted console, with its error stream and its pauses.
struct Session {
    FakeConsole console;
    ErrorLog errors{console};
    FakeCommandInterpreter interpreter;
    int pauses = 0;
    bool paused_while_redefined = false;
    std::string errors_at_pause;
    std::vector<int> ended_by;          // the signals the run asked to end the program by
    bool ended_while_redefined = false;
    std::string records_at_end;         // jwc_temp.txt when it asked

    FaultyFiles files;  // the system's files, with the faults a test sets

    int run() {
        RunEnvironment env(files, interpreter);
        env.error_stream = errors.stream();
        env.pause = [this] {
            ++pauses;
            paused_while_redefined = console.redefined();
            errors_at_pause = errors.text();
        };
        env.end_by_signal = [this](int sig) {
            ended_by.push_back(sig);
            ended_while_redefined = console.redefined();
            records_at_end = read_file("jwc_temp.txt");
        };
        return run_kobiran(console, env);
    }
};

// Runs in a temporary directory that is the current directory, with the
// built-in data directory mapped into a Wine prefix inside it.
class RunTest : public ::testing::Test {
protected:
    TempDir dir;
    CurrentDirectory cwd{dir.path()};
    BuiltInDataDirectory data{dir};
    Session s;
    FakeConsole& console = s.console;
    // The built-in data directory as Wine maps it.
    fs::path data_dir() const { return data.path(); }
    /// "history.txt" only in the built-in data directory, the CAD's file
    /// here, and 扉 typed on the input line.
    void start_with_history_in_data_dir(const std::string& history) {
        fs::create_directories(data_dir());
        std::FILE* f = std::fopen((data_dir() / "history.txt").string().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(history.data(), 1, history.size(), f);
        std::fclose(f);
        dir.write("jwc_temp.txt", CAD_FILE);
        console.type_utf8("扉");
    }
    std::vector<std::string> files_here() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            if (entry.path().filename() != "wine") names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

void press(FakeConsole& c, std::initializer_list<KeyCode> keys) {
    for (const KeyCode key : keys) c.press(key);
}

// From the end of 会議室1 to the settings row: the caret to the first
// character, then Up onto the exit mark.
void to_settings_row(FakeConsole& c) { press(c, {KEY_LEFT, KEY_LEFT, KEY_LEFT, KEY_LEFT, KEY_UP}); }

// On the settings row: right to the character type and up, right to the layer and down.
void step_type_and_layer(FakeConsole& c) {
    for (int i = 0; i < 6; ++i) c.press(KEY_RIGHT);
    press(c, {KEY_UP, KEY_RIGHT, KEY_DOWN});
}

struct WholeRunCase {
    const char* name;
    std::function<void(FakeConsole&)> keys;
    std::vector<std::string> history;  // history.txt afterwards, UTF-8 lines
    std::string records;               // jwc_temp.txt afterwards, exactly
};

TEST_F(RunTest, WholeRunsWriteTheHistoryAndTheRecords) {
    const std::vector<std::string> old_history = {DEFAULT_LINE, "窓", "会議室1", "床"};
    const std::string plain_records = "lyf\r\ncn3\r\n";
    const std::string stepped_records = "lye\r\ncn4\r\n";
    const WholeRunCase cases[] = {
        {"typed text and Enter: the text goes first, its older copy goes",
         [](FakeConsole& c) {
             c.type_utf8("会議室1");
             c.press(KEY_ENTER);
         },
         {DEFAULT_LINE, "会議室1", "窓", "床"},
         plain_records + text_record("3.000000e+02", "会議室1") + RESTORE_BLOCK},
        {"two settings stepped and confirmed with Enter",
         [](FakeConsole& c) {
             c.type_utf8("会議室1");
             to_settings_row(c);
             step_type_and_layer(c);
             press(c, {KEY_ENTER, KEY_ENTER});
         },
         {STEPPED_LINE, "会議室1", "窓", "床"},
         stepped_records + text_record("3.500000e+02", "会議室1") + RESTORE_BLOCK},
        {"two settings stepped, withdrawn with Space: placed, not saved",
         [](FakeConsole& c) {
             c.type_utf8("会議室1");
             to_settings_row(c);
             step_type_and_layer(c);
             press(c, {KEY_SPACE, KEY_ENTER});
         },
         {DEFAULT_LINE, "会議室1", "窓", "床"},
         stepped_records + text_record("3.500000e+02", "会議室1") + RESTORE_BLOCK},
        {"ESC as the first key: the same lines, only the restore block",
         [](FakeConsole& c) { c.press(KEY_ESC); },
         old_history,
         RESTORE_BLOCK},
        {"Enter on the third history line takes it and ends the run",
         [](FakeConsole& c) { press(c, {KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_ENTER}); },
         {DEFAULT_LINE, "床", "窓", "会議室1"},
         plain_records + text_record("3.000000e+02", "床") + RESTORE_BLOCK},
        {"Space on the first history line takes it; typing goes on after it",
         [](FakeConsole& c) {
             press(c, {KEY_DOWN, KEY_SPACE});
             c.type_utf8("2");
             c.press(KEY_ENTER);
         },
         {DEFAULT_LINE, "窓2", "窓", "会議室1", "床"},
         plain_records + text_record("3.000000e+02", "窓2") + RESTORE_BLOCK},
    };
    for (const WholeRunCase& c : cases) {
        SCOPED_TRACE(c.name);
        Session run;
        dir.write("history.txt", sjis(dos_file(old_history)));
        dir.write("jwc_temp.txt", CAD_FILE);
        c.keys(run.console);

        EXPECT_EQ(run.run(), 0);
        EXPECT_EQ(dir.read("history.txt"), sjis(dos_file(c.history)));
        EXPECT_EQ(dir.read("jwc_temp.txt"), c.records);
        EXPECT_EQ(run.errors.text(), "");
        EXPECT_EQ(files_here(), (std::vector<std::string>{"history.txt", "jwc_temp.txt"}));
        EXPECT_FALSE(run.console.redefined());
    }
}

TEST_F(RunTest, StartsOnTheInputLineBelowTheFirstHistoryPageAndPutsTheConsoleBack) {
    dir.write("history.txt", sjis(dos_file({DEFAULT_LINE, "窓", "床"})));
    dir.write("jwc_temp.txt", CAD_FILE);
    console.type_bytes("ab");
    console.press(KEY_ESC);
    EXPECT_EQ(s.run(), 0);

    const std::string& out = console.output();
    // Start-up: screen cleared, cursor hidden, the first history page from row 4.
    EXPECT_EQ(out.rfind("\x1b[2J\x1b[>5h\x1b[4;11H", 0), 0u);
    EXPECT_EQ(console.mouse_resets(), 1);
    // The start-up view: the cursor shown at the caret with the blinking
    // attributes, after the top lines.
    const std::size_t view = out.find("\x1b[>5l\x1b[3;11H\x1b[47;30;5m");
    ASSERT_NE(view, std::string::npos);
    EXPECT_LT(out.find("\x1b[1;11H"), view);
    // Shut-down: attributes, cursor home, cursor shown, keys put back.
    const std::string tail = "\x1b[0m\x1b[1;1H\x1b[>5l";
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    EXPECT_FALSE(console.redefined());

    const ScreenModel& screen = console.screen();
    EXPECT_EQ(screen.utf8(20, 1, 14), "KOBIRAN (v2.0)");
    EXPECT_EQ(screen.utf8(1, 3, 13), "文字入力：ab ");
    EXPECT_EQ(screen.utf8(11, 4, 4), "窓  ");
    EXPECT_EQ(screen.utf8(11, 5, 4), "床  ");
    EXPECT_EQ(screen.text(11, 6, 67), std::string(67, ' '));
    EXPECT_EQ(screen.utf8(72, 24, 6), " 1/30 ");
    EXPECT_TRUE(screen.cursor_visible());
    EXPECT_EQ(screen.cursor_column(), 1);
    EXPECT_EQ(screen.cursor_row(), 1);
}

TEST_F(RunTest, TheDictionaryStartViewOpensAtTheRememberedPosition) {
    // kana_mode 2: STARTUP_DICTIONARY set; fields 22 and 23: 室名, section 1.
    const std::string line = "#history v200 0 2 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 4 4 4 0 10 1";
    dir.write("history.txt", sjis(dos_file({line, "窓"})));
    dir.write("室名.TWD", sjis(dos_file({"/和室", "六畳", "/洋室", "会議室", "応接室"})));
    dir.write("jwc_temp.txt", CAD_FILE);
    console.type_utf8("1");  // not typed: the focus is on the list
    console.press(KEY_ESC);
    EXPECT_EQ(s.run(), 0);
    const ScreenModel& screen = console.screen();
    EXPECT_EQ(screen.utf8(3, 24, 19), "StartUp: Dictionary");
    EXPECT_EQ(screen.utf8(1, 14, 4), "室名");
    EXPECT_EQ(screen.attributes(1, 14).background, 6);  // chosen
    EXPECT_EQ(screen.utf8(6, 5, 4), "洋室");
    EXPECT_EQ(screen.attributes(6, 5).background, 6);  // chosen
    EXPECT_EQ(screen.utf8(11, 4, 5), "/洋室");
    EXPECT_EQ(screen.attributes(11, 4).background, 2);  // the first row highlighted
    EXPECT_EQ(screen.utf8(11, 5, 6), "会議室");
    EXPECT_EQ(screen.utf8(1, 3, 11), "文字入力： ");
    // The position is written back as it was shown.
    EXPECT_EQ(dir.read("history.txt"), sjis(dos_file({line, "窓"})));
}

TEST_F(RunTest, TheDictionaryStartViewBringsARememberedPositionIntoRange) {
    const std::string line = "#history v200 0 2 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 4 4 4 0 25 7";
    dir.write("history.txt", sjis(dos_file({line})));
    dir.write("図名.TWD", sjis(dos_file({"/平面", "平面図", "/立面", "立面図"})));
    dir.write("jwc_temp.txt", CAD_FILE);
    console.press(KEY_ESC);
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(console.screen().utf8(11, 4, 5), "/立面");
    EXPECT_EQ(dir.read("history.txt"),
              sjis(dos_file({"#history v200 0 2 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 4 4 4 0 11 1"})));
}

TEST_F(RunTest, ARunThatOpensNoDictionaryKeepsTheRememberedPosition) {
    const std::string line = "#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 4 4 4 0 10 3";
    dir.write("history.txt", sjis(dos_file({line})));
    dir.write("jwc_temp.txt", CAD_FILE);
    // Left to the index column and down a few entries, but nothing opened.
    press(console, {KEY_LEFT, KEY_DOWN, KEY_DOWN, KEY_ESC});
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(dir.read("history.txt"), sjis(dos_file({line})));
}

TEST_F(RunTest, HistoryOnlyInTheDataDirectory) {
    if (!data.usable()) GTEST_SKIP() << "the built-in data directory is the user's own here";
    const std::string history = sjis(dos_file({DEFAULT_LINE, "窓"}));
    ASSERT_NO_FATAL_FAILURE(start_with_history_in_data_dir(history));
    console.press(KEY_ENTER);

    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(console.screen().utf8(11, 4, 4), "窓  ");
    EXPECT_EQ(read_file(data_dir() / "history.txt"), sjis(dos_file({DEFAULT_LINE, "扉", "窓"})));
    EXPECT_FALSE(fs::exists(data_dir() / "history.$$$"));
    // The interchange file is still the current directory's.
    EXPECT_EQ(files_here(), std::vector<std::string>{"jwc_temp.txt"});
    EXPECT_EQ(dir.read("jwc_temp.txt"), "lyf\r\ncn3\r\n" + text_record("3.000000e+02", "扉") + RESTORE_BLOCK);
}

TEST_F(RunTest, HistoryNowhere) {
    dir.write("jwc_temp.txt", CAD_FILE);
    console.type_utf8("x");
    console.press(KEY_ENTER);

    EXPECT_EQ(s.run(), 1);
    EXPECT_EQ(s.errors.text(), "Cannot open file: history.txt \n" + history_setup_hint(s.files));
    EXPECT_FALSE(s.errors.written_while_redefined());
    EXPECT_EQ(s.pauses, 1);
    EXPECT_FALSE(s.paused_while_redefined);
    EXPECT_EQ(s.errors_at_pause, "Cannot open file: history.txt \n" + history_setup_hint(s.files));
    EXPECT_FALSE(console.redefined());
    EXPECT_TRUE(console.screen().cursor_visible());
    EXPECT_EQ(files_here(), std::vector<std::string>{"jwc_temp.txt"});
    EXPECT_EQ(dir.read("jwc_temp.txt"), CAD_FILE);
    EXPECT_FALSE(fs::exists(data_dir()));
}

TEST_F(RunTest, ALeftOverTemporaryHistoryNameIsLeftAlone) {
    const std::string history = sjis(dos_file({DEFAULT_LINE, "窓"}));
    dir.write("history.txt", history);
    dir.write("jwc_temp.txt", CAD_FILE);
    fs::create_directory(dir.path() / "history.$$$");  // left by some older run
    console.type_utf8("床");
    console.press(KEY_ENTER);

    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(s.errors.text(), "");
    EXPECT_EQ(dir.read("history.txt"), sjis(dos_file({DEFAULT_LINE, "床", "窓"})));
    EXPECT_TRUE(fs::is_directory(dir.path() / "history.$$$"));
}

TEST_F(RunTest, AHistoryFileThatCannotBeRewrittenStillGivesTheCadItsAnswer) {
    // A read-only history file is not replaced: the text is kept in a file
    // of its own beside it, and the run says so (and where) after its screen.
    const std::string history = sjis(dos_file({DEFAULT_LINE, "扉"}));
    dir.write("history.txt", history);
    fs::permissions(dir.path() / "history.txt",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    dir.write("jwc_temp.txt", CAD_FILE);
    console.type_utf8("窓");
    console.press(KEY_ENTER);

    EXPECT_EQ(s.run(), 1);
    std::string kept;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        if (entry.path().filename().string().starts_with("history.txt.unsaved-"))
            kept = entry.path().filename().string();
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(dir.read(kept), sjis("窓\r\n"));
    EXPECT_EQ(s.errors.text(), "history.txt is read-only: the text is kept in " + kept + "\n");
    EXPECT_FALSE(s.errors.written_while_redefined());
    EXPECT_EQ(s.pauses, 0);
    EXPECT_EQ(dir.read("history.txt"), history);
    EXPECT_EQ(dir.read("jwc_temp.txt"), "lyf\r\ncn3\r\n" + text_record("3.000000e+02", "窓") + RESTORE_BLOCK);
    fs::permissions(dir.path() / "history.txt", fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(RunTest, AHistoryNameThatIsNoFileStopsTheRunBeforeAnythingIsWritten) {
    // A directory under the history file's name is neither read as an empty
    // history nor passed over for the data directory's history.
    fs::create_directory(dir.path() / "history.txt");
    const std::string other = sjis(dos_file({DEFAULT_LINE}));
    if (data.usable()) {
        fs::create_directories(data_dir());
        std::FILE* f = std::fopen((data_dir() / "history.txt").string().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(other.data(), 1, other.size(), f);
        std::fclose(f);
    }
    dir.write("jwc_temp.txt", CAD_FILE);
    console.type_utf8("窓");
    console.press(KEY_ENTER);

    EXPECT_EQ(s.run(), 1);
    EXPECT_EQ(s.errors.text(), "history.txt is not a file (a directory)\n");
    EXPECT_FALSE(s.errors.written_while_redefined());
    EXPECT_EQ(s.pauses, 1);
    EXPECT_FALSE(console.redefined());
    EXPECT_TRUE(fs::is_directory(dir.path() / "history.txt"));
    EXPECT_EQ(files_here(), (std::vector<std::string>{"history.txt", "jwc_temp.txt"}));
    EXPECT_EQ(dir.read("jwc_temp.txt"), CAD_FILE);
    if (data.usable()) {
        EXPECT_EQ(read_file(data_dir() / "history.txt"), other);
        EXPECT_FALSE(fs::exists(data_dir() / "history.$$$"));
    }
}

struct ReadErrorCase {
    const char* name;
    const char* file;    // the file whose reading fails
    const char* marker;  // the fault sits at the start of this text in it
    int from_open;       // the opening of the file from which its reading fails
    std::string message;
};

TEST_F(RunTest, AReadErrorInTheMiddleOfAnInputFileKeepsBothFiles) {
    // A history file longer than a page with a read error past the first
    // page, when it is read at start-up or read again at the end, and one in
    // the CAD's request after its first records: none is taken for the end
    // of the file.
    std::vector<std::string> lines = {DEFAULT_LINE};
    for (int i = 1; i <= 30; ++i) lines.push_back("窓" + std::to_string(i));
    const std::string history = sjis(dos_file(lines));
    const ReadErrorCase cases[] = {
        {"history.txt at start-up", "history.txt", "25", 1, "Cannot read file: history.txt\n"},
        {"history.txt read again at the end", "history.txt", "25", 2,
         "Cannot read file: history.txt\n"},
        {"jwc_temp.txt", "jwc_temp.txt", "hp1", 1, "Cannot read file: jwc_temp.txt\n"},
    };
    for (const ReadErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        Session run;
        dir.write("history.txt", history);
        dir.write("jwc_temp.txt", CAD_FILE);
        const std::string bytes = dir.read(c.file);
        const std::size_t at = bytes.find(c.marker);
        ASSERT_NE(at, std::string::npos);
        run.files.fail_reads(c.file, static_cast<std::int64_t>(at), c.from_open);
        run.console.type_utf8("扉");
        run.console.press(KEY_ENTER);

        EXPECT_EQ(run.run(), 1);
        EXPECT_GE(run.files.failures_of(c.file), 1);
        EXPECT_EQ(run.errors.text(), c.message);
        EXPECT_FALSE(run.errors.written_while_redefined());
        EXPECT_EQ(dir.read("history.txt"), history);
        EXPECT_EQ(dir.read("jwc_temp.txt"), CAD_FILE);
        EXPECT_EQ(files_here(), (std::vector<std::string>{"history.txt", "jwc_temp.txt"}));
    }
}

TEST_F(RunTest, AHistoryFileWhoseSettingsLineCannotBeReadStopsTheRun) {
    const std::string history = sjis(dos_file({DEFAULT_LINE, "窓"}));
    dir.write("history.txt", history);
    dir.write("jwc_temp.txt", CAD_FILE);
    s.files.fail_reads("history.txt", 0);
    console.press(KEY_ESC);

    EXPECT_EQ(s.run(), 1);
    EXPECT_EQ(s.errors.text(), "Cannot read file: history.txt\n");
    EXPECT_FALSE(s.errors.written_while_redefined());
    EXPECT_EQ(s.pauses, 1);
    EXPECT_FALSE(console.redefined());
    EXPECT_EQ(dir.read("history.txt"), history);
    EXPECT_EQ(dir.read("jwc_temp.txt"), CAD_FILE);
    EXPECT_EQ(files_here(), (std::vector<std::string>{"history.txt", "jwc_temp.txt"}));
}

TEST_F(RunTest, AFailedOutputPassEndsWithStatusOneAfterTheHistoryWasWritten) {
    dir.write("history.txt", sjis(dos_file({DEFAULT_LINE})));
    console.type_utf8("窓");
    console.press(KEY_ENTER);

    EXPECT_EQ(s.run(), 1);  // no jwc_temp.txt
    EXPECT_EQ(s.errors.text(), "Cannot open file: jwc_temp.txt\n");
    EXPECT_FALSE(s.errors.written_while_redefined());
    EXPECT_EQ(dir.read("history.txt"), sjis(dos_file({DEFAULT_LINE, "窓"})));
    EXPECT_EQ(files_here(), std::vector<std::string>{"history.txt"});
}

struct CancelCase {
    const char* name;
    std::function<void(FakeConsole&)> keys;  // what comes before the cancel
    int signal;
};

TEST_F(RunTest, ACancelLeavesTheHistoryAndGivesTheCadTheAnswerForAnEmptyText) {
    const std::string history = sjis(dos_file({DEFAULT_LINE, "窓", "会議室1"}));
    const CancelCase cases[] = {
        {"at the first key", [](FakeConsole&) {}, SIGINT},
        {"after a text was typed", [](FakeConsole& c) { c.type_utf8("会議室2"); }, SIGTERM},
        {"after the settings were stepped and confirmed",
         [](FakeConsole& c) {
             c.type_utf8("会議室1");
             to_settings_row(c);
             step_type_and_layer(c);
             c.press(KEY_ENTER);
         },
         SIGTERM},
        // The main loop has ended; the cancel comes while the history file
        // is rewritten, before it replaces the old one.
        {"during the rewrite after Enter",
         [](FakeConsole& c) {
             c.type_utf8("会議室2");
             c.press(KEY_ENTER);
         },
         SIGINT},
    };
    for (const CancelCase& c : cases) {
        SCOPED_TRACE(c.name);
        Session run;
        dir.write("history.txt", history);
        dir.write("jwc_temp.txt", CAD_FILE);
        c.keys(run.console);
        run.console.cancel_after_script(c.signal);

        EXPECT_EQ(run.run(), 1);
        EXPECT_EQ(run.ended_by, std::vector<int>{c.signal});
        EXPECT_FALSE(run.ended_while_redefined);
        EXPECT_EQ(run.records_at_end, RESTORE_BLOCK);
        EXPECT_EQ(dir.read("history.txt"), history);
        EXPECT_EQ(dir.read("jwc_temp.txt"), RESTORE_BLOCK);
        EXPECT_EQ(files_here(), (std::vector<std::string>{"history.txt", "jwc_temp.txt"}));
        EXPECT_EQ(run.errors.text(), "");
        EXPECT_FALSE(run.console.redefined());
        EXPECT_TRUE(run.console.screen().cursor_visible());
    }
}

TEST_F(RunTest, ACancelRemovesTheTemporaryFileInTheDataDirectory) {
    if (!data.usable()) GTEST_SKIP() << "the built-in data directory is the user's own here";
    const std::string history = sjis(dos_file({DEFAULT_LINE, "窓"}));
    ASSERT_NO_FATAL_FAILURE(start_with_history_in_data_dir(history));
    console.cancel_after_script(SIGINT);

    EXPECT_EQ(s.run(), 1);
    EXPECT_EQ(s.ended_by, std::vector<int>{SIGINT});
    EXPECT_EQ(read_file(data_dir() / "history.txt"), history);
    EXPECT_FALSE(fs::exists(data_dir() / "history.$$$"));
    EXPECT_EQ(dir.read("jwc_temp.txt"), RESTORE_BLOCK);
}

TEST_F(RunTest, ACancelOnAnEarlyExitEndsTheProgramAfterTheMessageAndThePause) {
    dir.write("jwc_temp.txt", CAD_FILE);
    console.cancel_after_script(SIGINT);

    EXPECT_EQ(s.run(), 1);
    EXPECT_EQ(s.pauses, 1);
    EXPECT_EQ(s.ended_by, std::vector<int>{SIGINT});
    EXPECT_FALSE(s.ended_while_redefined);
    EXPECT_EQ(files_here(), std::vector<std::string>{"jwc_temp.txt"});
    EXPECT_EQ(dir.read("jwc_temp.txt"), CAD_FILE);
}

TEST_F(RunTest, AConsoleThatCannotBeTakenOverEndsTheRunWithNoFileTouched) {
    const std::string history = sjis(dos_file({DEFAULT_LINE, "窓"}));
    dir.write("history.txt", history);
    dir.write("jwc_temp.txt", CAD_FILE);
    console.refuse_redefine();
    console.press(KEY_ESC);

    EXPECT_EQ(s.run(), 1);
    EXPECT_EQ(s.errors.text(),
              "KOBIRAN cannot take over the terminal: its modes cannot be saved to be put back.\n");
    EXPECT_EQ(s.pauses, 0);
    EXPECT_EQ(s.ended_by, std::vector<int>{});
    EXPECT_EQ(dir.read("history.txt"), history);
    EXPECT_EQ(dir.read("jwc_temp.txt"), CAD_FILE);
    EXPECT_EQ(files_here(), (std::vector<std::string>{"history.txt", "jwc_temp.txt"}));
}

}  // namespace
}  // namespace kobiran
