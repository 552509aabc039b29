// Caret moves, Del, BS, group unfolding and e/E on mixed
// one- and two-byte Shift-JIS text.
#include "navigation/line_editing.h"

#include <string>

#include "compose/input_line.h"
#include "keys/navigation_fixture.h"
#include "keys/editor_command.h"
#include "keys/main_loop.h"

namespace kobiran {
namespace {

// "ア" = 83 41; "ロ" = 83 8D, whose second byte looks like a first byte.
constexpr const char* A_KATA = "\x83\x41";
// The byte before a caret does not tell by itself whether it is a whole character or the second
// half of one, so a step to the left has to know where characters begin. Texts with this character
// catch a step that judges by that byte alone.
constexpr const char* RO = "\x83\x8d";

// Joining the parts at run time keeps hex escapes apart from letters that follow: inside one
// literal, \x41 followed by b would be read as a single longer escape. A part ends at its first
// zero byte.
std::string s(std::initializer_list<const char*> parts) {
    std::string out;
    for (const char* part : parts) out += part;
    return out;
}

class LineEditingTest : public NavigationTest {};

// Carets are byte offsets into the text, with -1 for the end; an offset equal to the length is not
// used. Columns count bytes too, from column 11, so caret 3 stands at column 14.
struct CaretCase {
    std::string name;
    std::string text;
    int caret;
    bool right;  // caret_right, else caret_left
    int want_caret;
    int want_col;
};

TEST_F(LineEditingTest, CaretMovesStepOverWholeCharacters) {
    const std::string a_kata_b = s({"a", A_KATA, "b"});
    // In the look-alike case 83 8D 61, a step left from the end must land on 2. Taking 8D 61 for a
    // pair would land on 1, in the middle of the first character.
    const CaretCase cases[] = {
        {"right over one byte", a_kata_b, 0, true, 1, 12},
        {"right over two bytes", a_kata_b, 1, true, 3, 14},
        {"right onto the end", a_kata_b, 3, true, -1, 15},
        {"right at the end stays", a_kata_b, -1, true, -1, 15},
        {"left from the end over two bytes", s({"a", A_KATA}), -1, false, 1, 12},
        {"left from the end over one byte", s({A_KATA, "a"}), -1, false, 2, 13},
        {"left over a one-byte after a look-alike second byte", s({RO, "a"}), -1, false, 2, 13},
        {"left over a two-byte with a look-alike second byte", s({"a", RO}), -1, false, 1, 12},
        {"left from inside over two bytes", a_kata_b, 3, false, 1, 12},
        {"left from 1", a_kata_b, 1, false, 0, 11},
        {"left at the start stays", a_kata_b, 0, false, 0, 11},
        {"left between two look-alikes", s({RO, RO}), 2, false, 0, 11},
    };
    // The cases share one program, so each sets both text and caret afresh and does not depend on
    // where the last one stopped.
    for (const CaretCase& c : cases) {
        SCOPED_TRACE(c.name);
        set_text(c.text, c.caret);
        if (c.right)
            caret_right(p.con, p.text);
        else
            caret_left(p.con, p.text);
        EXPECT_EQ(p.text.caret_index, c.want_caret);
        EXPECT_EQ(col(), c.want_col);
        // A caret move must leave the bytes as they were.
        EXPECT_EQ(text(), c.text);
    }
}

// Shared by the Del and BS tests. A focus_row other than INPUT_ROW puts the focus in a panel,
// where neither key may change the text.
struct EditCase {
    std::string name;
    std::string text;
    int caret;
    int focus_row;
    std::string want_text;
    int want_caret;
};

TEST_F(LineEditingTest, DeleteRemovesTheCharacterAtTheCaret) {
    // When the last character goes, the caret index would equal the new length and has to become
    // -1: "ab" with caret 1 gives "a" with caret -1. A lone first byte at the end has no second
    // byte to take along, so just one byte may be removed.
    const EditCase cases[] = {
        {"two-byte character", s({"a", A_KATA, "b"}), 1, INPUT_ROW, "ab", 1},
        {"look-alike two-byte character", s({RO, "b"}), 0, INPUT_ROW, "b", 0},
        {"one-byte character", s({"a", A_KATA}), 0, INPUT_ROW, A_KATA, 0},
        {"last character leaves the caret at the end", "ab", 1, INPUT_ROW, "a", -1},
        {"last two-byte character", s({"a", A_KATA}), 1, INPUT_ROW, "a", -1},
        {"a first byte alone at the end goes by itself", "a\x83", 1, INPUT_ROW, "a", -1},
        {"focus in a panel deletes nothing", "abc", 1, 5, "abc", 1},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        set_text(c.text, c.caret);
        // On the input line the focus stays in the column that belongs to the caret; a panel case
        // goes to the first text column of its row.
        focus(c.focus_row == INPUT_ROW ? col() : TEXT_COLUMN, c.focus_row);
        delete_at_caret(p.con, p.text);
        EXPECT_EQ(text(), c.want_text);
        // The length is stored apart from the buffer, so both have to shrink together.
        EXPECT_EQ(p.text.compose_length, static_cast<int>(c.want_text.size()));
        EXPECT_EQ(p.text.caret_index, c.want_caret);
        // The redraw shows the text and puts the focus on the caret.
        EXPECT_EQ(console.screen().text(TEXT_COLUMN, INPUT_ROW, static_cast<int>(c.want_text.size())),
                  c.want_text);
        // An end caret stands one column past the last byte: for "a" that is 11 + 1 = 12.
        const int caret_col = TEXT_COLUMN + (c.want_caret < 0 ? static_cast<int>(c.want_text.size()) : c.want_caret);
        EXPECT_EQ(col(), caret_col);
        // This holds for the panel case as well: the text stays "abc", yet the focus moves from
        // row 5 to the input line, at column 12 for caret 1.
        EXPECT_EQ(row(), INPUT_ROW);
    }
}

TEST_F(LineEditingTest, DeleteAtTheEndDoesNothingAndDoesNotRedraw) {
    set_text("ab");
    // Drops what was written so far, so that the check below sees the output of the delete alone.
    console.take_output();
    delete_at_caret(p.con, p.text);
    EXPECT_EQ(text(), "ab");
    EXPECT_EQ(console.output(), "");
}

// If Del left the caret at 1, the new length of "a", instead of -1, the move to the right would
// start from an offset with no character under it.
TEST_F(LineEditingTest, DeleteOfTheLastCharacterThenRightStaysAtTheEnd) {
    set_text("ab", 1);
    delete_at_caret(p.con, p.text);
    caret_right(p.con, p.text);
    EXPECT_EQ(p.text.caret_index, -1);
    EXPECT_EQ(col(), 12);
}

TEST_F(LineEditingTest, BackspaceRemovesTheCharacterBeforeTheCaret) {
    // A removal inside the text moves the caret back by the size of the character: a 83 41 b c
    // with caret 3 becomes "abc" with caret 1.
    const EditCase cases[] = {
        {"two-byte character at the end", s({"a", A_KATA}), -1, INPUT_ROW, "a", -1},
        {"one-byte after a look-alike second byte", s({RO, "a"}), -1, INPUT_ROW, RO, -1},
        {"look-alike two-byte at the end", s({"a", RO}), -1, INPUT_ROW, "a", -1},
        {"only character", "x", -1, INPUT_ROW, "", -1},
        {"two-byte inside keeps the rest", s({"a", A_KATA, "bc"}), 3, INPUT_ROW, "abc", 1},
        {"two-byte at the start", s({A_KATA, "b"}), 2, INPUT_ROW, "b", 0},
        {"one-byte inside", s({"ab", A_KATA}), 1, INPUT_ROW, s({"b", A_KATA}), 0},
        {"caret at the start does nothing", "ab", 0, INPUT_ROW, "ab", 0},
        {"focus in the history list does nothing", "ab", -1, 4, "ab", -1},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        set_text(c.text, c.caret);
        if (c.focus_row != INPUT_ROW) focus(TEXT_COLUMN, c.focus_row);
        // A count other than zero lets the check after the call prove that BS drops a multi-line
        // pick, even in the cases where it deletes nothing.
        p.map.text_line_count = 3;
        backspace_at_caret(p.con, p.text, p.map);
        EXPECT_EQ(text(), c.want_text);
        EXPECT_EQ(p.text.compose_length, static_cast<int>(c.want_text.size()));
        EXPECT_EQ(p.text.caret_index, c.want_caret);
        EXPECT_EQ(p.map.text_line_count, 0);
    }
}

TEST_F(LineEditingTest, BackspaceOnAnEmptyLineDoesNothing) {
    set_text("");
    console.take_output();
    backspace_at_caret(p.con, p.text, p.map);
    EXPECT_EQ(text(), "");
    EXPECT_EQ(console.output(), "");
}

// Mode 0 puts the // after the group's text, mode 1 before it. The two brackets give way to two
// slashes, so the length stays the same.
struct UnfoldCase {
    std::string name;
    std::string text;
    int mode;
    std::string want_text;
    bool redrawn;
};

TEST_F(LineEditingTest, UnfoldGroupTurnsTheFirstGroupIntoALine) {
    // An unclosed group leaves the text alone but still causes a redraw, unlike a cancelled group
    // or none at all.
    const UnfoldCase cases[] = {
        {"mode 0", "x<abc>y", 0, "xabc//y", true},
        {"mode 1", "x<abc>y", 1, "x//abcy", true},
        {"empty group", "a<>b", 0, "a//b", true},
        {"two-byte text inside", s({"<", A_KATA, ">"}), 0, s({A_KATA, "//"}), true},
        {"only the first group", "<a>b<c>", 1, "//ab<c>", true},
        {"after a line separator", "a//<b>", 0, "a//b//", true},
        {"no group", "abc", 0, "abc", false},
        {"group opened but not closed", "a<b", 0, "a<b", true},
        {"a line separator cancels the group", "<a//b>", 0, "<a//b>", false},
        {"/- cancels the group", "<a/-b>", 1, "<a/-b>", false},
        {"a second < cancels the group", "<a<b>", 0, "<a<b>", false},
    };
    for (const UnfoldCase& c : cases) {
        SCOPED_TRACE(c.name);
        set_text(c.text);
        // Beeps add up over the cases, so each one compares with its own starting count. One beep
        // is due whether or not a group was unfolded.
        const int beeps_before = beeps();
        console.take_output();
        unfold_group(p.con, p.text, c.mode);
        EXPECT_EQ(text(), c.want_text);
        EXPECT_EQ(p.text.compose_length, static_cast<int>(c.want_text.size()));
        EXPECT_EQ(beeps(), beeps_before + 1);
        if (c.redrawn) {
            EXPECT_EQ(console.screen().text(TEXT_COLUMN, INPUT_ROW, static_cast<int>(c.want_text.size())),
                      c.want_text);
        } else {
            // The beep character alone shows that nothing was drawn.
            EXPECT_EQ(console.output(), "\x07");
        }
    }
}

struct UnfoldCaretCase {
    std::string name;
    int mode;
    int caret;  // in x<アイ>y: x 0, < 1, ア 2, イ 4, > 6, y 7; -1 at the end
    int want_caret;
};

TEST_F(LineEditingTest, UnfoldGroupKeepsTheCaretBeforeItsCharacter) {
    // x<アイ>y becomes x//アイy (mode 1) or xアイ//y (mode 0).
    const std::string before = s({"x<", A_KATA, RO, ">y"});
    // Mode 1 shifts the group's text one byte right, as // replaces <, so caret 2 becomes 3. Mode
    // 0 shifts it one byte left, as < vanishes, so 4 becomes 3. What follows the group keeps its
    // offset: y stays at 7.
    const UnfoldCaretCase cases[] = {
        {"mode 1, before x", 1, 0, 0},
        {"mode 1, before <: before //", 1, 1, 1},
        {"mode 1, before the first character of the group", 1, 2, 3},
        {"mode 1, before the second character of the group", 1, 4, 5},
        {"mode 1, before >: before y", 1, 6, 7},
        {"mode 1, before y", 1, 7, 7},
        {"mode 1, at the end", 1, -1, -1},
        {"mode 0, before <: before the group", 0, 1, 1},
        {"mode 0, before the first character of the group", 0, 2, 1},
        {"mode 0, before the second character of the group", 0, 4, 3},
        {"mode 0, before >: before //", 0, 6, 5},
        {"mode 0, before y", 0, 7, 7},
        {"mode 0, at the end", 0, -1, -1},
    };
    for (const UnfoldCaretCase& c : cases) {
        SCOPED_TRACE(c.name);
        set_text(before, c.caret);
        unfold_group(p.con, p.text, c.mode);
        EXPECT_EQ(p.text.caret_index, c.want_caret);
        // The focus follows the caret.
        EXPECT_EQ(col(), TEXT_COLUMN + (c.want_caret < 0 ? 8 : c.want_caret));
        // A character typed there goes in whole, between two characters.
        insert_char_at_caret(p.text, 'z');
        const std::string unfolded =
            c.mode == 1 ? s({"x//", A_KATA, RO, "y"}) : s({"x", A_KATA, RO, "//y"});
        // Turns the end mark -1 into a real offset, so that the expected text can be split there.
        const std::size_t at = c.want_caret < 0 ? unfolded.size() : static_cast<std::size_t>(c.want_caret);
        EXPECT_EQ(text(), unfolded.substr(0, at) + "z" + unfolded.substr(at));
    }
}

// The wanted value is the typed flag: 1 lets the main loop insert the letter, 0 uses the key up.
struct EditKeyCase {
    std::string name;
    int col;
    int row;
    PanelMode panel;
    int want;
};

TEST_F(LineEditingTest, EditKeyIsTypedOnlyOnTheInputLine) {
    const EditKeyCase cases[] = {
        {"input line", TEXT_COLUMN, INPUT_ROW, PanelMode::history, 1},
        {"input line after the text", 20, INPUT_ROW, PanelMode::dictionary, 1},
        {"history row", TEXT_COLUMN, 5, PanelMode::history, 0},
        {"settings row", 13, SETTINGS_ROW, PanelMode::history, 0},
        {"section column", SECTION_COLUMN, 5, PanelMode::dictionary, 0},
    };
    for (const EditKeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        focus(c.col, c.row);
        p.map.panel_mode = c.panel;
        // The pick has to be dropped in every case, including those where the letter goes on to be
        // typed.
        p.map.text_line_count = 2;
        EXPECT_EQ(on_edit_key(p), c.want);
        EXPECT_EQ(p.map.text_line_count, 0);
    }
}

// Traced in bytes: a 83 41 b c has its caret at the end, and two steps left bring it to 3. BS
// leaves "abc" with caret 1, Del leaves "ac" with caret 1, and the e makes "aec" with caret 2. The
// letter e has its own row in the dispatch table, so this also covers its way through on_edit_key.
TEST_F(LineEditingTest, KeysReachTheEditingCommandsThroughTheMainLoop) {
    set_text("");
    console.type_utf8("aアbc");
    console.press(KEY_LEFT);
    console.press(KEY_LEFT);  // caret on b
    console.press(KEY_BS);    // removes ア
    console.press(KEY_DEL);   // removes b
    console.type_utf8("e");   // typed on the input line
    console.press(KEY_ESC);
    run_main_loop(p);
    EXPECT_EQ(text(), "aec");
    EXPECT_EQ(p.text.caret_index, 2);
    EXPECT_EQ(col(), 13);
    // The fourth column must be blank: the line was longer before, and a redraw has to clear what
    // the shorter text no longer covers.
    EXPECT_EQ(console.screen().text(TEXT_COLUMN, INPUT_ROW, 4), "aec ");
}

}  // namespace
}  // namespace kobiran
