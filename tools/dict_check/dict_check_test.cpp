/*
 * Checks the dictionary checker at two levels. The DictCheck tests write a dictionary, pass it to
 * check_dictionary and compare the findings, the section summaries and the text of
 * format_dict_report. The DictCheckTool tests run the built program through the shell and compare
 * its exit status and what it wrote to stdout and stderr. Each test works in its own TempDir,
 * which holds the input files and, for the program, the two captured streams. As each run
 * overwrites those streams, a test has to read them before it starts the next run.
 */
#include "dict_check/dict_check.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dos/cp932.h"
#include "shell_command.h"
#include "temp_dir.h"

namespace kobiran {
namespace {

// UTF-8 lines as a Shift-JIS DOS file.
std::string sjis_file(const std::vector<std::string>& lines) {
    // Every line gets its CR LF, the last one too, so {"/a", "x"} becomes the 7 bytes of /a, CR
    // LF, x, CR LF. An empty string in the list becomes an empty line and still counts in the line
    // numbers the tests expect.
    std::string bytes;
    for (const std::string& line : lines) bytes += utf8_to_cp932(line) + "\r\n";
    return bytes;
}

// Counts copies of the piece, not bytes: 50 times one kanji is 150 bytes of UTF-8 but 100 of
// Shift-JIS. With times at 0 or below the result is empty.
std::string repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

std::vector<std::string> items(const std::string& stem, int count) {
    std::vector<std::string> lines;
    for (int k = 1; k <= count; ++k) lines.push_back(stem + std::to_string(k));
    return lines;
}

// Takes the left list by value, so it can be extended and returned while the caller's list stays
// as it was. A bare brace list cannot be an operand of +, which is why the callers spell out
// std::vector<std::string>{...}.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Filled by position in the table, so the order of the three fields must not change.
struct Expected {
    int line;
    // False marks a mere note: !!x7 is explained and works as written, while !!x0 has its value
    // replaced and is therefore true.
    bool lost;
    std::string words;  // a part of the finding's text
};

// One file and everything the checker must say about it. The name only labels a failure.
struct Case {
    const char* name;
    // Written to the file as it stands. Cases that bypass sjis_file need exact bytes: UTF-8 text,
    // broken Shift-JIS, or stray CR and Ctrl-Z bytes. The NUL case passes its length of 11,
    // because a string built from the bare literal would end at the NUL.
    std::string bytes;
    std::vector<Expected> findings;  // all of them, in order
};

// Runs every case through the same steps: write the bytes, check the file, then compare the
// findings one by one with the table.
TEST(DictCheck, TellsWhatKobiranDropsOrChanges) {
    const std::vector<std::string> twenty_two_sections = [] {
        std::vector<std::string> lines;
        for (int k = 1; k <= 22; ++k)
            lines = lines + std::vector<std::string>{"/s" + std::to_string(k), "x"};
        return lines;
    }();
    const Case cases[] = {
        {"a clean file", sjis_file({"/和室", "六畳", "//", "八畳"}), {}},
        {"lines before the first header",
         sjis_file({"前書き", "", "/和室", "六畳"}),
         {{1, true, "lines 1 to 2 come before the first section header and are never shown"}}},
        {"only empty lines before the first header", sjis_file({"", "/和室", "六畳"}), {}},
        {"no header at all", sjis_file({"六畳", "八畳"}), {{0, true, "no section header"}}},
        {"sections past the 20th",
         sjis_file(twenty_two_sections),
         {{41, true,
           "the 21st section header \xE3\x80\x8C/s21\xE3\x80\x8D: KOBIRAN indexes 20 "
           "sections, so lines 41 to 44 (2 sections) can never be shown"}}},
        {"a line longer than 127 bytes",
         sjis_file({"/a", std::string(130, 'x')}),
         {{2, true, "the line is 130 bytes long: KOBIRAN reads it as 2 rows of at most 127 bytes"},
          {2, true, "the item is 127 bytes"}}},
        {"a long line whose second row begins with a slash",
         sjis_file({"/a", std::string(127, 'x') + "/b"}),
         {{2, true, "its row from byte 128 begins with \"/\""},
          {2, true, "the item is 127 bytes"}}},
        {"pages past the 60th",
         sjis_file(std::vector<std::string>{"/a"} + items("i", 1205) +
                   std::vector<std::string>{"/b", "y"}),
         {{1201, true,
           "lines 1201 to 1206 of section \xE3\x80\x8C"
           "a   \xE3\x80\x8D lie past its "
           "60th page and are never shown"}}},
        {"exactly 60 full pages", sjis_file(std::vector<std::string>{"/a"} + items("i", 1199)), {}},
        {"a label cut to 4 bytes",
         sjis_file({"/和室洋室", "x"}),
         {{1, true,
           "is cut to its first 4 bytes: the section column shows \xE3\x80\x8C和室\xE3\x80\x8D"}}},
        {"a two-byte character cut at the label's end",
         sjis_file({"/abc漢字", "x"}),
         {{1, true, "its two-byte character \xE3\x80\x8C漢\xE3\x80\x8D starts at the 4th byte"}}},
        {"bytes that are not Shift-JIS",
         "/a\r\n\x85\x40x\r\nok\xFF\r\n\x82\r\n",
         {{2, true, "byte 1: the bytes 0x85 0x40 are no character of CP932"},
          {3, true, "byte 3: the byte 0xFF is not Shift-JIS"},
          {4, true,
           "byte 1: the first byte 0x82 of a two-byte character stands at the line's end"}}},
        {"a NUL byte", std::string("/a\r\nab\0cd\r\n", 11), {{2, true, "byte 3: a NUL byte"}}},
        {"a file saved as UTF-8",
         "/和室\n会議室\n",
         {{0, false, "the file is saved as UTF-8: KOBIRAN converts it to Shift-JIS (CP932)"}}},
        {"a UTF-8 file with a byte order mark",
         "\xEF\xBB\xBF/和室\r\n会議室\r\n",
         {{0, false, "the file is saved as UTF-8 with a byte-order mark: KOBIRAN converts it"}}},
        // Lines and lengths as KOBIRAN reads them: the file's lines, in
        // Shift-JIS bytes (50 kanji are 150 bytes of UTF-8 but 100 of Shift-JIS).
        {"a UTF-8 file with characters that have no Shift-JIS form",
         "前書き\n/洋菓\nカフェ café crème\n" + repeated("漢", 50) + "\n🍣\n",
         {{0, false, "saved as UTF-8"},
          {1, true, "line 1 comes before the first section header"},
          {3, true,
           "character 8 \xE3\x80\x8C\xC3\xA9\xE3\x80\x8D (U+00E9) has no Shift-JIS form: KOBIRAN "
           "shows \xE3\x80\x93 in its place and never places the item (and 1 more such "
           "characters in the line)"},
          {4, true, "the item is 100 bytes"},
          {5, true, "character 1 \xE3\x80\x8C\xF0\x9F\x8D\xA3\xE3\x80\x8D (U+1F363) has no"}}},
        // Shift-JIS holds them, but as another character: the item placed has that one.
        {"a UTF-8 file with characters that Shift-JIS writes in another form",
         "/記号\n1−2 〜 3\n〜\n—\n",
         {{0, false, "saved as UTF-8"},
          {2, true,
           "character 2 \xE3\x80\x8C\xE2\x88\x92\xE3\x80\x8D (U+2212) is written in "
           "Shift-JIS as \xE3\x80\x8C\xEF\xBC\x8D\xE3\x80\x8D (U+FF0D): KOBIRAN shows and "
           "places that character instead (and 1 more such characters in the line)"},
          {3, true,
           "character 1 \xE3\x80\x8C\xE3\x80\x9C\xE3\x80\x8D (U+301C) is written in "
           "Shift-JIS as \xE3\x80\x8C\xEF\xBD\x9E\xE3\x80\x8D (U+FF5E)"},
          {4, true, "(U+2014) is written in Shift-JIS as"}}},
        {"a UTF-8 file whose characters Shift-JIS writes as they are",
         "/記号\n\xEF\xBC\x8D\xEF\xBD\x9E\xE2\x80\x95 ×÷\n",
         {{0, false, "saved as UTF-8"}}},
        {"an Edit item", sjis_file({"/a", "Edit this dictionary"}), {{2, false, "an Edit item"}}},
        {"item macros",
         sjis_file(
             {"/a", "!!x7", "!!x0", "!!y", "!!#9", "!!/5", "!!-3 gap", "!!-a", "!!z1", "!!#"}),
         {{2, false, "item macro !!x7: Space sets the mouse's horizontal step to 7"},
          {3, true,
           "its value \xE3\x80\x8C"
           "0\xE3\x80\x8D is not a digit from 1 to 9, so Space "
           "sets the mouse's horizontal step to 4 instead"},
          {4, true,
           "item macro !!y: no value follows, so Space sets the mouse's vertical step to 4"},
          {5, true, "sets the mouse hash value to 3 instead"},
          {6, true, "sets the leader's angle snap to 0 instead"},
          {7, false, "sets the gap between leader and text to 4 half-character widths"},
          {8, true,
           "item macro !!-: its value \xE3\x80\x8C"
           "a\xE3\x80\x8D is not a digit from 0 "
           "to 9: it cannot set the gap"},
          {10, true, "item macro !!#: no value follows: it cannot set the mouse hash value"}}},
        {"items too long for the text",
         sjis_file({"/a", std::string(66, 'a'), std::string(67, 'b'), std::string(65, 'c') + "漢",
                    std::string(80, 'd')}),
         {{3, true,
           "the item is 67 bytes: the list shows its first 67 columns, and Space or "
           "Enter puts only its first 66 bytes into the text"},
          {5, true, "the item is 80 bytes"}}},
        {"a Ctrl-Z inside the file",
         "/a\r\nx\r\n\x1ay\r\n",
         {{3, true, "a Ctrl-Z byte ends the file here: the 3 bytes after it are never read"}}},
        {"a Ctrl-Z at the end", "/a\r\nx\r\n\x1a", {}},
        {"a CR without a line feed",
         "/a\rx\r\ny\r\n",
         {{1, true, "a CR byte without a line feed"}}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        dir.write("dict.TWD", c.bytes);
        const DictCheck check = check_dictionary(system_files(), dir.file("dict.TWD"));
        // Fatal, as an unreadable file leaves no findings to compare. It ends the whole test, so
        // the cases after it do not run.
        ASSERT_TRUE(check.readable) << c.name << ": " << check.error;
        // Has to come before the loop, which indexes the checker's findings by the table's count
        // and would read past the end if there were fewer. It also catches findings that the table
        // does not name, and prints the whole report to show them.
        ASSERT_EQ(check.findings.size(), c.findings.size())
            << c.name << ":\n"
            << format_dict_report("dict.TWD", check);
        // Gathers whether any finding is marked lost, to hold against loses_something() below. A
        // file with notes only, such as one saved as plain UTF-8, must give false.
        bool lost = false;
        for (std::size_t i = 0; i < c.findings.size(); ++i) {
            const DictFinding& f = check.findings[i];
            EXPECT_EQ(f.line, c.findings[i].line) << c.name << ": " << f.text;
            EXPECT_EQ(f.lost, c.findings[i].lost) << c.name << ": " << f.text;
            // Looks for a part of the text only, so the table can leave out wording that a case is
            // not about.
            EXPECT_NE(f.text.find(c.findings[i].words), std::string::npos)
                << c.name << ": " << f.text;
            lost = lost || f.lost;
        }
        EXPECT_EQ(check.loses_something(), lost) << c.name;
    }
}

TEST(DictCheck, SummarisesTheSectionsAsKobiranShowsThem) {
    TempDir dir;
    dir.write("dict.TWD", sjis_file(std::vector<std::string>{"/住宅"} + items("室", 45) +
                                    std::vector<std::string>{"/a", "x", "//", "y", "/abc漢字"}));
    const DictCheck check = check_dictionary(system_files(), dir.file("dict.TWD"));
    // Fatal, because the lines below index the three sections directly.
    ASSERT_EQ(check.sections.size(), 3u);
    EXPECT_EQ(check.sections[0].label, "住宅");
    EXPECT_EQ(check.sections[0].line, 1);
    EXPECT_EQ(check.sections[0].items, 45);
    // The header and 45 items are 46 rows; at 20 rows a page that fills two pages and starts a
    // third.
    EXPECT_EQ(check.sections[0].pages, 3);
    // A label shorter than the 4 columns is padded with blanks, so "a" gets three.
    EXPECT_EQ(check.sections[1].label, "a   ");
    EXPECT_EQ(check.sections[1].line, 47);
    EXPECT_EQ(check.sections[1].items, 2);
    // The "//" between x and y starts a new page although the first is far from full. It is not
    // counted as an item, hence 2 items on 2 pages.
    EXPECT_EQ(check.sections[1].pages, 2);
    // The first byte of the kanji would be the 4th byte of the label and its second byte falls
    // outside, so a blank stands there instead of half a character.
    EXPECT_EQ(check.sections[2].label, "abc ");
    EXPECT_EQ(check.sections[2].items, 0);
    const std::string report = format_dict_report("dict.TWD", check);
    // The total adds up the sections: 45 + 2 + 0 items.
    EXPECT_NE(report.find("dict.TWD: Shift-JIS, 3 sections, 47 items\n"), std::string::npos) << report;
    EXPECT_NE(report.find("   1 住宅  line 1: 45 items on 3 pages\n"), std::string::npos) << report;
    EXPECT_NE(report.find("dict.TWD:51: warning: the section label"), std::string::npos) << report;
    EXPECT_NE(report.find("dict.TWD: 1 warning: KOBIRAN drops or changes what it names\n"),
              std::string::npos)
        << report;
}

// Saves the same dictionary in three encodings; apart from the encoding's name, the first line of
// the report must not differ.
TEST(DictCheck, NamesTheEncodingItFound) {
    TempDir dir;
    struct EncodingCase {
        std::string bytes;
        const char* head;
    } const cases[] = {
        {sjis_file({"/和室", "六畳", "八畳"}), "dict.TWD: Shift-JIS, 1 section, 2 items\n"},
        {"/和室\n六畳\n八畳\n", "dict.TWD: UTF-8, 1 section, 2 items\n"},
        {"\xEF\xBB\xBF/和室\r\n六畳\r\n八畳\r\n",
         "dict.TWD: UTF-8 with a byte-order mark, 1 section, 2 items\n"},
    };
    for (const EncodingCase& c : cases) {
        dir.write("dict.TWD", c.bytes);
        const DictCheck check = check_dictionary(system_files(), dir.file("dict.TWD"));
        const std::string report = format_dict_report("dict.TWD", check);
        // Takes the first line with its line feed. Without any line feed npos + 1 wraps to 0, so
        // the comparison gets an empty string and fails.
        EXPECT_EQ(report.substr(0, report.find('\n') + 1), c.head) << report;
        // The note that a UTF-8 file gets converted is no loss, so it must not count as one.
        EXPECT_FALSE(check.loses_something()) << report;
        EXPECT_EQ(check.sections.at(0).label, "和室");
    }
    // UTF-8 with one bad byte in line 3: not called Shift-JIS, and the line
    // named.
    dir.write("dict.TWD", "/和室\n六畳\n八\xFF畳\n");
    // The byte 0xFF occurs nowhere in UTF-8, so the file falls back to Shift-JIS. Its section and
    // items are still counted, since "/" and the line feed are the same single bytes in both
    // encodings.
    const DictCheck check = check_dictionary(system_files(), dir.file("dict.TWD"));
    const std::string report = format_dict_report("dict.TWD", check);
    EXPECT_EQ(report.substr(0, report.find('\n') + 1),
              "dict.TWD: not valid UTF-8, read as Shift-JIS, 1 section, 2 items\n")
        << report;
    EXPECT_EQ(check.bad_utf8_line, 3);
    EXPECT_TRUE(check.loses_something());
    EXPECT_NE(report.find("dict.TWD:3: warning: a byte that no UTF-8 character has"),
              std::string::npos)
        << report;
}

// Runs the built tool through the shell; returns its exit status.
int run_tool(const std::string& arguments, const TempDir& dir) {
    // The arguments go into the command line as they are, so that a caller can pass options and
    // several files; each path must therefore be quoted by the caller. Output lands in the files
    // stdout and stderr of the given directory, where the tests read it back.
    return run_shell_command(shell_quote(KOBIRAN_TOOL_kobiran_dict_check) + " " + arguments + " >" +
                             shell_quote(dir.file("stdout")) + " 2>" +
                             shell_quote(dir.file("stderr")));
}

// Pins the three exit statuses: 0 when nothing is lost, 1 when a file loses something or cannot be
// read, 2 when the command line itself is wrong.
TEST(DictCheckTool, ExitStatusSaysWhetherAnythingIsLost) {
    TempDir dir;
    dir.write("good.TWD", sjis_file({"/和室", "六畳"}));
    dir.write("bad.TWD", sjis_file({"前", "/和室", "六畳"}));
    EXPECT_EQ(run_tool(shell_quote(dir.file("good.TWD")), dir), 0);
    // Compares the whole output, so any change to the report's layout shows here. The report
    // repeats the path as it was given, not just the file's name.
    EXPECT_EQ(dir.read("stdout"), dir.file("good.TWD") +
                                      ": Shift-JIS, 1 section, 1 item\n"
                                      "   1 和室  line 1: 1 item on 1 page\n" +
                                      dir.file("good.TWD") + ": nothing is lost or changed\n");
    EXPECT_EQ(dir.read("stderr"), "");

    // One file with a loss is enough for status 1, even next to a good one.
    EXPECT_EQ(run_tool(shell_quote(dir.file("good.TWD")) + " " + shell_quote(dir.file("bad.TWD")), dir), 1);
    EXPECT_NE(
        dir.read("stdout").find(dir.file("bad.TWD") +
                                ":1: warning: line 1 comes before the first section header and is "
                                "never shown\n"),
        std::string::npos)
        << dir.read("stdout");

    EXPECT_EQ(run_tool(shell_quote(dir.file("missing.TWD")), dir), 1);
    EXPECT_EQ(dir.read("stderr"),
              dir.file("missing.TWD") + ": cannot read the file: No such file or directory\n");
    // A name whose directory part is a file is missing too.
    const std::string under_a_file = dir.file("good.TWD") + "/x.TWD";
    // POSIX systems report this as ENOTDIR, with a text of its own; the message must still be the
    // one for a missing file.
    EXPECT_EQ(run_tool(shell_quote(under_a_file), dir), 1);
    EXPECT_EQ(dir.read("stderr"),
              under_a_file + ": cannot read the file: No such file or directory\n");
#ifndef _WIN32
    // Any other refusal is told with the system's reason (root reads every
    // file, but not through a link to itself).
    std::filesystem::create_symlink("loop.TWD", dir.path() / "loop.TWD");
    // Opening a link that leads to itself fails with ELOOP. The expected text comes from strerror
    // because its wording depends on the C library.
    EXPECT_EQ(run_tool(shell_quote(dir.file("loop.TWD")), dir), 1);
    EXPECT_EQ(dir.read("stderr"),
              dir.file("loop.TWD") + ": cannot read the file: " + std::strerror(ELOOP) + "\n");
#endif
    EXPECT_EQ(run_tool("", dir), 2);
    // 34 is the length of the usage line with its line feed, and 42 below that of the option
    // message. Whatever follows them is left open.
    EXPECT_EQ(dir.read("stderr").substr(0, 34), "usage: kobiran_dict_check FILE...\n");
    EXPECT_EQ(run_tool("--bogus", dir), 2);
    EXPECT_EQ(dir.read("stderr").substr(0, 42), "kobiran_dict_check: unknown option --bogus");
    // Help that was asked for is a success and goes to stdout; the same usage text after a mistake
    // goes to stderr with status 2.
    EXPECT_EQ(run_tool("--help", dir), 0);
    EXPECT_EQ(dir.read("stdout").substr(0, 34), "usage: kobiran_dict_check FILE...\n");
    EXPECT_EQ(dir.read("stderr"), "");
    // A file whose name begins with "-" follows "--".
    dir.write("-x.TWD", sjis_file({"/和室", "六畳"}));
    // Changes into the directory first, because a path from dir.file() would not begin with "-"
    // and so would not exercise the "--". The path of the tool has to stay valid after that
    // change.
    const std::string in_dir = shell_change_directory(dir.path().string()) + " && " +
                               shell_quote(KOBIRAN_TOOL_kobiran_dict_check) + " -- -x.TWD >" +
                               null_device();
    EXPECT_EQ(run_shell_command(in_dir), 0);
}

// Fixes the full report for a UTF-8 file in its order: summary, sections, note, warning, verdict,
// and last the offer to convert. The note is not counted in the verdict's "1 warning".
TEST(DictCheckTool, TheReportOfAUtf8FileNamesWhatHasNoShiftJisForm) {
    TempDir dir;
    dir.write("cafe.TWD", "\xEF\xBB\xBF/洋菓\r\nケーキ\r\nカフェ café\r\n");
    EXPECT_EQ(run_tool(shell_quote(dir.file("cafe.TWD")), dir), 1);
    const std::string name = dir.file("cafe.TWD");
    // Positions count characters, not bytes: three kana, a blank and "caf" come first, so é is
    // character 8, although it starts at byte 14 of its line.
    EXPECT_EQ(dir.read("stdout"),
              name + ": UTF-8 with a byte-order mark, 1 section, 2 items\n"
                     "   1 洋菓  line 1: 2 items on 1 page\n" +
                  name +
                  ": note: the file is saved as UTF-8 with a byte-order mark: KOBIRAN converts "
                  "it to Shift-JIS (CP932) line for line as it reads it; the byte counts below "
                  "are those of Shift-JIS\n" +
                  name +
                  ":3: warning: character 8 「é」 (U+00E9) has no Shift-JIS form: KOBIRAN shows "
                  "〓 in its place and never places the item\n" +
                  name + ": 1 warning: KOBIRAN drops or changes what it names\n" + name +
                  ": a Shift-JIS copy with CR LF line ends, as the MS-DOS editors read it: "
                  "kobiran_dict_check --to-shift-jis " +
                  name +
                  " OUT (refused, with each line and column, while a character has no Shift-JIS "
                  "form)\n");
}

TEST(DictCheckTool, TheConversionIsCalledRefusedOnlyForAFileThatHasACharacterWithoutAForm) {
    TempDir dir;
    dir.write("room.TWD", "/和室\n六畳\n");
    EXPECT_EQ(run_tool(shell_quote(dir.file("room.TWD")), dir), 0);
    const std::string name = dir.file("room.TWD");
    // Kept in a variable because the conversion run below overwrites the captured stdout.
    const std::string out = dir.read("stdout");
    // The line feed directly after OUT is part of the match, so nothing may be appended to the
    // suggested command here.
    EXPECT_NE(out.find(name + ": nothing is lost or changed\n" + name +
                       ": a Shift-JIS copy with CR LF line ends, as the MS-DOS editors read it: "
                       "kobiran_dict_check --to-shift-jis " +
                       name + " OUT\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("refused"), std::string::npos) << out;
    // Runs the command that the report suggests and expects it to succeed for this file.
    EXPECT_EQ(run_tool("--to-shift-jis " + shell_quote(name) + " " + shell_quote(dir.file("out.TWD")), dir), 0)
        << dir.read("stderr");
}

TEST(DictCheckTool, TheSampleDictionariesLoseNothing) {
    // Written out as the demo writes them, then checked by the built tool.
    if (!shell_runs_posix_scripts()) GTEST_SKIP() << "scripts/make-dictionaries.sh needs a POSIX shell";
    TempDir dir;
    const std::string source = std::string(KOBIRAN_SOURCE_DIR) + "/data/dictionaries";
    const std::string make =
        std::string(KOBIRAN_SOURCE_DIR) + "/scripts/make-dictionaries.sh " + shell_quote(dir.file("out"));
    // Fatal, as the comparisons below need the files the script writes.
    ASSERT_EQ(std::system(make.c_str()), 0);
    const char* names[] = {"あ", "か", "さ", "た", "な",   "は",
                           "ま", "や", "ら", "わ", "室名", "図名"};
    // Collects the quoted paths, each with a blank before it, for a single run of the tool over
    // all the dictionaries.
    std::string files;
    for (const char* name : names) {
        const std::string path = dir.file("out") + "/" + name + ".TWD";
        files += " " + shell_quote(path);
        // The same bytes as the source converted here, every character kept.
        std::ifstream in(source + "/" + name + ".txt", std::ios::binary);
        const std::string utf8((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        int dropped = 0;
        std::string expected;
        // Splits at line feeds and converts line by line. For "a\nb" the first round takes bytes 0
        // to 1, the second starts at 2 and ends at the size, 3; then at is 4 and the loop stops. A
        // final line without a line feed still gets its CR LF, and a final line feed adds no empty
        // line.
        for (std::size_t at = 0, end; at < utf8.size(); at = end + 1) {
            end = utf8.find('\n', at);
            if (end == std::string::npos) end = utf8.size();
            expected += utf8_to_cp932(utf8.substr(at, end - at), &dropped) + "\r\n";
        }
        // Needed besides the comparison of bytes: the expected text comes from this same
        // conversion, so a character without a Shift-JIS form could be missing on both sides and
        // go unnoticed.
        EXPECT_EQ(dropped, 0) << name;
        EXPECT_EQ(dir.read("out/" + std::string(name) + ".TWD"), expected) << name;
    }
    // Status 0 for the joint run means that none of the dictionaries loses anything.
    EXPECT_EQ(run_tool(files, dir), 0) << dir.read("stdout") << dir.read("stderr");
    EXPECT_EQ(dir.read("stderr"), "");
}

#ifndef _WIN32
// Left out on Windows, which has no mkfifo. Should the tool ever open the FIFO for reading, this
// test would hang rather than fail.
TEST(DictCheckTool, RefusesAFifoOrADirectoryInsteadOfWaitingOnIt) {
    // A FIFO without a writer would hold an open for reading for ever; the
    // other files named are still checked.
    TempDir dir;
    dir.write("good.TWD", sjis_file({"/和室", "六畳"}));
    const std::string fifo = dir.file("fifo.TWD");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string directory = dir.file("sub.TWD");
    std::filesystem::create_directory(directory);
    struct NotAFile {
        std::string name;
        std::string kind;
    };
    // The refused name comes first on the command line, so the verdict on good.TWD proves that the
    // tool went on after it.
    for (const NotAFile& c : {NotAFile{fifo, "a FIFO"}, NotAFile{directory, "a directory"}}) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(run_tool(shell_quote(c.name) + " " + shell_quote(dir.file("good.TWD")), dir), 1);
        EXPECT_EQ(dir.read("stderr"), c.name + ": cannot read the file: not a file (" + c.kind + ")\n");
        EXPECT_NE(dir.read("stdout").find(dir.file("good.TWD") + ": nothing is lost or changed\n"),
                  std::string::npos)
            << dir.read("stdout");

        // Nor is one converted to Shift-JIS.
        EXPECT_EQ(run_tool("--to-shift-jis " + shell_quote(c.name) + " " + shell_quote(dir.file("out.TWD")),
                           dir),
                  1);
        EXPECT_EQ(dir.read("stderr"), "cannot read " + c.name + ": not a file (" + c.kind + ")\n");
        // Both rounds use the same output name, and neither may leave a file there, not even an
        // empty one.
        EXPECT_FALSE(dir.exists("out.TWD"));
    }
}
#endif

}  // namespace
}  // namespace kobiran
