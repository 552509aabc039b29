/*
 * Runs the output pass on real files in a temporary directory and compares what is left there with
 * what the CAD should read back. Most tests follow one path: write a header plus a few request
 * lines, build an input with text_input, adjust its settings, and let run_pass return the exit
 * status, the file afterwards and the error text. Placement is tested through the records in the
 * resulting file. The failure tests swap in a faulty file environment and require the original
 * bytes to survive.
 */
#include "interchange/output_pass.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "interchange/records_fixture.h"
#include "captured_stream.h"
#include "dos/file_environment.h"
#include "faulty_files_fixture.h"
#include "temp_dir.h"

namespace kobiran {
namespace {

using testing::expect_numbers;
using testing::split_records;
using testing::tags_of;

// Scales 1..16 for groups 0..15; character type c has width c + 0.5, height
// 2c, spacing c / 4 (sheet millimetres).
const char* const CAD_HEADER =
    "hs 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\r\n"
    "hcw 1.5 2.5 3.5 4.5 5.5 6.5 7.5 8.5 9.5 10.5\r\n"
    "hch 2 4 6 8 10 12 14 16 18 20\r\n"
    "hcd 0.25 0.5 0.75 1 1.25 1.5 1.75 2 2.25 2.5\r\n";

// Collects what the output pass writes to its error stream.
using ErrorCapture = CapturedStream;

// The file is kept byte for byte, since the failure tests compare it with the original. A file
// that does not exist is expected to read as an empty string.
struct PassResult {
    int status;
    std::string file;    // jwc_temp.txt afterwards, exactly
    std::string errors;  // the error stream
};

PassResult run_pass(TempDir& dir, OutputPassInput input) {
    // The pass joins the directory and the file name as they stand, so the prefix needs its own
    // slash. The input is a copy, so the caller's directory is not changed.
    input.directory = dir.path().string() + "/";
    ErrorCapture errors;
    const int status = run_output_pass(input, errors.stream());
    return {status, dir.read("jwc_temp.txt"), errors.text()};
}

// The file with every CR LF turned back into "\n"; fails on a bare line feed.
std::string lines_of(const std::string& file) {
    std::string out;
    for (std::size_t i = 0; i < file.size(); ++i) {
        // Only a CR directly before a line feed is dropped; the line feed itself is kept on the
        // next turn. Any other CR stays in the output and shows up in the comparison.
        if (file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n') continue;
        EXPECT_FALSE(file[i] == '\n' && (i == 0 || file[i - 1] != '\r'))
            << "bare line feed at " << i;
        out += file[i];
    }
    return out;
}

OutputPassInput text_input(std::string_view text) {
    OutputPassInput input(system_files());
    // Only a view is stored, so the text must outlive the pass. The tests pass literals or strings
    // held in their case tables.
    input.composed_text = text;
    return input;
}

TEST(OutputPass, ReplacesTheInterchangeFileWithTheTextRecords) {
    TempDir dir;
    dir.write("jwc_temp.txt", std::string(CAD_HEADER) +
                                  "hp1  100 200\r\nhp2  100 200\r\nlg2\r\n 1 2 3 "
                                  "4\r\ncn4\r\nly3\r\nlt1\r\nlc2\r\npn5\r\n");
    // The literal is split before the digit because a hex escape takes in every hex digit that
    // follows: joined, \xba1 would be one escape. Both points are equal, so the text is placed
    // without a leader, straight at (100, 200).
    const PassResult run = run_pass(dir, text_input("\x89\xef\x8b\x63\x8e\xba"
                                                    "1"));  // 会議室1
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    // Group 2 has scale 3; character type 3 is 3.5 wide: W = 10.5.
    EXPECT_EQ(run.file,
              "lyf\r\ncn3\r\n"
              "ch 1.000000e+02 2.000000e+02 1.050000e+01 0.000000e+00 \"\x89\xef\x8b\x63\x8e\xba"
              "1\r\n"
              "cn4\r\npn5\r\nlg2\r\nly3\r\nlt1\r\nlc2\r\n");
    EXPECT_FALSE(dir.exists("jwc_temp.$$$"));
}

struct OrderCase {
    const char* name;
    std::string text;
    std::function<void(TextSettings&)> settings;
    const char* points;
    std::string tags;
};

TEST(OutputPass, WritesTheRecordsInTheirOrder) {
    // Restore block for a request that named no current attributes. It ends every completed
    // answer, even one without text.
    const std::string restore = "cn20 pn20 lg14 ly14 lt20 lc20";
    // An empty row 0 counts as nothing to place, even when a later row has text. Layer -1 and type
    // 0 write no ly or cn record, while layer 0 is a real layer and does. Attributes are written
    // in hex, so point type 10 becomes pna. The arrow case has two arrow sides, then a text and a
    // connector for each line, then the leader. Line type 23 yields lt3: only its last digit
    // reaches the record.
    const OrderCase cases[] = {
        {"nothing to place", "", [](auto&) {}, "hp1  0 0\r\nhp2  500 0\r\n", restore},
        {"row 0 empty", "//abc", [](auto&) {}, "", restore},
        {"text without leader", "a//b", [](auto&) {}, "", "lyf cn3 ch ch " + restore},
        {"current layer and type", "a", [](auto& s) { s.layer = -1, s.char_type = 0; }, "",
         "ch " + restore},
        {"layer 0 and type 10", "a", [](auto& s) { s.layer = 0, s.char_type = 10; }, "",
         "ly0 cn10 ch " + restore},
        {"parallel leader", "a", [](auto&) {}, "hp1  0 0\r\nhp2  500 0\r\n",
         "lyf cn3 pn1 lt1 lc1 pt ch line line line " + restore},
        {"oblique leader with an arrow", "a/+b",
         [](auto& s) { s.leader = LEADER_ARROW, s.point_type = 10; },
         "hp1  0 0\r\nhp2  500 500\r\n",
         "lyf cn3 pna lt1 lc1 line line ch line ch line line " + restore},
        {"line type 23, colour 7", "a",
         [](auto& s) { s.line_type = 23, s.line_color = 7, s.leader = 2; },
         "hp1  0 0\r\nhp2  500 0\r\n", "lyf cn3 pn1 lt3 lc7 ch line line line " + restore},
    };
    for (const auto& c : cases) {
        TempDir dir;
        dir.write("jwc_temp.txt", std::string(CAD_HEADER) + c.points);
        OutputPassInput input = text_input(c.text);
        c.settings(input.settings);
        const PassResult run = run_pass(dir, input);
        EXPECT_EQ(run.status, 0) << c.name;
        EXPECT_EQ(tags_of(split_records(lines_of(run.file))), c.tags) << c.name;
    }
}

struct MetricsCase {
    const char* name;
    std::string cad_lines;
    std::int16_t char_type;
    double width;  // W in the text record
};

TEST(OutputPass, TakesTheMetricsOfTheCharacterTypeAndLayerGroup) {
    // The expected width is the group's scale times (type + 0.5). After lg5 and lg1 the scale is
    // 2, so type 3 gives 2 * 3.5 = 7. In lg1f the f is read as a digit too: stopping at the 1
    // would select group 1 and also give 7, not the expected 3.5. A type outside 1..10 uses the
    // width of type 1.
    const MetricsCase cases[] = {
        {"type 3 in group 0", "", 3, 3.5},
        {"the CAD's current type 4", "cn4\r\n", CHAR_TYPE_CURRENT, 4.5},
        {"the last lg record picks the group", "lg5\r\nlg1\r\n", 3, 7.0},
        {"no current type from the CAD: type 1", "", CHAR_TYPE_CURRENT, 1.5},
        {"a current type outside the tables: type 1", "cn11\r\n", CHAR_TYPE_CURRENT, 1.5},
        {"a setting outside the tables: type 1", "", 12, 1.5},
        {"a layer group outside 0..15: group 0", "lg1f\r\n", 3, 3.5},
        {"a negative layer group: group 0", "lgffff\r\n", 3, 3.5},
        {"type 10, the last of the tables", "", 10, 10.5},
        {"the CAD's current type 10", "cn10\r\n", CHAR_TYPE_CURRENT, 10.5},
    };
    for (const auto& c : cases) {
        TempDir dir;
        dir.write("jwc_temp.txt", std::string(CAD_HEADER) + c.cad_lines);
        OutputPassInput input = text_input("a");
        input.settings.char_type = c.char_type;
        const PassResult run = run_pass(dir, input);
        ASSERT_EQ(run.status, 0) << c.name;
        const auto records = split_records(lines_of(run.file));
        // Without this flag the test would pass when no text record was written at all, because
        // the loop would have nothing to check.
        bool found = false;
        for (const auto& r : records) {
            if (r.tag != "ch") continue;
            found = true;
            EXPECT_NEAR(r.numbers[2], c.width, 1e-5) << c.name;
        }
        EXPECT_TRUE(found) << c.name;
    }
}

struct TypeMetricsCase {
    const char* name;
    std::string cad_lines;
    std::int16_t char_type;
    double w, hc, d;  // the type's entries of hcw, hch and hcd (scale 1)
};

// Width, height and spacing all come from the one type: two lines centred at
// the middle of their base point start (W k + D (k - 1)) / 4 before it, the
// first half a height below it, the second one pitch (Hc + 0.8) further.
TEST(OutputPass, PlacesWithTheWidthHeightAndSpacingOfItsType) {
    // For type 1 the line "ab" starts at -(2 * 1.5 + 0.25) / 4 = -0.8125 and "c" at -0.375, both
    // measured from the origin, as the request names no points. Types 1 and 10 are the two ends of
    // the tables, where an index off by one would pick up a wrong entry.
    const TypeMetricsCase cases[] = {
        {"type 1", "", 1, 1.5, 2, 0.25},
        {"type 10", "", 10, 10.5, 20, 2.5},
        {"the CAD's current type 10", "cn10\r\n", CHAR_TYPE_CURRENT, 10.5, 20, 2.5},
    };
    for (const auto& c : cases) {
        TempDir dir;
        dir.write("jwc_temp.txt", std::string(CAD_HEADER) + c.cad_lines);
        OutputPassInput input = text_input("ab//c");
        input.settings.char_type = c.char_type;
        input.settings.placement = 6;  // horizontal, middle middle
        const PassResult run = run_pass(dir, input);
        ASSERT_EQ(run.status, 0) << c.name;
        std::vector<std::vector<double>> starts;
        for (const auto& r : split_records(lines_of(run.file)))
            if (r.tag == "ch") starts.push_back(r.numbers);
        ASSERT_EQ(starts.size(), 2u) << c.name;
        EXPECT_NEAR(starts[0][0], -(2 * c.w + c.d) / 4, 1e-4) << c.name;
        EXPECT_NEAR(starts[1][0], -c.w / 4, 1e-4) << c.name;
        EXPECT_NEAR(starts[0][1], -c.hc / 2, 1e-4) << c.name;
        EXPECT_NEAR(starts[0][1] - starts[1][1], c.hc + 0.8, 1e-4) << c.name;
        EXPECT_NEAR(starts[0][2], c.w, 1e-5) << c.name;
    }
}

TEST(OutputPass, LeaderGapFromTheTensDigitOfTheLineType) {
    TempDir dir;
    dir.write("jwc_temp.txt", std::string(CAD_HEADER) + "hp1  0 0\r\nhp2  100 0\r\n");
    OutputPassInput input = text_input("a");
    input.settings.line_type = 23;  // sigma 3: the text starts 2 W after p2
    input.settings.leader = LEADER_NO_POINT;
    const PassResult run = run_pass(dir, input);
    const auto r = split_records(lines_of(run.file));
    ASSERT_EQ(tags_of(r), "lyf cn3 pn1 lt3 lc1 ch line line line cn20 pn20 lg14 ly14 lt20 lc20");
    // The tens digit 2 gives sigma 3, so the gap is (3 + 1) * 3.5 / 2 = 7 and the text starts at
    // 107, half of its height of 6 below the leader. The connector stops half a width before it,
    // at 107 - 1.75 = 105.25.
    expect_numbers(r[5], {100 + 2 * 3.5, -3, 3.5, 0}, "text");
    expect_numbers(r[6], {100, 0, 100 + 1.5 * 3.5, 0}, "connector");
}

TEST(OutputPass, PlacesAMultiLinePick) {
    TempDir dir;
    dir.write("jwc_temp.txt", std::string(CAD_HEADER) + "hp1  10 20\r\nhp2  10 20\r\n");
    TextLines pick{};
    std::snprintf(pick[0].data(), pick[0].size(), "%s", "first");
    std::snprintf(pick[1].data(), pick[1].size(), "%s", "+second\n");
    // The typed text must not appear in the answer: a line count above 0 makes the pick take its
    // place.
    OutputPassInput input = text_input("typed");
    input.text_lines = &pick;
    input.text_line_count = 2;
    const PassResult run = run_pass(dir, input);
    // The picked row keeps its line feed, so its record is followed by an empty line.
    EXPECT_NE(run.file.find("\"first\r\nch 1.000000e+01 1.320000e+01 3.500000e+00 0.000000e+00 "
                            "\"second\r\n\r\ncn20"),
              std::string::npos)
        << run.file;
    // The plus sign is removed from the layout's own text, so the caller's pick stays as it was.
    EXPECT_STREQ(pick[1].data(), "+second\n");
}

TEST(OutputPass, ReadsWhatTheFileHoldsUpToCtrlZ) {
    TempDir dir;
    // hp2 is converted straight into floats; everything after Ctrl-Z is unseen.
    dir.write("jwc_temp.txt", std::string(CAD_HEADER) +
                                  "hp2  2.0000005 -1\r\ncn4\r\n\x1a"
                                  "cn5\r\nly3\r\n");
    OutputPassInput input = text_input("a");
    input.settings.char_type = CHAR_TYPE_CURRENT;
    const PassResult run = run_pass(dir, input);
    EXPECT_EQ(lines_of(run.file),
              "lyf\nch 2.000000e+00 -1.000000e+00 4.500000e+00 0.000000e+00 \"a\n"
              "cn4\npn20\nlg14\nly14\nlt20\nlc20\n");
}

TEST(OutputPass, WritesTheDecimalPointWhateverTheLocale) {
    // The locale applies to the whole process and affects both reading 0.5 from the request and
    // printing the answer, as German uses a decimal comma.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    TempDir dir;
    dir.write("jwc_temp.txt", std::string(CAD_HEADER) + "hp2  0.5 0.25\r\n");
    const PassResult run = run_pass(dir, text_input("a"));
    // Reset before any check, so that the tests that follow do not run under the German locale.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_NE(
        lines_of(run.file).find("ch 5.000000e-01 2.500000e-01 3.500000e+00 0.000000e+00 \"a\n"),
        std::string::npos)
        << run.file;
}

TEST(OutputPass, LeavesALeftOverTemporaryFileAlone) {
    TempDir dir;
    dir.write("jwc_temp.txt", CAD_HEADER);
    // The pass picks another name for its temporary file, so an existing file with the plain name
    // is neither overwritten nor deleted. The two files counted at the end are this one and the
    // answer.
    const std::string left_over(5000, 'j');
    dir.write("jwc_temp.$$$", left_over);
    const PassResult run = run_pass(dir, text_input(""));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.file, "cn20\r\npn20\r\nlg14\r\nly14\r\nlt20\r\nlc20\r\n");
    EXPECT_EQ(dir.read("jwc_temp.$$$"), left_over);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 2u) << "no temporary file of the pass left behind";
}

struct FailureCase {
    const char* name;
    std::function<bool(TempDir&)> setup;  // false: the case cannot be set up here
    std::string message;
    bool full_disk = false;  // the disk takes none of the records
};

TEST(OutputPass, FailuresLeaveTheInterchangeFileAsTheCadWroteIt) {
    const FailureCase cases[] = {
        {"no interchange file", [](TempDir&) { return true; }, "Cannot open file: jwc_temp.txt\n"},
        {"the disk is full", [](TempDir&) { return true; }, "Cannot write file: jwc_temp.$$$\n",
         true},
    };
    for (const auto& c : cases) {
        TempDir dir;
        // A message that names the .txt file belongs to the case where that file is missing, so it
        // is written only for the other one. A new case whose message mentions .txt would
        // therefore run without an interchange file.
        const bool with_file = std::string(c.message).find(".txt") == std::string::npos;
        const std::string original = std::string(CAD_HEADER) + "cn4\r\n";
        if (with_file) dir.write("jwc_temp.txt", original);
        if (!c.setup(dir)) {
            ADD_FAILURE() << c.name << ": cannot be set up on this machine";
            continue;
        }
        // The temporary files of the answer get no room on the disk.
        FaultyFiles files;
        if (c.full_disk) files.fill_disk("jwc_temp-*.$$$", 0);
        OutputPassInput input = text_input("abc");
        input.files = &files;
        const PassResult run = run_pass(dir, input);
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(run.errors, c.message) << c.name;
        EXPECT_EQ(run.file, with_file ? original : "") << c.name;
    }
}

TEST(OutputPass, AnAnswerThatCannotTakeTheFilesPlaceLeavesItAsTheCadWroteIt) {
    // Neither the rename over the interchange file nor, after it, the copy
    // that a write in place would make first: the file is not touched.
    TempDir dir;
    const std::string original = std::string(CAD_HEADER) + "cn4\r\n";
    dir.write("jwc_temp.txt", original);
    FaultyFiles files;
    // The pattern covers each temporary name the pass may choose, so a second attempt under
    // another name fails as well.
    files.fail(FileOperation::rename, "jwc_temp-*.$$$", EACCES);
    OutputPassInput input = text_input("abc");
    input.files = &files;
    const PassResult run = run_pass(dir, input);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, "Cannot replace file: jwc_temp.txt\n");
    EXPECT_EQ(run.file, original);
    // At least two failed renames show that the fallback was reached too, and that it gave up
    // before writing into the interchange file.
    EXPECT_GE(files.calls_of(FileOperation::rename, "jwc_temp-*.$$$"), 2);
    std::size_t names = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++names;
    EXPECT_EQ(names, 1u) << "no temporary file of the pass left behind";
}

struct LimitCase {
    const char* name;
    int short_lines;
    bool long_line;  // one more line of 300 bytes, read as two pieces
    int status;
};

TEST(OutputPass, RefusesFiftyThousandLines) {
    // The entire file after a refusal: the message record alone, with neither text nor restore
    // block.
    const std::string message =
        "he  \x97\x76\x91\x66\x90\x94\x83\x49\x81\x5b\x83\x6f\x81\x5b    MAX=50000\r\n";
    // A count of 49999 stays below the limit and 50000 reaches it. The long line has 302 bytes
    // with its line end and is read as pieces of 254 and 48, so 49998 short lines plus this one
    // also count as 50000.
    const LimitCase cases[] = {
        {"49999 lines are read whole", 49999, false, 0},
        {"50000 lines are refused", 50000, false, 1},
        {"more lines are refused", 50010, false, 1},
        {"a long line counts twice", 49998, true, 1},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::string file = CAD_HEADER;
        // The header already holds 4 lines and cn7 is added last, so the loop adds short_lines - 5
        // and the total is exactly short_lines.
        for (int i = 4; i < c.short_lines - 1; ++i) file += " 1 2 3 4\r\n";
        if (c.long_line) file += std::string(300, 'x') + "\r\n";
        file += "cn7\r\n";  // the last line, seen only when the file is read whole
        dir.write("jwc_temp.txt", file);
        const PassResult run = run_pass(dir, text_input("a"));
        EXPECT_EQ(run.status, c.status) << c.name;
        // A refusal is not reported on the error stream: the CAD learns of it from the file, and
        // the caller from status 1.
        EXPECT_EQ(run.errors, "") << c.name;
        if (c.status == 1) {
            EXPECT_EQ(run.file, message) << c.name;
        } else {
            // The restored cn7 directly after the text proves that the very last line was still
            // read.
            EXPECT_NE(run.file.find("\"a\r\ncn7\r\n"), std::string::npos) << c.name;
        }
    }
}

}  // namespace
}  // namespace kobiran
