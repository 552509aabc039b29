/*
 * Checks the UTF-8 to Shift-JIS conversion at two levels. The first two tests call it in memory
 * and compare exact bytes for accepted text and exact wording for refusals. The last runs the
 * built command through the shell on files in a temporary directory, and checks the exit status,
 * the captured output and what became of OUT. Its steps share that directory and their order
 * matters: the first refused run needs the OUT that the successful run left.
 */
#include "dict_check/to_shift_jis.h"

#include <gtest/gtest.h>

#include <string>

#include "shell_command.h"
#include "temp_dir.h"

namespace kobiran {
namespace {

TEST(ToShiftJis, TheTextByteForByte) {
    struct Case {
        const char* what;
        std::string utf8;
        std::string sjis;
    };
    // The inputs are plain literals, so this source must be compiled as UTF-8; the expected CP932
    // bytes are hex escapes. The Ctrl-Z case is accepted only because that byte is the very last
    // one.
    const Case cases[] = {
        {"LF line ends", "/和室\n六畳\n", "/\x98\x61\x8E\xBA\r\n\x98\x5A\x8F\xF4\r\n"},
        {"CR LF kept, a byte-order mark dropped", "\xEF\xBB\xBF/和室\r\n六畳\r\n",
         "/\x98\x61\x8E\xBA\r\n\x98\x5A\x8F\xF4\r\n"},
        {"a last line without its end", "/A\nｶﾌｪ", "/A\r\n\xB6\xCC\xAA"},
        {"half-width kana, the wave dash and a macro", "～ｱ\n@E\n",
         "\x81\x60\xB1\r\n@E\r\n"},
        {"empty lines kept", "/A\n\n\nB\n", "/A\r\n\r\n\r\nB\r\n"},
        {"a Ctrl-Z that ends the file", "/A\n\x1a", "/A\r\n"},
        {"nothing", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ShiftJisText text = utf8_file_to_shift_jis(c.utf8);
        EXPECT_TRUE(text.ok());
        EXPECT_EQ(text.sjis, c.sjis);
    }
}

TEST(ToShiftJis, RefusesWhatHasNoShiftJisFormWithItsLineAndColumn) {
    // Columns count characters, not bytes: three kana, a space and "caf" put é at column 8, though
    // it is the 14th byte of its line. Both bad characters are reported, so the conversion goes on
    // after the first.
    const ShiftJisText text = utf8_file_to_shift_jis("/洋菓\r\nカフェ café\r\n😀\r\n");
    EXPECT_FALSE(text.ok());
    EXPECT_EQ(text.sjis, "");
    EXPECT_EQ(format_refusal("cafe.TWD", text),
              "cafe.TWD:2:8: 「é」 (U+00E9) has no Shift-JIS form\n"
              "cafe.TWD:3:1: 「😀」 (U+1F600) has no Shift-JIS form\n");

    // A file in Shift-JIS already, a CR with no LF, a Ctrl-Z with text after it.
    EXPECT_EQ(format_refusal("x", utf8_file_to_shift_jis("/A\r\n\x98\x61\r\n")),
              "x:2:1: bytes that are no UTF-8 (is the file Shift-JIS already?)\n");
    EXPECT_EQ(format_refusal("x", utf8_file_to_shift_jis("/A\rB\n")),
              "x:1: a CR byte without a line feed after it\n");
    EXPECT_EQ(format_refusal("x", utf8_file_to_shift_jis("/A\nB\r")),
              "x:2: a CR byte without a line feed after it\n");  // the very last byte
    // A replacement character written in the file is a character like any other.
    EXPECT_EQ(format_refusal("x", utf8_file_to_shift_jis("/A\n\xEF\xBF\xBD\n")),
              "x:2:1: 「\xEF\xBF\xBD」 (U+FFFD) has no Shift-JIS form\n");
    // The literal is split because a hex escape takes every hex digit that follows, and an
    // adjoining B would become part of it.
    EXPECT_EQ(format_refusal("x", utf8_file_to_shift_jis("/A\n\x1a" "B\n")),
              "x:2: a Ctrl-Z byte (the end of a DOS text) before the end of the file\n");
}

// The built checker's command line, as a user runs it (also on Windows,
// with Japanese file names through the wide command line).
int run_checker(const std::string& arguments, const TempDir& dir) {
    // The arguments go to the shell as they are, so callers quote each file name. Each run
    // overwrites both captures, so they must be read before the next run.
    return run_shell_command(shell_quote(KOBIRAN_TOOL_kobiran_dict_check) + " " + arguments + " >" +
                             shell_quote(dir.file("stdout")) + " 2>" + shell_quote(dir.file("stderr")));
}

TEST(ToShiftJisTool, WritesOutOrNothing) {
    TempDir dir;
    dir.write("室名.txt", "\xEF\xBB\xBF/住宅\n玄関\n");
    const std::string in = dir.file("室名.txt");
    const std::string out = dir.file("室名.TWD");
    EXPECT_EQ(run_checker("--to-shift-jis " + shell_quote(in) + " " + shell_quote(out), dir), 0)
        << dir.read("stderr");
    EXPECT_EQ(dir.read("室名.TWD"), "/\x8F\x5A\x91\xEE\r\n\x8C\xBA\x8A\xD6\r\n");
    // Seven bytes for the first line (slash, two double-byte characters, CR LF) and six for the
    // second make 13; the byte-order mark adds none.
    EXPECT_EQ(dir.read("stdout"), out + ": written in Shift-JIS with CR LF line ends (13 bytes)\n");

    // A character without a Shift-JIS form: named, and OUT left as it was.
    dir.write("cafe.txt", "/洋菓\nカフェ café\n");
    EXPECT_EQ(run_checker("--to-shift-jis " + shell_quote(dir.file("cafe.txt")) + " " + shell_quote(out),
                          dir),
              1);
    EXPECT_EQ(dir.read("stderr"), dir.file("cafe.txt") +
                                      ":2:8: 「é」 (U+00E9) has no Shift-JIS form\n" + out +
                                      " not written: nothing was converted\n");
    EXPECT_EQ(dir.read("室名.TWD"), "/\x8F\x5A\x91\xEE\r\n\x8C\xBA\x8A\xD6\r\n");
    dir.write("new.txt", "/洋菓\nカフェ café\n");
    EXPECT_EQ(run_checker("--to-shift-jis " + shell_quote(dir.file("new.txt")) + " " +
                              shell_quote(dir.file("new.TWD")),
                          dir),
              1);
    // With no earlier OUT, a refusal must not leave even an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "new.TWD"));

    // IN as OUT: replaced in place.
    dir.write("inplace.TWD", "/A\nあ\n");
    const std::string inplace = shell_quote(dir.file("inplace.TWD"));
    // This works because IN is read completely before the replacement is created.
    EXPECT_EQ(run_checker("--to-shift-jis " + inplace + " " + inplace, dir), 0) << dir.read("stderr");
    EXPECT_EQ(dir.read("inplace.TWD"), "/A\r\n\x82\xA0\r\n");

    // A wrong command line, and a file that is not there.
    EXPECT_EQ(run_checker("--to-shift-jis " + inplace, dir), 2);
    // Reading fails before OUT is touched, so the status is 1 and no file appears.
    EXPECT_EQ(run_checker("--to-shift-jis " + shell_quote(dir.file("gone.txt")) + " " +
                              shell_quote(dir.file("gone.TWD")),
                          dir),
              1);
    EXPECT_NE(dir.read("stderr").find("cannot read " + dir.file("gone.txt")), std::string::npos)
        << dir.read("stderr");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "gone.TWD"));
}

}  // namespace
}  // namespace kobiran
