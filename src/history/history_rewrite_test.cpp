#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dos/cp932.h"
#include "history/history.h"
#include "faulty_files_fixture.h"
#include "history/history_fixture.h"
#include "history/settings_line.h"

namespace kobiran {
namespace {

/// The names of the files in the directory, sorted.
std::vector<std::string> names_in(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string current_settings_line(const HistoryRun& p) {
    std::string line = format_settings_line(p.settings, p.con.mouse, p.remembered,
                                            dictionary_position(p.dictionary_panel, p.remembered));
    line.pop_back();  // the line feed; dos_file adds CR LF
    return line;
}

/// `utf8` composed in `r` (a run of a test's own), and the history file
/// rewritten and replaced from it.
void compose_and_save(HistoryRun& r, const std::string& utf8) {
    const std::string sjis = utf8_to_cp932(utf8);
    std::memcpy(r.text.compose_buffer.data(), sjis.c_str(), sjis.size() + 1);
    r.text.compose_length = static_cast<std::int16_t>(sjis.size());
    ASSERT_TRUE(write_history_file(r));
    ASSERT_TRUE(replace_history_file(r).ok());
}

struct RewriteCase {
    const char* name;
    std::vector<std::string> file;  // UTF-8 lines of the old file; "S" is the example line
    const char* text;               // composed text, UTF-8
    bool confirmed;
    int text_line_count;
    std::vector<std::string> expected;  // "S" old line, "N" the current settings line
};

TEST_F(HistoryTest, RewritesTheHistoryFile) {
    const RewriteCase cases[] = {
        {"new text first, older copy dropped", {"S", "窓", "木製扉", "床"}, "木製扉", true, 0,
         {"N", "木製扉", "窓", "床"}},
        {"empty text: same lines in the same order", {"S", "窓", "木製扉", "床"}, "", true, 0,
         {"N", "窓", "木製扉", "床"}},
        {"multi-line pick: no new line, nothing dropped", {"S", "窓", "木製扉"}, "木製扉", true, 2,
         {"N", "窓", "木製扉"}},
        {"unconfirmed: the old settings line is copied", {"S", "窓"}, "床", false, 0,
         {"S", "床", "窓"}},
        {"no settings line: settings and text on top of the old lines", {"窓", "床"}, "扉", true,
         0, {"N", "扉", "窓", "床"}},
        {"no settings line, unconfirmed: the current settings all the same", {"窓"}, "扉", false, 0,
         {"N", "扉", "窓"}},
        {"no settings line: an older copy of the text is dropped", {"窓", "扉", "床"}, "扉", true, 0,
         {"N", "扉", "窓", "床"}},
        {"a later tagged line is history text", {"S", "#history note", "窓"}, "床", true, 0,
         {"N", "床", "#history note", "窓"}},
        {"only the settings line", {"S"}, "扉", true, 0, {"N", "扉"}},
        // A line longer than a piece (254 bytes) whose last piece equals the
        // text: only a whole line is an older copy of it.
        {"a long line ending in the text keeps its tail",
         {"S", std::string(254, 'a') + "XYZ", "next", "XYZ"}, "XYZ", true, 0,
         {"N", "XYZ", std::string(254, 'a') + "XYZ", "next"}},
        {"a long line's first piece equal to the text is kept",
         {"S", std::string(254, 'b') + "c", std::string(254, 'b')}, "", true, 2,
         {"N", std::string(254, 'b') + "c", std::string(254, 'b')}},
    };
    for (const auto& c : cases) {
        FakeConsole fresh_console;
        HistoryRun fresh{fresh_console};
        std::vector<std::string> file;
        for (const auto& line : c.file) file.push_back(line == "S" ? EXAMPLE_LINE : utf8_to_cp932(line));
        dir.write("history.txt", dos_file(file));
        ASSERT_TRUE(open_history(fresh).ok());
        fresh.settings.angle = 90;  // changed on the settings row during the run
        fresh.remembered.settings_confirmed = c.confirmed ? 1 : 0;
        fresh.map.text_line_count = static_cast<std::int16_t>(c.text_line_count);
        const std::string text = utf8_to_cp932(c.text);
        std::copy(text.begin(), text.end(), fresh.text.compose_buffer.begin());
        fresh.text.compose_length = static_cast<std::int16_t>(text.size());

        EXPECT_TRUE(write_history_file(fresh)) << c.name;
        const HistoryResult result = replace_history_file(fresh);
        EXPECT_TRUE(result.ok()) << c.name << ": " << result.message;

        std::vector<std::string> expected;
        for (const auto& line : c.expected)
            expected.push_back(line == "S" ? EXAMPLE_LINE
                               : line == "N" ? current_settings_line(fresh)
                                             : utf8_to_cp932(line));
        EXPECT_EQ(dir.read("history.txt"), dos_file(expected)) << c.name;
        EXPECT_EQ(names_in(dir), std::vector<std::string>{"history.txt"}) << c.name;
    }
}

// Files whose first line is no settings line, as an editor or a copy may
// leave them: the text is kept all the same, on top with the settings line,
// and every old line stays as it was. Shift-JIS has no byte-order mark, so
// one at the start is dropped, and a settings line after it is the settings
// line.
struct NoSettingsCase {
    const char* name;
    std::string file;      // the old file's bytes
    bool confirmed;
    std::string expected;  // "N" stands for the current settings line
};

TEST_F(HistoryTest, AFileWithoutASettingsLineGetsOneAndTheText) {
    const std::string bom = "\xef\xbb\xbf";
    const std::string text = utf8_to_cp932("扉");
    const std::string window = utf8_to_cp932("窓");
    const NoSettingsCase cases[] = {
        {"a 0-byte file", "", true, "N\r\n" + text + "\r\n"},
        {"a 0-byte file, unconfirmed", "", false, "N\r\n" + text + "\r\n"},
        {"a byte-order mark alone", bom, true, "N\r\n" + text + "\r\n"},
        {"a byte-order mark before a text", bom + window + "\r\n", true,
         "N\r\n" + text + "\r\n" + window + "\r\n"},
        {"a byte-order mark before the settings line", bom + EXAMPLE_LINE + "\r\n" + window + "\r\n",
         false, EXAMPLE_LINE + "\r\n" + text + "\r\n" + window + "\r\n"},
        {"a leading blank", " " + EXAMPLE_LINE + "\r\n" + window + "\r\n", true,
         "N\r\n" + text + "\r\n " + EXAMPLE_LINE + "\r\n" + window + "\r\n"},
        {"the tag in capitals", "#HISTORY v200\r\n" + window + "\r\n", true,
         "N\r\n" + text + "\r\n#HISTORY v200\r\n" + window + "\r\n"},
        {"a blank first line", "\r\n" + window + "\r\n", true,
         "N\r\n" + text + "\r\n\r\n" + window + "\r\n"},
        {"a last line without line end", window, true, "N\r\n" + text + "\r\n" + window},
    };
    for (const NoSettingsCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeConsole fresh_console;
        HistoryRun fresh{fresh_console};
        dir.write("history.txt", c.file);
        ASSERT_TRUE(open_history(fresh).ok());
        fresh.settings.angle = 90;
        fresh.remembered.settings_confirmed = c.confirmed ? 1 : 0;
        std::copy(text.begin(), text.end(), fresh.text.compose_buffer.begin());
        fresh.text.compose_length = static_cast<std::int16_t>(text.size());
        ASSERT_TRUE(write_history_file(fresh));
        ASSERT_TRUE(replace_history_file(fresh).ok());
        std::string expected = c.expected;
        if (expected.starts_with("N")) expected.replace(0, 1, current_settings_line(fresh));
        EXPECT_EQ(dir.read("history.txt"), expected);
    }
}

TEST_F(HistoryTest, ASettingsLineAfterAByteOrderMarkIsRead) {
    dir.write("history.txt", "\xef\xbb\xbf" + EXAMPLE_LINE + "\r\n" + utf8_to_cp932("窓") + "\r\n");
    start();
    EXPECT_EQ(remembered(p), EXAMPLE_LINE.substr(std::string("#history v200 ").size()));
}

TEST_F(HistoryTest, AFileWithoutASettingsLineKeepsItsLineCount) {
    // The settings line written on top counts as one of the lines kept.
    std::vector<std::string> file;
    for (int i = 0; i < 700; ++i) file.push_back("line" + std::to_string(i));
    start_typed(dos_file(file), "new");
    ASSERT_TRUE(finish().ok());
    std::vector<std::string> expected = {current_settings_line(p), "new"};
    expected.insert(expected.end(), file.begin(), file.begin() + 609);
    EXPECT_EQ(dir.read("history.txt"), dos_file(expected));
}

// A settings line longer than one piece of the rewrite (254 bytes): the
// fields after the last one the program knows are part of it.
const std::string LONG_LINE = EXAMPLE_LINE + std::string(300, ' ') + "9 9 9";

TEST_F(HistoryTest, AnOverLongSettingsLineIsRewrittenAsOneLine) {
    for (const bool confirmed : {true, false}) {
        FakeConsole fresh_console;
        HistoryRun fresh{fresh_console};
        dir.write("history.txt", dos_file({LONG_LINE, utf8_to_cp932("窓")}));
        ASSERT_TRUE(open_history(fresh).ok());
        ASSERT_EQ(remembered(fresh), EXAMPLE_LINE.substr(std::string("#history v200 ").size()));
        fresh.remembered.settings_confirmed = confirmed ? 1 : 0;
        compose_and_save(fresh, "床");
        if (HasFatalFailure()) return;

        // Replaced whole, or copied whole; the new text directly after it,
        // and nothing of the line comes back as a history line.
        const std::string settings = confirmed ? current_settings_line(fresh) : LONG_LINE;
        EXPECT_EQ(dir.read("history.txt"),
                  dos_file({settings, utf8_to_cp932("床"), utf8_to_cp932("窓")}))
            << (confirmed ? "confirmed" : "unconfirmed");
    }
}

TEST_F(HistoryTest, ASettingsLineEndingTheFileEndsBeforeTheText) {
    // The settings line is the whole file, with no CR LF: copied (not
    // confirmed) or replaced (confirmed), it ends before the new text, and
    // no empty line comes between them.
    struct EndCase {
        const char* name;
        std::string line;
        bool confirmed;
    };
    const EndCase cases[] = {
        {"an over-long line, unconfirmed", LONG_LINE, false},
        {"an over-long line, confirmed", LONG_LINE, true},
        {"a line of its usual length, unconfirmed", EXAMPLE_LINE, false},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("history.txt", c.line);
        FakeConsole fresh_console;
        HistoryRun fresh{fresh_console};
        ASSERT_TRUE(open_history(fresh).ok());
        fresh.remembered.settings_confirmed = c.confirmed ? 1 : 0;
        compose_and_save(fresh, "床");
        if (HasFatalFailure()) return;
        EXPECT_EQ(dir.read("history.txt"),
                  dos_file({c.confirmed ? current_settings_line(fresh) : c.line, utf8_to_cp932("床")}));
    }
}

TEST_F(HistoryTest, TheTagInsideALongHistoryLineIsHistoryText) {
    // No settings line at the top (one is put there, with the text); the
    // second piece of the long line starts with the tag, but it does not
    // start a line, and stays where it was.
    const std::string long_line = std::string(254, 'a') + DEFAULT_LINE;
    start_typed(dos_file({"窓", long_line}), "床");
    ASSERT_TRUE(finish().ok());
    EXPECT_EQ(dir.read("history.txt"),
              dos_file({current_settings_line(p), utf8_to_cp932("床"), "窓", long_line}));
}

TEST_F(HistoryTest, LinesWithNulBytesAreCopiedWholeWithTheirLineEnds) {
    // A NUL inside a line, a line of NULs, and an unconfirmed settings line
    // with a NUL after its fields: each is copied byte for byte and keeps its
    // line end, so no line is cut at its NUL or joined to the next one.
    const std::string mado = utf8_to_cp932("窓");
    const std::string nul_line = mado + std::string("\0x\0", 3);
    const std::string nuls = std::string(3, '\0');
    for (const bool confirmed : {true, false}) {
        const std::string settings = EXAMPLE_LINE + std::string("\0 9", 3);
        dir.write("history.txt", dos_file({settings, nul_line, nuls, mado}));
        FakeConsole fresh_console;
        HistoryRun fresh{fresh_console};
        ASSERT_TRUE(open_history(fresh).ok());
        fresh.remembered.settings_confirmed = confirmed ? 1 : 0;
        compose_and_save(fresh, "床");
        if (HasFatalFailure()) return;
        EXPECT_EQ(dir.read("history.txt"),
                  dos_file({confirmed ? current_settings_line(fresh) : settings,
                            utf8_to_cp932("床"), nul_line,
                            nuls, mado}))
            << (confirmed ? "confirmed" : "unconfirmed");
    }
}

TEST_F(HistoryTest, TheRewriteLeavesTheComposedTextAsItIs) {
    start_typed(dos_file({DEFAULT_LINE, "窓"}), "扉");
    EXPECT_TRUE(finish().ok());
    EXPECT_EQ(dir.read("history.txt"), dos_file({DEFAULT_LINE, utf8_to_cp932("扉"), "窓"}));
    EXPECT_EQ(std::string(p.text.compose_buffer.data()), utf8_to_cp932("扉"));
    EXPECT_EQ(p.text.compose_length, 2);
}

TEST_F(HistoryTest, ASevenHundredLineFileIsCut) {
    struct CutCase {
        int duplicate_at;
        bool long_settings;  // an over-long settings line still counts as one line
    };
    for (const auto& [duplicate_at, long_settings] :
         {CutCase{0, false}, CutCase{5, false}, CutCase{0, true}}) {
        std::vector<std::string> file = {long_settings ? DEFAULT_LINE + std::string(300, ' ')
                                                       : DEFAULT_LINE};
        for (int i = 1; i <= 700; ++i) file.push_back(i == duplicate_at ? "NEW" : "line " + std::to_string(i));
        dir.write("history.txt", dos_file(file));
        FakeConsole fresh_console;
        HistoryRun fresh{fresh_console};
        ASSERT_TRUE(open_history(fresh).ok());
        compose_and_save(fresh, "NEW");
        if (HasFatalFailure()) return;

        // 610 lines are read: the settings line and the first 609 history lines.
        std::vector<std::string> expected = {DEFAULT_LINE, "NEW"};
        for (int i = 1; i <= 609; ++i)
            if (i != duplicate_at) expected.push_back("line " + std::to_string(i));
        EXPECT_EQ(dir.read("history.txt"), dos_file(expected))
            << "duplicate at " << duplicate_at << (long_settings ? ", long settings line" : "");
    }
}

TEST_F(HistoryTest, AFailedWriteKeepsTheOldFile) {
    const std::string old = dos_file({EXAMPLE_LINE, "old"});
    start_typed(old, "new");
    // Every byte written to the temporary file is lost, as on a full disk.
    FaultyFiles files;
    files.fill_disk("history-*.$$$", 0);
    const HistoryResult result = finish_through(files).second;
    EXPECT_EQ(result.status, HistoryStatus::temp_not_written);
    EXPECT_EQ(result.message, "Cannot write file: history.$$$\n");
    EXPECT_EQ(result.exit_status(), 1);
    EXPECT_EQ(dir.read("history.txt"), old);
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"history.txt"});
}

TEST_F(HistoryTest, ALockThatCannotBeHadKeepsTheFileAndTheTypedTextBesideIt) {
    const std::string old = dos_file({EXAMPLE_LINE, "old"});
    start_typed(old, "new");
    FaultyFiles files;
    files.fail(FileOperation::lock, "history.txt", ENOLCK);
    const auto [written, result] = finish_through(files);
    EXPECT_FALSE(written);
    EXPECT_EQ(result.status, HistoryStatus::not_locked);
    const std::string said =
        "history.txt cannot be locked (" + std::string(std::strerror(ENOLCK)) + "): the text is kept in ";
    ASSERT_TRUE(result.message.starts_with(said)) << result.message;
    EXPECT_EQ(result.exit_status(), 1);
    EXPECT_EQ(dir.read("history.txt"), old);
    const std::string kept = result.message.substr(said.size(), result.message.size() - said.size() - 1);
    EXPECT_EQ(read_whole_file(system_files(), kept).bytes, "new\r\n");
    EXPECT_EQ(names_in(dir).size(), 2u);
}

TEST_F(HistoryTest, ATemporaryFileThatCannotBeMadeKeepsTheOldFile) {
    const std::string old = dos_file({EXAMPLE_LINE, "old"});
    start_typed(old, "new");
    FaultyFiles files;
    files.fail(FileOperation::create, "history-*.$$$", ENOSPC);
    const auto [written, result] = finish_through(files);
    EXPECT_FALSE(written);
    EXPECT_EQ(result.status, HistoryStatus::temp_not_created);
    EXPECT_EQ(result.message,
              "Cannot open file: history.$$$ (" + std::string(std::strerror(ENOSPC)) + ")\n");
    EXPECT_EQ(dir.read("history.txt"), old);
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"history.txt"});
}

TEST_F(HistoryTest, AnOldFileThatIsNoFileNowIsNotReplaced) {
    const std::string old = dos_file({EXAMPLE_LINE, "old"});
    start_typed(old, "new");
    // A directory now stands where the file was (the run's stream closed, as
    // by an edit, so that Windows lets the file go).
    p.history_list.history_stream.close();
    std::filesystem::remove(dir.path() / "history.txt");
    std::filesystem::create_directory(dir.path() / "history.txt");
    EXPECT_FALSE(write_history_file(p));
    const HistoryResult result = replace_history_file(p);
    EXPECT_EQ(result.status, HistoryStatus::not_a_file);
    EXPECT_EQ(result.message, "history.txt is not a file (a directory)\n");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "history.txt"));
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"history.txt"});
}

TEST_F(HistoryTest, AReadErrorInTheOldFileIsNoEndOfIt) {
    // The rewrite reads "history.txt" again in the run's file environment: a
    // read error in the middle keeps the old file whole, instead of a new
    // one cut short there.
    std::vector<std::string> lines = {EXAMPLE_LINE};
    for (int i = 0; i < 40; ++i) lines.push_back("line " + std::to_string(i));
    const std::string old = dos_file(lines);
    start_typed(old, "new");
    FaultyFiles files;
    files.fail_reads("history.txt", static_cast<std::int64_t>(old.find("line 30")));
    const auto [written, result] = finish_through(files);
    EXPECT_FALSE(written);
    EXPECT_EQ(result.status, HistoryStatus::read_failed);
    EXPECT_EQ(result.message, "Cannot read file: history.txt\n");
    EXPECT_GE(files.failures_of("history.txt"), 1);
    EXPECT_EQ(dir.read("history.txt"), old);
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"history.txt"});
}

TEST_F(HistoryTest, AFileThatIsGoneAtExitIsNotMadeAgain) {
    start_typed(dos_file({EXAMPLE_LINE, "old"}), "new");
    p.history_list.history_stream.close();
    std::filesystem::remove(dir.path() / "history.txt");
    // Nothing to read the lines from: no history file made of the settings
    // line alone.
    EXPECT_FALSE(write_history_file(p));
    EXPECT_EQ(replace_history_file(p).status, HistoryStatus::not_read);
    EXPECT_TRUE(names_in(dir).empty());
}

TEST_F(HistoryTest, TheFileIsReadAgainAsItStandsAtExit) {
    start_typed(dos_file({EXAMPLE_LINE, "old"}), "new");
    // Another run (or an edit) replaced the file during this run; the
    // stream opened at start-up still reads the old one where the system
    // lets a file that is open be replaced.
#ifdef _WIN32
    p.history_list.history_stream.close();
#endif
    dir.write("history.txt.new", dos_file({EXAMPLE_LINE, "other", "old"}));
    std::filesystem::rename(dir.path() / "history.txt.new", dir.path() / "history.txt");
    ASSERT_TRUE(write_history_file(p));
    ASSERT_TRUE(replace_history_file(p).ok());
    EXPECT_EQ(dir.read("history.txt"),
              dos_file({current_settings_line(p), "new", "other", "old"}));
}

TEST_F(HistoryTest, AFailedRenameIsReportedAndKeepsTheNewContents) {
    start_typed(dos_file({EXAMPLE_LINE}), "new");
    ASSERT_TRUE(write_history_file(p));
    // A directory that is not empty cannot be replaced by a file.
    p.history_list.history_stream.close();
    std::filesystem::remove(dir.path() / "history.txt");
    std::filesystem::create_directory(dir.path() / "history.txt");
    dir.write("history.txt/keep", "x");
    const HistoryResult result = replace_history_file(p);
    EXPECT_EQ(result.status, HistoryStatus::not_replaced);
    const std::string kept = p.history.history_replacement.temp_name();
    EXPECT_TRUE(result.message.starts_with("Cannot rename file: " + kept + " (")) << result.message;
    EXPECT_TRUE(result.message.ends_with(")\n")) << result.message;
    EXPECT_TRUE(kept.starts_with("history-") && kept.ends_with(".$$$")) << kept;
    EXPECT_EQ(dir.read(kept), dos_file({current_settings_line(p), "new"}));
}

TEST_F(HistoryTest, TheTemporaryFileAFailedRenameNamesOutlivesTheRun) {
    dir.write("history.txt", dos_file({EXAMPLE_LINE}));
    std::string kept;
    std::string expected;
    {
        FakeConsole run_console;
        HistoryRun run{run_console};
        ASSERT_TRUE(open_history(run).ok());
        const std::string text = "new";
        std::copy(text.begin(), text.end(), run.text.compose_buffer.begin());
        run.text.compose_length = static_cast<std::int16_t>(text.size());
        ASSERT_TRUE(write_history_file(run));
        run.history_list.history_stream.close();
        std::filesystem::remove(dir.path() / "history.txt");
        std::filesystem::create_directory(dir.path() / "history.txt");
        dir.write("history.txt/keep", "x");
        ASSERT_EQ(replace_history_file(run).status, HistoryStatus::not_replaced);
        kept = run.history.history_replacement.temp_name();
        expected = dos_file({current_settings_line(run), "new"});
    }
    // The run is over and its state gone, as at the program's exit: the new
    // history is still there.
    EXPECT_EQ(dir.read(kept), expected);
}

struct LeftOverCase {
    const char* name;
    std::function<void(const TempDir&)> plant;  // makes the leftover at "history.$$$"
};

TEST_F(HistoryTest, ALeftOverTemporaryFileIsLeftAlone) {
    const LeftOverCase cases[] = {
        {"a file", [](const TempDir& d) { d.write("history.$$$", "older crash"); }},
        {"a directory",
         [](const TempDir& d) { std::filesystem::create_directory(d.path() / "history.$$$"); }},
    };
    for (const LeftOverCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir.path() / "history.$$$");
        c.plant(dir);
        FakeConsole fresh_console;
        HistoryRun fresh{fresh_console};
        dir.write("history.txt", dos_file({EXAMPLE_LINE, "old"}));
        ASSERT_TRUE(open_history(fresh).ok());
        std::memcpy(fresh.text.compose_buffer.data(), "new", 4);
        fresh.text.compose_length = 3;
        ASSERT_TRUE(write_history_file(fresh));
        ASSERT_TRUE(replace_history_file(fresh).ok());
        EXPECT_EQ(dir.read("history.txt"), dos_file({current_settings_line(fresh), "new", "old"}));
        EXPECT_EQ(names_in(dir), (std::vector<std::string>{"history.$$$", "history.txt"}));
    }
}

}  // namespace
}  // namespace kobiran
