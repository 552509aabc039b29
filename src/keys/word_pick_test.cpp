// Enter and Space on the input line, on a history row and on the settings row.
#include "keys/word_pick.h"

#include <string>

#include "compose/input_line.h"
#include "dos/cp932.h"
#include "keys/arrow_keys.h"
#include "keys/navigation_fixture.h"

namespace kobiran {
namespace {

class WordPickTest : public NavigationTest {
protected:
    /// A history whose second line is full-width katakana, with the focus on it.
    void focus_on_katakana_line() {
        open_history_text(utf8_to_cp932("settings\r\n木\r\nドア１\r\n窓\r\n"));
        on_down(p);
        on_down(p);
        ASSERT_EQ(row(), 5);
    }
};

TEST_F(WordPickTest, EnterAndSpaceOnTheInputLine) {
    set_text("ab", 1);
    EXPECT_EQ(on_enter(p), 1);  // the run is over
    EXPECT_EQ(on_space(p), 1);  // the blank is typed
    EXPECT_EQ(text(), "ab");
}

struct PickCase {
    std::string name;
    bool space;  // else Enter
    std::int16_t kana_mode;
    std::string text;  // UTF-8
    int caret;
    std::string want;  // UTF-8
};

TEST_F(WordPickTest, SpaceAndEnterOnAHistoryRowInsertTheLineConverted) {
    const PickCase cases[] = {
        {"Enter at the end", false, 0, "木製", -1, "木製ﾄﾞｱ1"},
        {"Space at the end", true, 0, "木製", -1, "木製ﾄﾞｱ1"},
        {"Space inside the text", true, 0, "木製", 2, "木ﾄﾞｱ1製"},
        {"the whole text is converted", true, 0, "ア", -1, "ｱﾄﾞｱ1"},
        {"full-width katakana kept", false, KANA_KEEP_WIDE, "木製", -1, "木製ドア1"},
    };
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.name);
        p.settings.kana_mode = c.kana_mode;
        focus_on_katakana_line();
        set_text(utf8_to_cp932(c.text), c.caret);
        focus(TEXT_COLUMN, 5);
        p.map.text_line_count = 3;
        const int result = c.space ? on_space(p) : on_enter(p);
        EXPECT_EQ(cp932_to_utf8(text()), c.want);
        EXPECT_EQ(p.text.compose_length, static_cast<int>(text().size()));
        if (c.space) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(p.map.text_line_count, 0);
            // Back on the input line at the caret, the row no longer highlighted.
            EXPECT_EQ(row(), INPUT_ROW);
            EXPECT_TRUE(console.screen().cursor_visible());
            EXPECT_EQ(console.screen().utf8(TEXT_COLUMN, INPUT_ROW, static_cast<int>(text().size())), c.want);
            EXPECT_EQ(console.screen().attributes(TEXT_COLUMN, 5).background, 2);
        } else {
            EXPECT_NE(result, 0);
        }
    }
}

TEST_F(WordPickTest, SpaceAtTheEndPutsTheFocusBehindTheText) {
    focus_on_katakana_line();
    set_text(utf8_to_cp932("木製"));
    focus(TEXT_COLUMN, 5);
    on_space(p);
    EXPECT_EQ(col(), TEXT_COLUMN + 4 + 4);  // 木製 is 4 bytes, ﾄﾞｱ1 is 4 more
    EXPECT_EQ(p.text.caret_index, -1);
}

struct CaretCase {
    std::string name;
    std::string history_line;  // UTF-8
    std::string text;          // UTF-8
    int caret;
    std::string want;  // UTF-8, after typing x
    int want_caret;
};

// The picked line shrinks when it is brought to half width; the caret must
// stay behind it, on a character boundary, so that the next typed key lands
// between whole characters.
TEST_F(WordPickTest, AfterAPickTheCaretStandsBehindTheInsertedText) {
    const CaretCase cases[] = {
        {"one byte shorter, before a kanji", "ア", "木製", 0, "ｱx木製", 2},
        {"two bytes shorter, between kanji", "ドア１", "木製扉", 2, "木ﾄﾞｱ1x製扉", 7},
        {"converted text before the caret moves it too", "窓", "ア木", 2, "ｱ窓x木", 4},
        {"nothing converted", "窓", "木製", 2, "木窓x製", 5},
    };
    for (const CaretCase& c : cases) {
        SCOPED_TRACE(c.name);
        open_history_text(utf8_to_cp932("settings\r\n" + c.history_line + "\r\n"));
        on_down(p);
        ASSERT_EQ(row(), LIST_TOP_ROW);
        set_text(utf8_to_cp932(c.text), c.caret);
        focus(TEXT_COLUMN, LIST_TOP_ROW);
        on_space(p);
        ASSERT_EQ(row(), INPUT_ROW);
        EXPECT_EQ(col(), TEXT_COLUMN + c.want_caret - 1);
        insert_char_at_caret(p.text, 'x');
        EXPECT_EQ(cp932_to_utf8(text()), c.want);
        EXPECT_EQ(p.text.caret_index, c.want_caret);
    }
}

TEST_F(WordPickTest, EnterOnTheSettingsRowConfirmsTheSettings) {
    set_text("ab");
    on_up(p);  // caret not at the start: stays
    set_text("");
    on_up(p);
    ASSERT_EQ(row(), SETTINGS_ROW);
    p.remembered.settings_confirmed = 0;
    EXPECT_EQ(on_enter(p), 0);
    EXPECT_EQ(p.remembered.settings_confirmed, 1);
    EXPECT_EQ(row(), INPUT_ROW);
    EXPECT_EQ(col(), TEXT_COLUMN);
    EXPECT_TRUE(console.screen().cursor_visible());
}

TEST_F(WordPickTest, SpaceOnTheSettingsRowWithdrawsTheConfirmation) {
    set_text("");
    on_up(p);
    on_right(p);  // field 1
    ASSERT_EQ(row(), SETTINGS_ROW);
    EXPECT_EQ(on_space(p), 0);
    EXPECT_EQ(p.remembered.settings_confirmed, 0);
    EXPECT_EQ(row(), INPUT_ROW);
    EXPECT_EQ(col(), TEXT_COLUMN);
    EXPECT_TRUE(console.screen().cursor_visible());
    EXPECT_EQ(text(), "");  // nothing typed
}

TEST_F(WordPickTest, EnterAndSpaceElsewhereDoNothing) {
    set_text("ab");
    focus(INDEX_COLUMN, 5);
    p.map.panel_mode = PanelMode::dictionary;
    console.take_output();
    EXPECT_EQ(on_enter(p), 0);
    EXPECT_EQ(on_space(p), 0);
    EXPECT_EQ(text(), "ab");
    EXPECT_EQ(console.output(), "");
}

}  // namespace
}  // namespace kobiran
