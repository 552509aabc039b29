// The arrow and Home handlers on the settings row, the input line and the
// history list.
#include "keys/arrow_keys.h"

#include <string>

#include "compose/input_line.h"
#include "keys/navigation_fixture.h"

namespace kobiran {
namespace {

// Screen column of each settings field, indexed by p.map.settings_field; entry 0 is the exit mark,
// which shares its column with the start of the input text.
constexpr int FIELD_COLUMNS[] = {11, 13, 21, 24, 26, 31, 36, 42, 48, 56, 62, 68, 72};
// Background of the selected settings field.
constexpr std::uint8_t RED = 1;
// Background of a history row that is not highlighted.
constexpr std::uint8_t GREEN = 2;
// Background of the highlighted history row.
constexpr std::uint8_t YELLOW = 3;

// Calls the handlers directly on the program state p and reads the outcome from p and from the
// console's screen. The key_from_mouse flag stays as last set, so a test has to choose the key's
// source before the handler call that depends on it.
class ArrowKeysTest : public NavigationTest {
protected:
    void keyboard() { p.con.key_from_mouse = 0; }
    void mouse() { p.con.key_from_mouse = 1; }
    /// Up from the empty input line: the settings row at the exit mark.
    void enter_settings_row() {
        // Up enters the settings row only with the caret at the start of the line, and at the
        // first press only from the keyboard, so both are set up here.
        set_text("");
        keyboard();
        on_up(p);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(row(), SETTINGS_ROW);
    }
    void press(void (*handler)(Program&), int times) {
        for (int i = 0; i < times; ++i) handler(p);
    }
    std::uint8_t background(int c, int r) const { return console.screen().attributes(c, r).background; }
};

TEST_F(ArrowKeysTest, UpFromTheStartOfTheLineEntersTheSettingsRowAtOnceFromTheKeyboard) {
    set_text("");
    keyboard();
    on_up(p);
    EXPECT_EQ(col(), TEXT_COLUMN);
    EXPECT_EQ(row(), SETTINGS_ROW);
    EXPECT_EQ(p.map.settings_field, 0);
    EXPECT_FALSE(console.screen().cursor_visible());
    EXPECT_EQ(background(TEXT_COLUMN, SETTINGS_ROW), RED);  // the exit mark is selected
}

// The first two mouse Ups are only counted in up_repeat. The third changes the row and sets the
// count back to 0.
TEST_F(ArrowKeysTest, UpFromTheMouseEntersTheSettingsRowOnTheThirdEvent) {
    set_text("");
    mouse();
    on_up(p);
    on_up(p);
    EXPECT_EQ(row(), INPUT_ROW);
    on_up(p);
    EXPECT_EQ(row(), SETTINGS_ROW);
    EXPECT_EQ(p.map.up_repeat, 0);
}

// Two Ups, a Right and two more Ups make four in all, yet the row does not change: the Right set
// the count back, so a full run of three is needed after it.
TEST_F(ArrowKeysTest, AnotherArrowKeyStartsTheMouseUpCountAgain) {
    set_text("");
    mouse();
    on_up(p);
    on_up(p);
    on_right(p);  // does nothing on the empty line, but ends the run of Ups
    on_up(p);
    on_up(p);
    EXPECT_EQ(row(), INPUT_ROW);
    on_up(p);
    EXPECT_EQ(row(), SETTINGS_ROW);
}

// The caret stands after "ab", two columns right of the text's start at 11, so a single Up has no
// row to move to.
TEST_F(ArrowKeysTest, UpWithTheCaretFurtherRightStaysOnTheInputLine) {
    set_text("ab");
    keyboard();
    on_up(p);
    EXPECT_EQ(row(), INPUT_ROW);
    EXPECT_EQ(col(), 13);
}

// Twelve Rights reach field 12, and the thirteenth leaves the row. Leaving this way sets
// settings_field back to 0, while leaving by Left makes it -1.
TEST_F(ArrowKeysTest, RightWalksTheFieldsAndAfterTheLastReturnsToTheInputLine) {
    enter_settings_row();
    for (int field = 1; field <= 12; ++field) {
        SCOPED_TRACE(field);
        on_right(p);
        EXPECT_EQ(p.map.settings_field, field);
        EXPECT_EQ(col(), FIELD_COLUMNS[field]);
        EXPECT_EQ(row(), SETTINGS_ROW);
        EXPECT_EQ(background(FIELD_COLUMNS[field], SETTINGS_ROW), RED);
    }
    on_right(p);
    EXPECT_EQ(p.map.settings_field, 0);
    EXPECT_EQ(col(), TEXT_COLUMN);
    EXPECT_EQ(row(), INPUT_ROW);
    EXPECT_TRUE(console.screen().cursor_visible());
    EXPECT_EQ(beeps(), 0);
}

// Three Rights select field 3, so the Lefts pass fields 2, 1 and 0; the fourth steps off the exit
// mark.
TEST_F(ArrowKeysTest, LeftWalksBackAndBeforeTheExitMarkReturnsToTheInputLine) {
    enter_settings_row();
    press(on_right, 3);
    for (int field = 2; field >= 0; --field) {
        SCOPED_TRACE(field);
        on_left(p);
        EXPECT_EQ(p.map.settings_field, field);
        EXPECT_EQ(col(), FIELD_COLUMNS[field]);
        EXPECT_EQ(row(), SETTINGS_ROW);
    }
    on_left(p);
    EXPECT_EQ(p.map.settings_field, -1);
    EXPECT_EQ(col(), TEXT_COLUMN);
    EXPECT_EQ(row(), INPUT_ROW);
    EXPECT_TRUE(console.screen().cursor_visible());
}

// The first Right comes from the keyboard to get onto field 1. The beep count runs on through the
// test: the mouse Right adds one, and the Left adds none, so it stays at 1.
TEST_F(ArrowKeysTest, MouseMadeSidewaysKeysOnTheSettingsRowChangeNothing) {
    enter_settings_row();
    on_right(p);
    mouse();
    on_right(p);
    EXPECT_EQ(beeps(), 1);
    on_left(p);
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(p.map.settings_field, 1);
    EXPECT_EQ(col(), FIELD_COLUMNS[1]);
    EXPECT_EQ(row(), SETTINGS_ROW);
}

TEST_F(ArrowKeysTest, DownOnTheExitMarkReturnsToTheInputLineFromKeyboardAndMouse) {
    for (const bool from_mouse : {false, true}) {
        SCOPED_TRACE(from_mouse);
        enter_settings_row();
        // Set after enter_settings_row, which switches to the keyboard itself.
        p.con.key_from_mouse = from_mouse ? 1 : 0;
        on_down(p);
        EXPECT_EQ(row(), INPUT_ROW);
        EXPECT_EQ(col(), TEXT_COLUMN);
        EXPECT_TRUE(console.screen().cursor_visible());
    }
}

// One arrow press on one field. The pointer to member lets a single loop set and read back
// whichever setting the case is about; for a mouse case before and after are equal.
struct StepCase {
    std::string name;
    int field;
    std::int16_t TextSettings::*setting;
    std::int16_t before;
    bool up;
    bool from_mouse;
    std::int16_t after;
};

TEST_F(ArrowKeysTest, UpAndDownStepTheSelectedSettingOnlyFromTheKeyboard) {
    // The wrapping cases start at an end of the range: placement goes from 0 down to 7, the
    // character type from 0 to 10, the layer from 15 up to -1, the line colour from 9 up to 1.
    // Leader goes forward on Down, from 2 to 0.
    const StepCase cases[] = {
        {"angle up", 1, &TextSettings::angle, 0, true, false, 45},
        {"angle down", 1, &TextSettings::angle, 0, false, false, -45},
        {"angle up from the mouse", 1, &TextSettings::angle, 0, true, true, 0},
        {"angle down from the mouse", 1, &TextSettings::angle, 0, false, true, 0},
        {"placement down wraps", 5, &TextSettings::placement, 0, false, false, 7},
        {"character type down wraps", 6, &TextSettings::char_type, 0, false, false, 10},
        {"layer up wraps to current", 7, &TextSettings::layer, 15, true, false, -1},
        {"leader down advances", 9, &TextSettings::leader, 2, false, false, 0},
        {"point type down wraps", 10, &TextSettings::point_type, 1, false, false, 8},
        {"line type up keeps its tens", 11, &TextSettings::line_type, 39, true, false, 39},
        {"line colour up wraps", 12, &TextSettings::line_color, 9, true, false, 1},
        {"line colour from the mouse", 12, &TextSettings::line_color, 9, true, true, 9},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to the defaults, so that a step made by an earlier case does not carry over.
        p.settings = TextSettings{};
        p.settings.*c.setting = c.before;
        enter_settings_row();
        // From the exit mark, field n is n Rights away. They must come from the keyboard, since a
        // mouse Right does not move the selection, so the case's own key source is set only
        // afterwards.
        press(on_right, c.field);
        ASSERT_EQ(col(), FIELD_COLUMNS[c.field]);
        p.con.key_from_mouse = c.from_mouse ? 1 : 0;
        if (c.up)
            on_up(p);
        else
            on_down(p);
        EXPECT_EQ(p.settings.*c.setting, c.after);
        EXPECT_EQ(p.map.settings_field, c.field);
        EXPECT_EQ(col(), FIELD_COLUMNS[c.field]);
        EXPECT_EQ(row(), SETTINGS_ROW);
    }
}

// The caret is set inside the text here, but the highlight still starts in the text column: the
// list does not take over the caret's column.
TEST_F(ArrowKeysTest, DownFromTheInputLineHighlightsTheFirstRowOfThePage) {
    open_history(25);
    set_text("ab", 1);
    on_down(p);
    EXPECT_EQ(col(), TEXT_COLUMN);
    EXPECT_EQ(row(), LIST_TOP_ROW);
    EXPECT_EQ(p.history_list.history_selected, 0);
    EXPECT_FALSE(console.screen().cursor_visible());
    EXPECT_EQ(background(TEXT_COLUMN, LIST_TOP_ROW), YELLOW);
    EXPECT_EQ(list_row(0), "line 1");
}

TEST_F(ArrowKeysTest, HistoryRowsAndPagesOfAHistoryOf25Lines) {
    open_history(25);
    keyboard();
    on_down(p);  // row 4, line 1
    on_down(p);  // row 5, line 2
    EXPECT_EQ(row(), 5);
    EXPECT_EQ(p.history_list.history_selected, 1);
    EXPECT_EQ(background(TEXT_COLUMN, 4), GREEN);
    EXPECT_EQ(background(TEXT_COLUMN, 5), YELLOW);

    on_right(p);  // page 2 of 2, same row
    EXPECT_EQ(p.history_list.history_page, 1);
    EXPECT_EQ(p.history_list.history_selected, 21);
    EXPECT_EQ(col(), TEXT_COLUMN);
    EXPECT_EQ(row(), 5);
    EXPECT_EQ(list_row(0), "line 21");
    EXPECT_EQ(list_row(4), "line 25");
    EXPECT_EQ(list_row(5), "");
    EXPECT_EQ(background(TEXT_COLUMN, 5), YELLOW);
    // The page is counted from 0 inside and from 1 on the screen.
    EXPECT_EQ(console.screen().text(72, 24, 6), " 2/30 ");
    EXPECT_EQ(beeps(), 0);

    on_right(p);  // the last page: only a beep
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(p.history_list.history_page, 1);
    EXPECT_EQ(row(), 5);

    on_left(p);  // back to page 1, sought back in the file
    EXPECT_EQ(p.history_list.history_page, 0);
    EXPECT_EQ(p.history_list.history_selected, 1);
    EXPECT_EQ(row(), 5);
    EXPECT_EQ(list_row(0), "line 1");
    EXPECT_EQ(list_row(19), "line 20");
    EXPECT_EQ(console.screen().text(72, 24, 6), " 1/30 ");

    on_right(p);  // forward again reads the same second page
    EXPECT_EQ(list_row(0), "line 21");
    on_left(p);

    on_up(p);  // row 4
    EXPECT_EQ(row(), 4);
    EXPECT_EQ(p.history_list.history_selected, 0);
    on_up(p);  // back to the input line
    EXPECT_EQ(row(), INPUT_ROW);
    EXPECT_EQ(col(), TEXT_COLUMN);
    EXPECT_TRUE(console.screen().cursor_visible());
    // Leaving the list takes the highlight off the row that had it.
    EXPECT_EQ(background(TEXT_COLUMN, 4), GREEN);
}

// Going back to the input line keeps the page, so the next Down starts at the top of page index 3:
// 3 * 20 = 60, the line numbered 61.
TEST_F(ArrowKeysTest, DownFromTheInputLineOnPage3HighlightsIndex60) {
    open_history(70);
    on_down(p);
    press(on_right, 3);
    ASSERT_EQ(p.history_list.history_page, 3);
    on_up(p);  // row 4 of page 4 back to the input line
    ASSERT_EQ(row(), INPUT_ROW);
    on_down(p);
    EXPECT_EQ(p.history_list.history_selected, 60);
    EXPECT_EQ(row(), LIST_TOP_ROW);
    EXPECT_EQ(list_row(0), "line 61");
    EXPECT_EQ(background(TEXT_COLUMN, LIST_TOP_ROW), YELLOW);
}

TEST_F(ArrowKeysTest, The51stDownOnTheLastHistoryRowBeeps) {
    open_history(25);
    // The first Down enters the list on row 4 and the other 19 lead to row 23, the last one.
    press(on_down, 20);
    ASSERT_EQ(row(), 23);
    // These 30 would make the later 50 pass the limit if the Up did not end the run. The beep
    // comes at the 51st Down in a row on the last line and sets the count back to 0.
    press(on_down, 30);
    on_up(p);    // row 22: the run of Downs is broken
    on_down(p);  // row 23 again
    press(on_down, 50);
    EXPECT_EQ(beeps(), 0);
    EXPECT_EQ(row(), 23);
    on_down(p);
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(p.map.down_repeat, 0);
}

// The bytes 83 41 are one Shift-JIS character two columns wide, and its second byte alone would be
// the letter A. A step must take both, so the columns are 11, 12, 14, 15. At the end of the text
// caret_index is -1 and not the length.
TEST_F(ArrowKeysTest, CaretMovesOnTheInputLine) {
    set_text("a\x83\x41" "b", 0);  // a, katakana A, b
    keyboard();
    on_right(p);
    EXPECT_EQ(col(), 12);
    on_right(p);
    EXPECT_EQ(col(), 14);
    on_right(p);
    EXPECT_EQ(col(), 15);
    EXPECT_EQ(p.text.caret_index, -1);
    on_left(p);
    EXPECT_EQ(col(), 14);
    on_left(p);
    EXPECT_EQ(col(), 12);
    EXPECT_EQ(console.screen().cursor_column(), 12);
    EXPECT_EQ(console.screen().cursor_row(), INPUT_ROW);
}

// Five presses are more than the three that unfold a group at the end of a text, so the silence
// shows that an empty line does not get that far.
TEST_F(ArrowKeysTest, RightOnAnEmptyLineMakesNoSound) {
    set_text("");
    press(on_right, 5);
    EXPECT_EQ(beeps(), 0);
    EXPECT_EQ(col(), TEXT_COLUMN);
}

// The first two Rights at the end only count. The third removes the brackets and puts the
// separator after the group, so that "abc" ends its line and "y" begins the next.
TEST_F(ArrowKeysTest, ThirdRightAtTheEndUnfoldsTheGroup) {
    set_text("x<abc>y");
    keyboard();
    press(on_right, 2);
    EXPECT_EQ(beeps(), 0);
    EXPECT_EQ(text(), "x<abc>y");
    on_right(p);
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(text(), "xabc//y");
}

// The Up stays on the input line because the caret is at the end, but it ends the run of Rights.
// Without that, the first Right after it would be the third and would beep.
TEST_F(ArrowKeysTest, AnotherArrowKeyBetweenRightsStartsTheCountAgain) {
    set_text("x<abc>y");
    keyboard();
    press(on_right, 2);
    on_up(p);
    press(on_right, 2);
    EXPECT_EQ(beeps(), 0);
    on_right(p);
    EXPECT_EQ(beeps(), 1);
}

// The character goes into p.text without passing an arrow handler, so nothing resets the count and
// the next Right is the third.
TEST_F(ArrowKeysTest, TypingBetweenRightsKeepsTheCount) {
    set_text("x<abc>y");
    keyboard();
    press(on_right, 2);
    insert_char_at_caret(p.text, 'z');  // as the main loop types a character
    draw_input_line(p.con, p.text);
    on_right(p);
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(text(), "xabc//yz");
}

// Up puts the separator before the group, where Right puts it after. The caret is away from the
// start of the line, so the third Up unfolds and does not enter the settings row.
TEST_F(ArrowKeysTest, ThirdUpWithTheCaretFurtherRightUnfoldsTheGroupUpwards) {
    set_text("x<abc>y");
    keyboard();
    press(on_up, 2);
    EXPECT_EQ(beeps(), 0);
    on_up(p);
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(text(), "x//abcy");
    EXPECT_EQ(row(), INPUT_ROW);
}

// The same three presses from the keyboard would unfold the group.
TEST_F(ArrowKeysTest, MouseMadeRightAtTheEndDoesNotCount) {
    set_text("x<abc>y");
    mouse();
    press(on_right, 3);
    EXPECT_EQ(beeps(), 0);
    EXPECT_EQ(text(), "x<abc>y");
}

TEST_F(ArrowKeysTest, HomeOnTheInputLineClearsTheText) {
    set_text("abc", 1);
    // A value set by hand, so that a reset by Home would be noticed.
    p.map.right_repeat = 2;
    on_home(p);
    EXPECT_EQ(text(), "");
    EXPECT_EQ(p.text.compose_length, 0);
    // An empty text has the same caret_index as a caret at the end of a text.
    EXPECT_EQ(p.text.caret_index, -1);
    EXPECT_EQ(col(), TEXT_COLUMN);
    EXPECT_EQ(row(), INPUT_ROW);
    EXPECT_EQ(console.screen().text(TEXT_COLUMN, INPUT_ROW, 3), "   ");
    EXPECT_EQ(p.map.right_repeat, 2);  // Home leaves the counters alone
}

// Home on the index column stores the entry and leaves the section at -1; on the section column it
// stores the section and keeps the index. The empty output shows that neither sends anything to
// the console.
TEST_F(ArrowKeysTest, HomeOnTheIndexAndSectionColumnsSetsTheBookmarkWithoutDrawing) {
    p.dictionary_panel.dictionary.index_entry = 4;
    p.dictionary_panel.section_index = 2;
    focus(INDEX_COLUMN, 8);
    on_home(p);
    EXPECT_EQ(p.remembered.home_index, 4);
    EXPECT_EQ(p.remembered.home_section, -1);
    focus(SECTION_COLUMN, 6);
    on_home(p);
    EXPECT_EQ(p.remembered.home_index, 4);
    EXPECT_EQ(p.remembered.home_section, 2);
    EXPECT_EQ(console.output(), "");
}

TEST_F(ArrowKeysTest, EveryArrowKeyAndHomeDropTheMultiLinePick) {
    for (void (*handler)(Program&) : {on_up, on_down, on_left, on_right, on_home}) {
        set_text("");
        focus(SECTION_COLUMN, 24);  // the section column below its entries: nothing is drawn
        // Set anew for each handler, since the one before has just dropped the pick.
        p.map.text_line_count = 4;
        handler(p);
        EXPECT_EQ(p.map.text_line_count, 0);
    }
}

}  // namespace
}  // namespace kobiran
