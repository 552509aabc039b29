#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cad/cad_request.h"
#include "cad/cad_summary.h"
#include "cad_fixture.h"
#include "dos/cp932.h"
#include "shell_command.h"
#include "temp_dir.h"

namespace kobiran {
namespace {

// The demo's request: the CAD file of the whole-run tests with the demo's
// two points, far enough apart for a leader.
const std::string DEMO_REQUEST =
    "hs 100 100 50 50 20 20 10 10 1 1 1 1 1 1 1 1\r\n"
    "hcw 2 2.5 3 3.5 4 5 6 7 8 10\r\n"
    "hch 2 2.5 3 3.5 4 5 6 7 8 10\r\n"
    "hcd 0 0.2 0.3 0.3 0.4 0.5 0.6 0.7 0.8 1\r\n"
    "hp1  1000 1000\r\n"
    "hp2  2500 1800\r\n"
    "lg0\r\nly2\r\ncn3\r\npn1\r\nlt1\r\nlc2\r\n";

TEST(CadRequest, TheDefaultsAreTheDemosFile) {
    // The whole file is compared, so blanks, line ends and the order of records are fixed here as
    // well.
    EXPECT_EQ(request_file(CadRequest{}), DEMO_REQUEST);
}

TEST(CadRequest, OptionsChangeTheFile) {
    CadOptions o;
    std::string error;
    // The values are picked to show the number bases and the indexing: group 10 and layer 15 must
    // come out as hexadecimal letters, and character type 3 must land in third place.
    ASSERT_TRUE(parse_cad_options(
        {"--p1",         "2100,1100", "--p2",         "2000,1000", "--scale",     "0=50",
         "--char-type",  "3=4,5,0.5", "--group",      "10",        "--layer",     "15",
         "--type",       "4",         "--point-type", "8",         "--line-type", "9",
         "--line-color", "3",         "-C",           "/tmp/x",    "--no-run",    "--preview",
         "p.svg"},
        o, &error))
        << error;
    const std::string file = request_file(o.request);
    // Only group 0 was given a scale, so the next two keep their defaults of 100 and 50.
    EXPECT_EQ(file.substr(0, 13), "hs 50 100 50 ");
    // One option for type 3 is spread over three records: width 4 here, height 5 and spacing 0.5
    // in the next two. The neighbours 2.5 and 3.5 show that no other type moved.
    EXPECT_NE(file.find("hcw 2 2.5 4 3.5"), std::string::npos) << file;
    EXPECT_NE(file.find("hch 2 2.5 5 3.5"), std::string::npos) << file;
    EXPECT_NE(file.find("hcd 0 0.2 0.5 0.3"), std::string::npos) << file;
    EXPECT_NE(file.find("hp1  2100 1100\r\nhp2  2000 1000\r\n"), std::string::npos) << file;
    EXPECT_NE(file.find("lga\r\nlyf\r\ncn4\r\npn8\r\nlt9\r\nlc3\r\n"), std::string::npos) << file;
    EXPECT_EQ(o.directory, "/tmp/x");
    EXPECT_FALSE(o.run);
    EXPECT_EQ(o.preview, "p.svg");
    EXPECT_TRUE(o.kobiran.empty());

    // A fresh object, so that nothing set above can hide a missing change.
    CadOptions all;
    ASSERT_TRUE(parse_cad_options({"--scale", "20", "--no-preview", "--", "my-kobiran", "-x"}, all,
                                  &error));
    // The 51 characters are "hs", sixteen times a blank and two digits, and the CR, which proves
    // that no seventeenth number follows.
    EXPECT_EQ(request_file(all.request).substr(0, 51),
              "hs 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20\r");
    EXPECT_EQ(all.preview, "");
    EXPECT_EQ(all.kobiran, (std::vector<std::string>{"my-kobiran", "-x"}));
}

TEST(CadRequest, RefusesWhatDoesNotRead) {
    // The rows cover an unknown option, a missing value, too few or too many numbers, text that is
    // no number, an infinite one, and values just outside a range, such as group 16, type 11 and
    // colour 0. The last two rows are a "--" with no command and an empty directory.
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"},
        {"--p1"},
        {"--p1", "1"},
        {"--p1", "1,2,3"},
        {"--p2", "a,b"},
        {"--p2", "inf,0"},
        {"--scale", "0"},
        {"--scale", "16=2"},
        {"--scale", "-1"},
        {"--char-type", "0=1,1,1"},
        {"--char-type", "3=1,1"},
        {"--group", "16"},
        {"--type", "11"},
        {"--layer", "x"},
        {"--line-color", "0"},
        {"--"},
        {"-C", ""},
    };
    for (const auto& args : bad) {
        CadOptions o;
        std::string error;
        // Options and error start afresh for each row, so an error left by one row cannot satisfy
        // the next. The wording of the reason is left open; it just has to be there.
        EXPECT_FALSE(parse_cad_options(args, o, &error)) << args[0] << " " << args.back();
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

TEST(CadSummary, SaysWhatTheAnswerPlaces) {
    struct Case {
        const char* what;
        std::string answer;
        std::vector<std::string> lines;  // what the summary must hold
    };
    // Answers hold Shift-JIS while this source is UTF-8, so Japanese text is converted on the way
    // in and expected back in UTF-8.
    const std::string sjis_room = utf8_to_cp932("会議室1");
    // In the second case the closing block sets layer 2 again, yet layer f is expected: records
    // after the first text must not count. The lengths follow from width 300 and spacing 30, so
    // "AB" gives (300 * 2 + 30) / 2 = 315 and "A" gives 150. The arrowhead differs from the plain
    // leader by two more lines from (1000, 1000). The last case has no closing block and so
    // expects no line about attributes.
    const Case cases[] = {
        {"nothing",
         RESTORE_BLOCK,
         {"The answer places nothing.\n",
          "  and gives the CAD back its attributes: cn3 pn1 lg0 ly2 lt1 lc2\n"}},
        {"a text without a leader",
         "lyf\r\ncn3\r\nch 2.000000e+03 1.000000e+03 3.000000e+02 0.000000e+00 \"" + sjis_room +
             "\r\n" + RESTORE_BLOCK,
         {"The answer places:\n",
          "  text \"会議室1\", horizontal, from (2000, 1000) at 0 degrees, 1140 long\n",
          "  on layer f, character type 3: 3 x 3 mm, 0.3 mm apart\n", "  no leader\n"}},
        {"the CAD's current layer and type, vertical",
         "cv 2.000000e+03 1.000000e+03 0.000000e+00 -3.000000e+02 \"AB\r\n" + RESTORE_BLOCK,
         {"  text \"AB\", vertical, from (2000, 1000) at -90 degrees, 315 long\n",
          "  on the CAD's current layer, the CAD's current character type (3): 3 x 3 mm, 0.3 mm "
          "apart\n"}},
        {"a leader with a point",
         "ly2\r\ncn3\r\npn1\r\nlt1\r\nlc2\r\npt 1.000000e+03 1.000000e+03\r\n"
         "ch 2.800000e+03 1.650000e+03 3.000000e+02 0.000000e+00 \"A\r\n"
         " 2.500000e+03 1.800000e+03 2.650000e+03 1.800000e+03\r\n"
         " 1.000000e+03 1.000000e+03 2.500000e+03 1.800000e+03\r\n" +
             RESTORE_BLOCK,
         {"  text \"A\", horizontal, from (2800, 1650) at 0 degrees, 150 long\n",
          "  a leader from (1000, 1000) with a point, 2 line segments\n",
          "  in point type 1, line type 1, line colour 2\n"}},
        {"an arrowhead",
         "pn2\r\nlt3\r\nlc4\r\n"
         " 1.000000e+03 1.000000e+03 1.200000e+03 1.100000e+03\r\n"
         " 1.000000e+03 1.000000e+03 1.100000e+03 1.200000e+03\r\n"
         "ch 2.800000e+03 1.650000e+03 3.000000e+02 0.000000e+00 \"A\r\n"
         " 1.000000e+03 1.000000e+03 2.500000e+03 1.800000e+03\r\n" +
             RESTORE_BLOCK,
         {"  a leader from (1000, 1000) with an arrowhead, 3 line segments\n",
          "  in point type 2, line type 3, line colour 4\n"}},
        {"no start mark",
         "pn1\r\nlt1\r\nlc1\r\nch 2.800000e+03 1.650000e+03 3.000000e+02 0.000000e+00 \"A\r\n"
         " 1.000000e+03 1.000000e+03 2.500000e+03 1.800000e+03\r\n" +
             RESTORE_BLOCK,
         {"  a leader from (1000, 1000) with no start mark, 1 line segments\n"}},
        {"too many lines",
         "he  " + utf8_to_cp932("要素数オーバー") + "    MAX=50000\r\n",
         {"The answer places nothing.\n",
          "  a message for the CAD:   要素数オーバー    MAX=50000\n"}},
    };
    for (const Case& c : cases) {
        const std::string summary = summarise_answer(DEMO_REQUEST, c.answer);
        // Each expected line is searched for on its own, so a case does not check the order of the
        // lines or that there are no others.
        for (const std::string& line : c.lines)
            EXPECT_NE(summary.find(line), std::string::npos) << c.what << "\n" << summary;
    }
    // An answer equal to the request is its own case, told apart from an answer that was written
    // but places nothing.
    EXPECT_EQ(summarise_answer(DEMO_REQUEST, DEMO_REQUEST),
              "jwc_temp.txt is as the CAD wrote it: KOBIRAN answered nothing.\n");
}

// The built stand-in with another program for KOBIRAN, through the shell as
// a user types it (on Windows cmd.exe, the wide command line and
// CreateProcessW): the child runs in the drawing's directory with its
// arguments whole, its answer is read back, and its exit status is the
// stand-in's. The child is the dictionary checker, which turns a UTF-8 text
// into the Shift-JIS answer in jwc_temp.txt.
TEST(CadStandInTool, StartsItsChildInTheDrawingsDirectoryAndWaitsForIt) {
    TempDir dir;
    // The u8 literal keeps the name independent of the system's code page. The blank and the
    // Japanese letters put the quoting and the conversion of names to the test.
    std::filesystem::create_directory(dir.path() / std::filesystem::path(u8"図面 1"));
    dir.write("図面 1/答 え.txt", "ch 0 0 1000 0 \"会議\n");
    const std::string drawing = dir.file("図面 1");
    // The output file lies beside the drawing's directory, not in it, and is named by its full
    // path because the shell does not change directory.
    const std::string out = dir.file("stdout");
    // The command stops after the child's program, so that the first run can add arguments and the
    // second can run it with none.
    const std::string cad = shell_quote(KOBIRAN_TOOL_kobiran_cad) + " -C " + shell_quote(drawing) +
                            " --no-preview -- " + shell_quote(KOBIRAN_TOOL_kobiran_dict_check);
    // The two file names are relative and resolve only if the child really starts in the drawing's
    // directory.
    EXPECT_EQ(run_shell_command(cad + " --to-shift-jis " + shell_quote("答 え.txt") + " jwc_temp.txt >" +
                                shell_quote(out) + " 2>&1"),
              0)
        << dir.read("stdout");
    // The input ended in a bare LF and the result ends in CR LF; the bytes are the two Japanese
    // characters in Shift-JIS.
    EXPECT_EQ(dir.read("図面 1/jwc_temp.txt"), "ch 0 0 1000 0 \"\x89\xEF\x8B\x63\r\n");
    // The child has replaced jwc_temp.txt by now, so the request survives only in this copy. No
    // option changed it, hence the demo's file.
    EXPECT_EQ(dir.read("図面 1/jwc_request.txt"), DEMO_REQUEST);
    // Read before the next run, which overwrites the same output file.
    const std::string said = dir.read("stdout");
    EXPECT_NE(said.find("kobiran_cad: KOBIRAN ended with status 0."), std::string::npos) << said;
    EXPECT_NE(said.find("text \"会議\""), std::string::npos) << said;

    // A child that ends with status 2 (a wrong command line): the same status.
    EXPECT_EQ(run_shell_command(cad + " >" + shell_quote(out) + " 2>&1"), 2) << dir.read("stdout");
    EXPECT_NE(dir.read("stdout").find("kobiran_cad: KOBIRAN ended with status 2."), std::string::npos)
        << dir.read("stdout");
    // A child that is not there.
    EXPECT_EQ(run_shell_command(shell_quote(KOBIRAN_TOOL_kobiran_cad) + " -C " + shell_quote(drawing) +
                                " -- " + shell_quote(dir.file("none")) + " >" + shell_quote(out) + " 2>&1"),
              1);
    // Status 1 has several causes, so the message is checked too, with the full path of the
    // program that could not be started.
    EXPECT_NE(dir.read("stdout").find("kobiran_cad: cannot start " + dir.file("none")), std::string::npos)
        << dir.read("stdout");
}

}  // namespace
}  // namespace kobiran
