/*
 * Tests the way from key names to picture in three stages. The KeyNames tests compare
 * parse_key_names with the exact console bytes and shift states. The Screenshot fixture runs the
 * real program on a small directory and looks at the kept screen, the error text and the untouched
 * originals. The ScreenSvg test feeds escape sequences to a ScreenModel directly, so that it
 * checks the drawing without a run.
 */
#include "screenshot/screenshot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/key_codes.h"
#include "dos/cp932.h"
#include "temp_dir.h"

namespace kobiran {
namespace {

TEST(KeyNames, BecomeTheConsoleBytesOfTheirKeys) {
    struct Case {
        std::vector<std::string> names;
        std::vector<ScriptedKey> keys;
    };
    // Ctrl+Down is the code of Down with MOD_CTRL held, while Ctrl+Home has a code of its own,
    // 0x77, and no shift state. Text gives one key per character, not per byte: 会議1 is three keys,
    // two of them with two bytes.
    const Case cases[] = {
        {{"Up", "Down", "Left", "Right"},
         {{"\xff\x48", 0}, {"\xff\x50", 0}, {"\xff\x4b", 0}, {"\xff\x4d", 0}}},
        {{"Home", "End", "PgUp", "PgDn", "Ins", "Del"},
         {{"\xff\x47", 0},
          {"\xff\x4f", 0},
          {"\xff\x49", 0},
          {"\xff\x51", 0},
          {"\xff\x52", 0},
          {"\xff\x53", 0}}},
        {{"BS", "Tab", "Enter", "Esc", "Space"},
         {{"\x08", 0}, {"\x09", 0}, {"\r", 0}, {"\x1b", 0}, {" ", 0}}},
        {{"F1", "F10", "Shift+F1", "Shift+F10"},
         {{"\xff\x3b", 0}, {"\xff\x44", 0}, {"\xff\x54", 0}, {"\xff\x5d", 0}}},
        {{"Ctrl+Down", "Ctrl+PgDn", "Ctrl+Up", "Ctrl+Home"},
         {{"\xff\x50", MOD_CTRL}, {"\xff\x51", MOD_CTRL}, {"\xff\x48", MOD_CTRL}, {"\xff\x77", 0}}},
        {{"Down*3"}, {{"\xff\x50", 0}, {"\xff\x50", 0}, {"\xff\x50", 0}}},
        {{"text:Up"}, {{"U", 0}, {"p", 0}}},
        {{"会議1"}, {{"\x89\xef", 0}, {"\x8b\x63", 0}, {"1", 0}}},
        {{"ｱｲ"}, {{"\xb1", 0}, {"\xb2", 0}}},
        {{"a*3"}, {{"a", 0}, {"*", 0}, {"3", 0}}},  // no key name before the star: text
        {{"F11"}, {{"F", 0}, {"1", 0}, {"1", 0}}},
    };
    for (const Case& c : cases) {
        std::vector<ScriptedKey> keys;
        std::string error;
        ASSERT_TRUE(parse_key_names(c.names, keys, &error)) << c.names[0] << ": " << error;
        // The sizes must agree before the loop, which indexes c.keys by the length of keys.
        ASSERT_EQ(keys.size(), c.keys.size()) << c.names[0];
        for (std::size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(keys[i].bytes, c.keys[i].bytes) << c.names[0] << " " << i;
            EXPECT_EQ(keys[i].shift, c.keys[i].shift) << c.names[0] << " " << i;
        }
    }
}

TEST(KeyNames, RefuseWhatCannotBeTyped) {
    // Counts of zero, above the limit or not numeric are refused, and so is a character Shift-JIS
    // cannot hold, whether it is given plainly or after text:.
    for (const char* bad : {"", "Down*0", "Down*1001", "Down*x", "😀", "text:😀"}) {
        std::vector<ScriptedKey> keys;
        std::string error;
        EXPECT_FALSE(parse_key_names({bad}, keys, &error)) << bad;
        // The message has to name the offending entry in double quotes.
        EXPECT_NE(error.find(std::string("\"") + bad + "\""), std::string::npos) << error;
    }
}

// Gives every test a fresh directory with one history entry and a jwc_temp.txt of known content,
// which the tests compare afterwards. The entry is written in Shift-JIS with CR LF.
struct Screenshot : ::testing::Test {
    TempDir dir;
    void SetUp() override {
        dir.write("history.txt",
                  "#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 4 4 4 0 0 0\r\n" +
                      utf8_to_cp932("会議室1") + "\r\n");
        dir.write("jwc_temp.txt", "hs 100\r\n");
    }
    std::optional<ScreenModel> take(const std::vector<std::string>& names, std::string* error) {
        std::vector<ScriptedKey> keys;
        // EXPECT and not ASSERT, because a fatal assertion can only stand in a function returning
        // void. error must not be null here, as the failure message reads it.
        EXPECT_TRUE(parse_key_names(names, keys, error)) << *error;
        return take_screenshot(system_files(), dir.path(), keys, error);
    }
};

TEST_F(Screenshot, TheScreenWhenTheProgramWaitsAfterTheLastKey) {
    std::string error;
    const auto screen = take({"ab", "ｱｲ", "Left"}, &error);
    ASSERT_TRUE(screen) << error;
    // Two half-width katakana typed one after the other stay two characters.
    EXPECT_EQ(screen->utf8(11, 3, 5), "abｱｲ ");
    // The four characters fill columns 11 to 14 and leave the cursor at 15; Left takes it back to
    // 14.
    EXPECT_EQ(screen->cursor_column(), 14);
    EXPECT_EQ(screen->cursor_row(), 3);
    EXPECT_TRUE(screen->cursor_visible());
    // Widths are counted in columns: three two-byte characters and one digit make 7.
    EXPECT_EQ(screen->utf8(11, 4, 7), "会議室1");
    // The directory itself is left as it was: the run happened in a copy.
    EXPECT_EQ(dir.read("history.txt").substr(0, 8), "#history");
    EXPECT_EQ(dir.read("jwc_temp.txt"), "hs 100\r\n");
    EXPECT_FALSE(dir.exists("history.$$$"));
}

TEST_F(Screenshot, NeverStartsAnEditor) {
    // e on the index column would edit あ.TWD: no editor is found instead.
    std::string error;
    // Left moves from the input line to the index column, where e is a command and not text.
    const auto screen = take({"Left", "e"}, &error);
    ASSERT_TRUE(screen) << error;
    // The expected text is exactly 24 columns long; the whole line is printed on failure.
    EXPECT_EQ(screen->text(1, 24, 24), "No editor found: neither") << screen->text(1, 24, 71);
}

TEST_F(Screenshot, NoPictureWhenTheRunEndsFirst) {
    std::string error;
    // Enter is the last key, so none are left over, and the message is the one for keys that ended
    // the run.
    EXPECT_FALSE(take({"abc", "Enter"}, &error));
    EXPECT_NE(error.find("the keys ended the run"), std::string::npos) << error;
    // Esc ends the run with x and y unread, so the error gives the count instead.
    EXPECT_FALSE(take({"Esc", "x", "y"}, &error));
    EXPECT_NE(error.find("the run ended after 1 of 3 keys"), std::string::npos) << error;
    EXPECT_EQ(dir.read("jwc_temp.txt"), "hs 100\r\n");  // nothing placed here
    dir.write("history.txt", "");
    std::filesystem::remove(dir.path() / "history.txt");
    // The copy succeeds without history.txt; it is the run that fails, and its own message reaches
    // the error through the stream that read_messages reads.
    EXPECT_FALSE(take({}, &error));
    EXPECT_NE(error.find("Cannot open file: history.txt"), std::string::npos) << error;
}

TEST(ScreenSvg, CellsColoursBlinkAndTheCursor) {
    ScreenModel screen;
    // Black on green, a white bar (shown black on white), a blinking red
    // two-byte character, reversed yellow, an XML special character.
    screen.feed("\x1b[0;30;42mA\x1b[0;47mB\x1b[0;31;5m\x88\x9f\x1b[0;33;7mC\x1b[0m<");
    // The sequence gives row before column, while data-cell gives column before row: 3;11 is
    // expected below as 11,3.
    screen.feed("\x1b[3;11H");
    const std::string svg = render_screen_svg(screen);
    EXPECT_NE(svg.find("data-cell=\"1,1\" data-fg=\"0\" data-bg=\"2\">A</text>"), std::string::npos)
        << svg;
    // Only the background was set for B, so the 0 expected here shows that the colours come from
    // shown_attributes and not straight from the cell.
    EXPECT_NE(svg.find("data-cell=\"2,1\" data-fg=\"0\" data-bg=\"7\">B</text>"),
              std::string::npos);
    // 亜 takes columns 3 and 4, which is why C is looked for in column 5.
    EXPECT_NE(svg.find("data-cell=\"3,1\" data-fg=\"1\" data-bg=\"0\" data-blink=\"1\">亜</text>"),
              std::string::npos);
    // Two cells of 12 pixels make the 24.
    EXPECT_NE(svg.find("textLength=\"24\" fill=\"#ff0000\" class=\"blink\""), std::string::npos);
    EXPECT_NE(svg.find("data-cell=\"5,1\" data-fg=\"0\" data-bg=\"3\">C</text>"),
              std::string::npos);
    EXPECT_NE(svg.find("data-cell=\"6,1\" data-fg=\"7\" data-bg=\"0\">&lt;</text>"),
              std::string::npos);
    EXPECT_NE(svg.find("data-row=\"1\" data-cols=\"1-1\" data-bg=\"2\""), std::string::npos);
    EXPECT_NE(svg.find("data-row=\"1\" data-cols=\"5-5\" data-bg=\"3\""), std::string::npos);
    EXPECT_NE(svg.find("data-cursor=\"1\" data-cell=\"11,3\""), std::string::npos);
    // Hides the cursor, after which no bar may be drawn.
    screen.feed("\x1b[>5h");
    EXPECT_EQ(render_screen_svg(screen).find("data-cursor"), std::string::npos);
}

}  // namespace
}  // namespace kobiran
