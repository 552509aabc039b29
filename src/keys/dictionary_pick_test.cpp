// Space and Enter on the dictionary items: an item taken into the text, an
// item macro applied, an Edit item never taken as text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keys/pick_fixture.h"
#include "keys/word_pick.h"
#include "settings/status_line.h"

namespace kobiran {
namespace {

// Item i lands on screen row 4 + i: the header at index 0 is on row 4, 扉 at index 1 on row 5 and
// !!-3 at index 5 on row 9. The row constants below follow this order, so inserting or moving an
// item means changing them too.
const std::vector<std::string> FITTINGS = {"/建具", "扉",   "ドア", "Edit この辞書を直す",
                                           "!!x7",  "!!-3", "窓"};
constexpr int DOOR_ROW = 5;       // 扉
constexpr int KATAKANA_ROW = 6;   // ドア
constexpr int EDIT_ROW = 7;       // Edit この辞書を直す
constexpr int MACRO_X_ROW = 8;    // !!x7
constexpr int MACRO_GAP_ROW = 9;  // !!-3

TEST_F(PickTest, SpaceOnAnItemInsertsItAndGoesBackToTheInputLine) {
    open_view(FITTINGS);
    // Taken before an item is focused, so the later comparison is against the panels as first
    // opened.
    const std::vector<std::string> panel = list_rows();
    focus_item(DOOR_ROW);
    set_text("木製");
    // Starts nonzero so that the 0 expected after Space proves a reset.
    p.map.text_line_count = 3;
    EXPECT_EQ(on_space(p), 0);
    EXPECT_EQ(text(), "木製扉");
    EXPECT_EQ(p.map.text_line_count, 0);
    EXPECT_EQ(row(), INPUT_ROW);
    EXPECT_EQ(col(), 17);
    EXPECT_TRUE(console.screen().cursor_visible());
    EXPECT_EQ(screen_text(TEXT_COLUMN, INPUT_ROW, 67), "木製扉");
    // The panels stay as they were, the item no longer highlighted, the
    // dictionary still open for the next word.
    EXPECT_EQ(list_rows(), panel);
    EXPECT_EQ(background(TEXT_COLUMN, DOOR_ROW), CYAN);
    EXPECT_TRUE(dictionary().dictionary_open());
    EXPECT_EQ(p.map.panel_mode, PanelMode::dictionary);
}

// One key press on ドア with the kana mode in force; the key decides the expected return value and
// whether the dictionary stays open, the mode only the width of the text.
struct TakeCase {
    const char* name;
    bool space;  // else Enter
    std::int16_t kana_mode;
    const char* want;
};

TEST_F(PickTest, AnItemTakenIsBroughtToTheWidthModes) {
    const TakeCase cases[] = {
        {"Space, half-width katakana", true, 0, "木製ﾄﾞｱ"},
        {"Enter, half-width katakana", false, 0, "木製ﾄﾞｱ"},
        {"Enter, full-width katakana kept", false, KANA_KEEP_WIDE, "木製ドア"},
    };
    for (const TakeCase& c : cases) {
        SCOPED_TRACE(c.name);
        p.settings.kana_mode = c.kana_mode;
        // Opened afresh for each case, because Enter closes the dictionary in the case before.
        open_view(FITTINGS);
        focus_item(KATAKANA_ROW);
        set_text("木製");
        // Space returns 0 and the run goes on; Enter on a taken item returns 1.
        EXPECT_EQ(c.space ? on_space(p) : on_enter(p), c.space ? 0 : 1);
        EXPECT_EQ(text(), c.want);
        // Enter ends the run: the dictionary is closed first.
        EXPECT_EQ(dictionary().dictionary_open(), c.space);
    }
}

TEST_F(PickTest, AnEditItemIsNeverTakenAsText) {
    for (const bool space : {true, false}) {
        SCOPED_TRACE(space ? "Space" : "Enter");
        open_view(FITTINGS);
        focus_item(EDIT_ROW);
        set_text("木製");
        // Enter gives 0 here as well, unlike on an ordinary item, so the run does not end.
        EXPECT_EQ(space ? on_space(p) : on_enter(p), 0);
        EXPECT_EQ(text(), "木製");
        EXPECT_TRUE(dictionary().dictionary_open());
    }
}

// The x step starts at 2 in each case. !!x7 sets it to 7 and a bare !!x to 4, with the line type
// left at 1. The !!- items leave the step at 2 and move the line type by 30, from 5 to 35 or back
// from 35 to 5.
struct MacroCase {
    const char* item;
    std::int16_t line_type;
    std::int16_t want_x;
    std::int16_t want_line_type;
    const char* status_line_type;  // the line type the status line shows
};

TEST_F(PickTest, SpaceOnAMacroItemAppliesItAtOnceAndDrawsNothing) {
    const MacroCase cases[] = {
        {"!!x7", 1, 7, 1, "lt:1"},
        {"!!x", 1, 4, 1, "lt:1"},
        {"!!-3", 5, 2, 35, "lt:5"},
        {"!!-", 35, 2, 5, "lt:5"},
    };
    for (const MacroCase& c : cases) {
        SCOPED_TRACE(c.item);
        // The macro is the second item, so it takes the row that 扉 has in FITTINGS.
        open_view({"/設定", c.item, "窓"});
        focus_item(DOOR_ROW);
        set_text("木製");
        p.con.mouse.mouse_x_step = 2;
        p.settings.line_type = c.line_type;
        EXPECT_EQ(on_space(p), 0);
        EXPECT_EQ(p.con.mouse.mouse_x_step, c.want_x);
        EXPECT_EQ(p.settings.line_type, c.want_line_type);
        // Never inserted, nothing redrawn: the item stays highlighted and the
        // focus on it.
        EXPECT_EQ(text(), "木製");
        EXPECT_EQ(console.take_output(), "");
        EXPECT_EQ(row(), DOOR_ROW);
        EXPECT_EQ(col(), TEXT_COLUMN);
        EXPECT_EQ(background(TEXT_COLUMN, DOOR_ROW), GREEN);
        // Drawn only after the empty-output check, since this call writes to the console itself.
        // Line types 5 and 35 both show as lt:5.
        draw_status_line(p.con, p.settings);
        EXPECT_NE(console.screen().utf8(TEXT_COLUMN, SETTINGS_ROW, 67).find(c.status_line_type),
                  std::string::npos);
    }
}

TEST_F(PickTest, EnterOnAMacroItemAppliesItAndTheRunGoesOn) {
    open_view(FITTINGS);
    focus_item(MACRO_GAP_ROW);
    set_text("木製");
    p.settings.line_type = 5;
    EXPECT_EQ(on_enter(p), 0);
    EXPECT_EQ(p.settings.line_type, 35);
    EXPECT_EQ(text(), "木製");
    EXPECT_EQ(console.take_output(), "");
    EXPECT_TRUE(dictionary().dictionary_open());

    // The view is not reopened: a second macro works in the same run, straight after the first.
    focus_item(MACRO_X_ROW);
    EXPECT_EQ(on_enter(p), 0);
    EXPECT_EQ(p.con.mouse.mouse_x_step, 7);
}

TEST_F(PickTest, SpaceAndEnterOnTheIndexOrSectionColumnDoNothing) {
    open_view(FITTINGS);
    set_text("木製");
    for (const int column : {INDEX_COLUMN, SECTION_COLUMN}) {
        // Focused once for both keys, so Enter also runs on whatever state Space left behind.
        focus(column, LIST_TOP_ROW);
        EXPECT_EQ(on_space(p), 0);
        EXPECT_EQ(on_enter(p), 0);
        EXPECT_EQ(text(), "木製");
        EXPECT_EQ(console.take_output(), "");
    }
}

}  // namespace
}  // namespace kobiran
