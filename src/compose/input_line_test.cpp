/*
 * Checks editing and drawing of the composed text by comparing bytes, length, caret and screen
 * cells. The fixture joins a console to a fake device, so what the drawing functions send can be
 * read back from a screen model. Tests put their starting text straight into the buffer, which
 * bypasses the insertion limit, then call the function under test and look at both the state and
 * the screen.
 */
#include "compose/input_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/screen_output.h"
#include "dos/cp932.h"
#include "fake_console.h"

namespace kobiran {
namespace {

constexpr KeyCode KATAKANA_A = 0x8341;  // ア

// GoogleTest builds a new fixture for each test, but the cases looped over inside one test share
// this console and text.
struct InputLine : ::testing::Test {
    /// The console and the text the input line works on.
    struct InputRun {
        explicit InputRun(ConsoleDevice& device) : con(device) {}
        Console con;
        ComposedText text;
        TextSettings settings;
    };
    // Declared before the run, because members are initialised in this order and the run takes the
    // device by reference.
    FakeConsole console;
    InputRun p{console};

    // Sets the state directly; a caret of -1 means the end of the text. The fill removes the bytes
    // of an earlier case, so a shorter text still ends at its own length. The copy is not bounded:
    // the text must fit the buffer with a NUL left behind it.
    void set_text(const std::string& sjis, int caret) {
        p.text.compose_buffer.fill('\0');
        std::memcpy(p.text.compose_buffer.data(), sjis.data(), sjis.size());
        p.text.compose_length = static_cast<std::int16_t>(sjis.size());
        p.text.caret_index = static_cast<std::int16_t>(caret);
    }
    std::string text() const { return std::string(p.text.compose_buffer.data()); }
    const ScreenModel& screen() const { return console.screen(); }
};

TEST_F(InputLine, InsertAtTheCaretWithinTheLengthLimit) {
    struct Case {
        const char* name;
        std::string text;
        int caret;
        KeyCode key;
        std::string result;
        int caret_after;
        // Text starts at column 11, so this is 11 plus the caret, or plus the length when the
        // caret is -1: "abc" at the end gives 14.
        int focus_column;  // after draw_input_line
    };
    // The longest text that still accepts a character: one more byte makes 66, a two-byte one
    // makes 67, which fills the field exactly.
    const std::string a65(65, 'a');
    // Literals are split after a hex escape where the next letter is itself a hex digit; joined,
    // "\x41" and "ab" would be read as one escape.
    const Case cases[] = {
        {"caret at the end", "ab", -1, 'c', "abc", -1, 14},
        {"empty text", "", -1, 'x', "x", -1, 12},
        {"two-byte character before the first", "ab", 0, KATAKANA_A,
         "\x83\x41"
         "ab",
         2, 13},
        {"inside, behind a two-byte character",
         "\x83\x41"
         "b",
         2, 'x',
         "\x83\x41"
         "xb",
         3, 14},
        {"full-width space", "a", -1, KEY_WIDE_SPACE, "a\x81\x40", -1, 14},
        {"control code as one byte", "", -1, 0x01, "\x01", -1, 12},
        {"two-byte character accepted at 65", a65, -1, KATAKANA_A, a65 + "\x83\x41", -1, 78},
        {"one byte accepted at 65", a65, 3, 'z', "aaaz" + std::string(62, 'a'), 4, 15},
        {"refused at 66", a65 + "b", -1, 'c', a65 + "b", -1, 77},
        {"refused at 67", a65 + "\x83\x41", 0, 'c', a65 + "\x83\x41", 0, 11},
        {"a zero low byte is not stored", "ab", 1, 0x100,
         "a\x01"
         "b",
         2, 13},
    };
    for (const Case& c : cases) {
        set_text(c.text, c.caret);
        insert_char_at_caret(p.text, c.key);
        EXPECT_EQ(text(), c.result) << c.name;
        EXPECT_EQ(p.text.caret_index, c.caret_after) << c.name;
        EXPECT_EQ(p.text.compose_length, static_cast<int>(c.result.size())) << c.name;
        // Drawing recomputes compose_length, so the length left by the insertion has to be checked
        // before this call.
        draw_input_line(p.con, p.text);
        EXPECT_EQ(p.con.cursor.row, 3) << c.name;
        EXPECT_EQ(p.con.cursor.col, c.focus_column) << c.name;
    }
}

// "ア" = 83 41; "ロ" = 83 8D, whose second byte looks like a first byte.
const std::string A_KATA = "\x83\x41";
// The insertion must step over both bytes. Stepping only one would take 8D and the "c" behind it
// in the test as another pair.
const std::string RO = "\x83\x8d";

struct InsertCase {
    std::string name;
    std::string text;
    int caret;
    std::string inserted;
    std::string want_text;
    int want_caret;
};

TEST_F(InputLine, InsertTextGoesInAtTheCaretUpToTheLengthLimit) {
    const std::string a65(65, 'a');
    const std::string a64(64, 'a');
    // The limit is tested per character, not for the whole string. From 65 bytes the first pair
    // gives 67 and the second is refused; from 64 the first gives 66, which is already too long
    // for another. Inside "ab" at caret 1, three inserted bytes move the caret to 4.
    const InsertCase cases[] = {
        {"inside the text", "ab", 1, A_KATA + "x", "a" + A_KATA + "xb", 4},
        {"at the end", "ab", -1, RO + "c", "ab" + RO + "c", -1},
        {"at the start", "b", 0, "a", "ab", 1},
        {"one-byte characters stop at 66", "", -1, std::string(70, 'z'), std::string(66, 'z'), -1},
        {"a two-byte character accepted at 65 makes 67", a65, -1, A_KATA + A_KATA, a65 + A_KATA, -1},
        {"two-byte characters from 64 stop at 66", a64, -1, A_KATA + A_KATA, a64 + A_KATA, -1},
        {"a first byte without its second is dropped", "", -1, "x\x83", "x", -1},
        {"the string ends at its terminator", "", -1, std::string("ab\0cd", 5), "ab", -1},
    };
    for (const InsertCase& c : cases) {
        SCOPED_TRACE(c.name);
        set_text(c.text, c.caret);
        insert_text_at_caret(p.text, c.inserted);
        EXPECT_EQ(text(), c.want_text);
        EXPECT_EQ(p.text.compose_length, static_cast<int>(c.want_text.size()));
        EXPECT_EQ(p.text.caret_index, c.want_caret);
    }
}

TEST_F(InputLine, DrawsLabelAndSixtySevenColumnsOfText) {
    set_text(
        "\x89\xef\x8b\x63\x8e\xba"
        "1",
        -1);                    // 会議室1
    p.text.compose_length = 0;  // recomputed by drawing
    draw_input_line(p.con, p.text);
    EXPECT_EQ(screen().utf8(1, 3, 10), "文字入力：");
    EXPECT_EQ(screen().utf8(11, 3, 67), "会議室1" + std::string(60, ' '));
    EXPECT_EQ(screen().utf8(78, 3, 3), "   ");
    EXPECT_EQ(p.text.compose_length, 7);
    EXPECT_EQ(p.con.cursor.col, 18);
    const CellAttributes normal{};
    const CellAttributes black_on_white{0, 7, false, false};
    EXPECT_EQ(screen().attributes(1, 3), normal);
    EXPECT_EQ(screen().attributes(10, 3), normal);
    // First and last column of the text, then first and last blank: the field colour must cover
    // both parts alike.
    for (const int column : {11, 17, 18, 77})
        EXPECT_EQ(screen().attributes(column, 3), black_on_white) << column;
    // Searching backwards from position 0 can match only at the start, so the output must open
    // with the move to row 3 and an attribute reset, before the label.
    EXPECT_EQ(console.output().rfind("\x1b[3;1H\x1b[0m", 0), 0u);
}

// Ctrl+A to Ctrl+G are typed into the text; drawn, each takes one column as
// the placeholder, so BEL (Ctrl+G) rings no bell at any redraw and the caret
// keeps its column.
TEST_F(InputLine, ControlCodesOfTheTextShowAsOnePlaceholderColumnEach) {
    // Five bytes, with the caret before the "b": column 11 + 3 = 14, provided that both BEL codes
    // take up a column.
    set_text("a\a\ab\x01", 3);
    for (int redraw = 0; redraw < 3; ++redraw) {
        draw_input_line(p.con, p.text);
        const std::string x(1, TEXT_PLACEHOLDER);
        EXPECT_EQ(screen().text(11, 3, 6), "a" + x + x + "b" + x + " ");
        EXPECT_EQ(screen().attributes(77, 3).background, 7);
        EXPECT_EQ(screen().text(78, 3, 1), " ");
        EXPECT_EQ(p.text.compose_length, 5);
        EXPECT_EQ(screen().cursor_column(), 14);
        EXPECT_EQ(p.con.cursor.col, 14);
        EXPECT_EQ(screen().bell_count(), 0);
    }
    EXPECT_EQ(text(), "a\a\ab\x01");  // the text itself keeps its bytes
}

TEST_F(InputLine, EmptyTextIsSixtySevenBlankColumnsWithTheFocusAtEleven) {
    // No text is set here, so the test also covers the state a new ComposedText starts in.
    draw_input_line(p.con, p.text);
    EXPECT_EQ(screen().text(11, 3, 67), std::string(67, ' '));
    EXPECT_EQ(screen().attributes(11, 3).background, 7);
    EXPECT_EQ(screen().attributes(77, 3).background, 7);
    EXPECT_EQ(p.con.cursor.col, 11);
    EXPECT_EQ(p.con.cursor.row, 3);
}

TEST_F(InputLine, DrawingShowsAtMostSixtySevenBytes) {
    // A text longer than the line (set directly) is shown and counted up to
    // the width of the line.
    set_text(std::string(70, 'q'), -1);
    // No NUL turns up within the 67 columns, so the count stops at the width and the focus lands
    // at 11 + 67 = 78, just behind the field.
    draw_input_line(p.con, p.text);
    EXPECT_EQ(screen().text(11, 3, 67), std::string(67, 'q'));
    EXPECT_EQ(screen().text(78, 3, 1), " ");
    EXPECT_EQ(p.text.compose_length, 67);
    EXPECT_EQ(p.con.cursor.col, 78);
}

TEST_F(InputLine, ClearingEmptiesTheText) {
    set_text("abc", 1);
    clear_composed_text(p.text);
    EXPECT_EQ(text(), "");
    EXPECT_EQ(p.text.compose_length, 0);
    EXPECT_EQ(p.text.caret_index, -1);
}

TEST_F(InputLine, RedrawingTheTopLinesEndsOnTheCaret) {
    set_text("abcd", 2);
    // Starts away from the input line, so the final position must come from the redraw, whose last
    // step draws that line.
    locate(p.con, 11, 20);
    redraw_top_lines(p.con, p.settings, p.text);
    EXPECT_EQ(screen().utf8(20, 1, 14), "KOBIRAN (v2.0)");
    EXPECT_EQ(screen().utf8(1, 3, 14), "文字入力：abcd");
    EXPECT_EQ(p.con.cursor.col, 13);
    EXPECT_EQ(p.con.cursor.row, 3);
}

}  // namespace
}  // namespace kobiran
