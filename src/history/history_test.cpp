/*
 * Checks how the history file is found and how its first line becomes settings and is written
 * back. The HistoryTest cases put files into dir, open them and compare the resulting state, the
 * message and the place where history_stream stands. The SettingsLine cases call
 * apply_settings_line and format_settings_line directly, without a file. The bare name is looked
 * for first and data_dir second, so both places must be arranged before the open call.
 */
#include "history/history.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "dos/cp932.h"
#include "history/history_fixture.h"
#include "history/settings_line.h"
#include "history/setup_hint.h"

namespace kobiran {
namespace {

TEST_F(HistoryTest, OpensInTheCurrentDirectoryFirst) {
    dir.write("history.txt", dos_file({DEFAULT_LINE}));
    const HistoryResult result = open_history_files(p);
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(result.exit_status(), 0);
    EXPECT_EQ(p.history.data_dir, "");
    EXPECT_EQ(p.history.history_path, "history.txt");
    EXPECT_EQ(p.history.history_temp_path, "history.$$$");
    EXPECT_TRUE(p.history_list.history_stream.is_open());
    // The temporary file is made only when the new contents are written.
    EXPECT_FALSE(dir.exists("history.$$$"));
}

TEST_F(HistoryTest, FallsBackToTheDataDirectory) {
    std::filesystem::create_directory(dir.path() / "kbrdat");
    dir.write("kbrdat/history.txt", dos_file({DEFAULT_LINE, "窓"}));
    // The trailing slash is needed: the paths expected below are data_dir with the file name put
    // straight after it.
    p.history.data_dir = dir.file("kbrdat") + "/";
    ASSERT_TRUE(open_history_files(p).ok());
    EXPECT_EQ(p.history.data_dir, dir.file("kbrdat") + "/");
    EXPECT_EQ(p.history.history_path, dir.file("kbrdat") + "/history.txt");
    EXPECT_EQ(p.history.history_temp_path, dir.file("kbrdat") + "/history.$$$");
    EXPECT_FALSE(dir.exists("kbrdat/history.$$$"));
}

TEST_F(HistoryTest, ReportsWhichFileCouldNotBeOpened) {
    // This directory is never created, so both places lack the file and the search runs to its
    // end.
    p.history.data_dir = dir.file("nowhere") + "/";
    HistoryResult result = open_history_files(p);
    EXPECT_EQ(result.status, HistoryStatus::history_missing);
    // The "Cannot open file" line first, then where the program looked and what to do.
    EXPECT_EQ(result.message, "Cannot open file: history.txt \n" + history_setup_hint(system_files()));
    EXPECT_TRUE(result.message.ends_with("\n"));
    EXPECT_EQ(result.exit_status(), 1);
}

// A link named history.txt under which no file can be had is no missing
// history: it is told as what it is, and the data directory's history is not
// taken instead (it would be rewritten in its place).
struct BrokenLinkCase {
    const char* name;
    const char* link_to;  // "" : a link to itself
    const char* message;
};

TEST_F(HistoryTest, ABrokenHistoryLinkIsToldAndTheDataDirectoryIsNotUsed) {
    std::filesystem::create_directory(dir.path() / "kbrdat");
    // A good history in the data directory makes a wrong fallback visible: it would open and give
    // ok instead of not_a_file.
    dir.write("kbrdat/history.txt", dos_file({DEFAULT_LINE, "窓"}));
    p.history.data_dir = dir.file("kbrdat") + "/";
    const BrokenLinkCase cases[] = {
        {"dangling", "gone/history.txt",
         "history.txt is a link to gone/history.txt which does not exist\n"},
        {"looping", "",
         "history.txt is a link that leads round in a loop\n"},
    };
    for (const BrokenLinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the link itself, not its target. Without this the second case would find the
        // name taken, and the failed creation would skip the test.
        std::filesystem::remove(dir.path() / "history.txt");
        std::error_code refused;
        // A relative target is resolved from the link's own directory, so a link to "history.txt"
        // leads back to itself.
        std::filesystem::create_symlink(*c.link_to == 0 ? "history.txt" : c.link_to,
                                        dir.path() / "history.txt", refused);
        // The skip leaves the whole test, so the throwing create_symlink further down is reached
        // only where links can be made.
        if (refused) GTEST_SKIP() << "no symbolic link can be made here: " << refused.message();
        FakeConsole fresh_console;
        HistoryRun fresh{fresh_console};
        fresh.history.data_dir = p.history.data_dir;
        const HistoryResult result = open_history_files(fresh);
        EXPECT_EQ(result.status, HistoryStatus::not_a_file);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(result.exit_status(), 1);
        EXPECT_FALSE(fresh.history_list.history_stream.is_open());
    }
    // The same for the data directory's history when it is the one used.
    std::filesystem::remove(dir.path() / "history.txt");
    // The name must be free before the link can take it. With the current directory's link gone
    // too, the search now reaches data_dir.
    std::filesystem::remove(dir.path() / "kbrdat/history.txt");
    std::filesystem::create_symlink("nowhere.txt", dir.path() / "kbrdat/history.txt");
    const HistoryResult result = open_history_files(p);
    EXPECT_EQ(result.status, HistoryStatus::not_a_file);
    EXPECT_EQ(result.message, dir.file("kbrdat") + "/history.txt is a link to nowhere.txt which does not exist\n");
}

struct SettingsCase {
    const char* name;
    std::string first_line;
    // 21 values for the 22 fields after the tag, because the version is read but not kept.
    const char* expected;  // every remembered value, in the order of the line
};

TEST_F(HistoryTest, ReadsTheSettingsLine) {
    // A field that does not match stops the scan, while a number that does not fit is only passed
    // over. With "45 1 x" the angle is 45, kana_mode 1 and the rest stay built in; with 40000 as
    // the angle, above 32767, the angle stays 0 but the next 1 is still read. The mouse values
    // tell whether the tag was accepted: "#history" alone turns their 0 into 4, while "#historyX"
    // returns before that step and leaves 0.
    const SettingsCase cases[] = {
        {"the example line", EXAMPLE_LINE, "45 1 0 0 2 5 -1 1.20 1 3 21 4 e0 2 -1 6 6 3 1 4 2"},
        {"written with version 150", "#history v150 90 0 1 1 7 0 -1 2.40 2 8 35 9 e5 11 3 4 5 6 2 7 1",
         "90 0 1 1 7 0 -1 2.40 2 8 35 9 e5 11 3 4 5 6 2 7 1"},
        {"mouse values 0 0 0 become 4", "#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 0 0 0 0 0 0",
         "0 0 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 4 4 4 0 0 0"},
        {"the kana word with both bits", "#history v200 0 3 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 4 4 4 0 5 6",
         "0 3 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 4 4 4 0 5 6"},
        {"no settings line: built-in values", "窓", "0 0 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 0 0 0 0 0 0"},
        {"a longer first word is no tag", "#historyX v200 45 1 0 0 2 5 -1 1.20 1 3 21 4 e0 2 -1 6 6 3 1 4 2",
         "0 0 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 0 0 0 0 0 0"},
        {"fewer fields: the rest keep their values", "#history v200 45 1 0 0 2",
         "45 1 0 0 2 3 15 0.80 0 1 1 1 e3 0 0 4 4 4 0 0 0"},
        {"the tag alone", "#history", "0 0 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 4 4 4 0 0 0"},
        {"a non-number ends the scan", "#history v200 45 1 x 1 2 5 -1 1.20 1 3 21 4 e0 2 -1 6 6 3 1 4 2",
         "45 1 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 4 4 4 0 0 0"},
        {"a missing prefix ends the scan", "#history v200 45 1 0 0 2 5 -1 1.20 1 3 21 4 0 2 -1 6 6 3 1 4 2",
         "45 1 0 0 2 5 -1 1.20 1 3 21 4 e3 0 0 4 4 4 0 0 0"},
        {"numbers beyond 16 bits keep the built-in value",
         "#history v99999999999999999999 40000 1 0 0 2 -32769 -1 1.20 1 3 32767 4 e0 2 -32768 6 6 3 1 4 2",
         "0 1 0 0 2 3 -1 1.20 1 3 32767 4 e0 2 -32768 6 6 3 1 4 2"},
        {"a spacing beyond a float keeps the built-in value",
         "#history v200 45 1 0 0 2 5 -1 1e39 1 3 21 4 e0 2 -1 6 6 3 1 4 2",
         "45 1 0 0 2 5 -1 0.80 1 3 21 4 e0 2 -1 6 6 3 1 4 2"},
        {"a spacing that is no number ends the scan",
         "#history v200 45 1 0 0 2 5 -1 x 1 3 21 4 e0 2 -1 6 6 3 1 4 2",
         "45 1 0 0 2 5 -1 0.80 0 1 1 1 e3 0 0 4 4 4 0 0 0"},
        {"a spacing of nan is read over",
         "#history v200 45 1 0 0 2 5 -1 nan 1 3 21 4 e0 2 -1 6 6 3 1 4 2",
         "45 1 0 0 2 5 -1 0.80 1 3 21 4 e0 2 -1 6 6 3 1 4 2"},
        {"a spacing of infinity is read over",
         "#history v200 45 1 0 0 2 5 -1 -INFINITY 1 3 21 4 e0 2 -1 6 6 3 1 4 2",
         "45 1 0 0 2 5 -1 0.80 1 3 21 4 e0 2 -1 6 6 3 1 4 2"},
        {"signs and extra blanks as the scan allows them",
         "  #history  v 200\t+45 1 0 0 2 5 -1 +.5 1 3 21 4 e 0 2 -1 6 6 3 1 4 2",
         "45 1 0 0 2 5 -1 0.50 1 3 21 4 e0 2 -1 6 6 3 1 4 2"},
    };
    for (const auto& c : cases) {
        FakeConsole fresh_console;
        // Each case needs a new run, since fields that are not read keep their values and would
        // otherwise show those of the case before.
        HistoryRun fresh{fresh_console};
        dir.write("history.txt", dos_file({utf8_to_cp932(c.first_line), "second"}));
        ASSERT_TRUE(open_history(fresh).ok());
        EXPECT_EQ(remembered(fresh), c.expected) << c.name;
        std::array<char, 128> next{};
        // Holds for the cases without a tag as well: the first line is used up whether or not it
        // carried settings.
        fresh.history_list.history_stream.read_line(next.data(), next.size());
        EXPECT_STREQ(next.data(), "second\n") << c.name << ": the list starts on the second line";
    }
}

TEST_F(HistoryTest, AnOverLongFirstLineIsConsumedWhole) {
    // All the fields lie before the 200 blanks, so "tail" is never scanned. If only part of the
    // line were consumed, the next read would return its remainder instead of "second".
    dir.write("history.txt", dos_file({EXAMPLE_LINE + std::string(200, ' ') + "tail", "second"}));
    start();
    EXPECT_EQ(remembered(p), "45 1 0 0 2 5 -1 1.20 1 3 21 4 e0 2 -1 6 6 3 1 4 2");
    std::array<char, 128> next{};
    p.history_list.history_stream.read_line(next.data(), next.size());
    EXPECT_STREQ(next.data(), "second\n");
}

TEST(SettingsLine, WritesTheBuiltInValuesAsTheKnownLine) {
    TextSettings settings;
    MouseState mouse;
    // The formatter writes these values as they are; only apply_settings_line turns 0 into 4, so
    // the test sets them itself.
    mouse.mouse_x_step = mouse.mouse_y_step = 4;
    RememberedValues remembered;
    remembered.mouse_hash_value = 4;
    const DictionaryPosition dictionary;
    EXPECT_EQ(format_settings_line(settings, mouse, remembered, dictionary), DEFAULT_LINE + "\n");
}

TEST(SettingsLine, ReadThenWrittenGivesTheSameLine) {
    TextSettings settings;
    MouseState mouse;
    RememberedValues remembered;
    ASSERT_TRUE(apply_settings_line(EXAMPLE_LINE, {settings, mouse, remembered}));
    // The formatter takes fields 22 and 23 from this argument and ignores the resume values in
    // remembered, so the 4 and 2 just read must be handed over here.
    const DictionaryPosition dictionary{remembered.resume_index, remembered.resume_section};
    // Equality needs an input already in the written form: a spacing of ".5" would come back as
    // "0.50".
    EXPECT_EQ(format_settings_line(settings, mouse, remembered, dictionary), EXAMPLE_LINE + "\n");
}

}  // namespace
}  // namespace kobiran
