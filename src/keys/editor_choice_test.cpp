// The editor-choice panel and the keys that reach the editors: Enter and
// Space on an Edit item, Down and Right in the choice, Enter there, the e key
// on the items and on the index column, and the 51st Down on the last
// history row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keys/word_pick.h"
#include "keys/arrow_keys.h"
#include "navigation/line_editing.h"
#include "keys/editor_fixture.h"

namespace kobiran {
namespace {

const std::vector<std::string> FITTINGS = {"/建具", "扉", "Edit この辞書を直す", "窓"};
constexpr int EDIT_ROW = LIST_TOP_ROW + 2;

class EditorChoiceTest : public EditorTest {
  protected:
    void SetUp() override {
        open_view(FITTINGS);
        focus_item(EDIT_ROW);
    }
    /// The name shown at column 11 of a row of the choice.
    std::string focus_name(int r) const { return console.screen().utf8(TEXT_COLUMN, r, 10); }
    bool highlighted(int r) const { return background(TEXT_COLUMN, r) == BLUE; }
};

TEST_F(EditorChoiceTest, EnterOnAnEditItemShowsTheChoiceWithTheRegisteredEditor) {
    EXPECT_EQ(dispatched(on_enter), 0);
    EXPECT_EQ(p.map.panel_mode, PanelMode::editor_choice);
    EXPECT_EQ(console.screen().utf8(EDITOR_CHOICE_COLUMN, EDITOR_TITLE_ROW, 13), " EDITOR 登録 ");
    EXPECT_EQ(background(EDITOR_CHOICE_COLUMN, EDITOR_TITLE_ROW), WHITE);
    const char* const names[] = {" VZ       ", " JED      ", " SEDIT    ", " EDIT.COM ",
                                 " JX       ", " ELIS     ", " SE3      "};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(console.screen().utf8(EDITOR_CHOICE_COLUMN, EDITOR_FIRST_ROW + i, 10), names[i]);
    // EDIT.COM, editor 3, under the focus on row 8 at column 11.
    EXPECT_EQ(col(), TEXT_COLUMN);
    EXPECT_EQ(row(), EDITOR_FIRST_ROW + 3);
    EXPECT_EQ(focus_name(8), " EDIT.COM ");
    EXPECT_TRUE(highlighted(8));
    EXPECT_TRUE(interpreter.command_lines.empty());
    EXPECT_TRUE(dictionary().dictionary_open());
}

TEST_F(EditorChoiceTest, ARegisteredEditorOutOfRangeIsShownAsTheNearest) {
    p.remembered.registered_editor = 9;
    dispatched(on_enter);
    EXPECT_EQ(row(), EDITOR_FIRST_ROW + 6);
    EXPECT_EQ(focus_name(row()), " SE3      ");
}

TEST_F(EditorChoiceTest, DownGoesToTheNextEditorAndFromTheLastToTheFirst) {
    p.remembered.registered_editor = 5;
    dispatched(on_enter);
    ASSERT_EQ(row(), 10);
    dispatched(on_down);
    EXPECT_EQ(row(), 11);
    EXPECT_EQ(focus_name(11), " SE3      ");
    EXPECT_TRUE(highlighted(11));
    EXPECT_EQ(focus_name(10), " ELIS     ");
    EXPECT_FALSE(highlighted(10));
    dispatched(on_down);
    EXPECT_EQ(row(), EDITOR_FIRST_ROW);
    EXPECT_EQ(focus_name(5), " VZ       ");
    EXPECT_TRUE(highlighted(5));
    EXPECT_FALSE(highlighted(11));
    EXPECT_EQ(col(), TEXT_COLUMN);
}

TEST_F(EditorChoiceTest, RightInTheChoiceOnlyBeeps) {
    dispatched(on_enter);
    const int bells = console.screen().bell_count();
    dispatched(on_right);
    EXPECT_EQ(console.screen().bell_count(), bells + 1);
    EXPECT_EQ(row(), EDITOR_FIRST_ROW + 3);
    EXPECT_EQ(p.map.panel_mode, PanelMode::editor_choice);
}

TEST_F(EditorChoiceTest, EnterInTheChoiceRegistersTheEditorAndEditsWithIt) {
    interpreter.programs = {"JX"};
    dispatched(on_enter);
    dispatched(on_down);  // row 9: JX
    EXPECT_EQ(dispatched(on_enter), 0);
    EXPECT_EQ(p.remembered.registered_editor, 4);
    EXPECT_EQ(p.map.panel_mode, PanelMode::dictionary);
    // The Edit item on row 2 of page 0 of a section whose header is line 1.
    EXPECT_EQ(interpreter.command_lines, std::vector<std::string>{" JX        -Sh0 '室名.TWD'+1"});
    EXPECT_EQ(list_row(2), "Edit この辞書を直す");
    EXPECT_EQ(row(), LIST_TOP_ROW);
}

TEST_F(EditorChoiceTest, SpaceOnAnEditItemEditsWithTheRegisteredEditor) {
    interpreter.programs = {"SE3"};
    p.remembered.registered_editor = 6;
    EXPECT_EQ(dispatched(on_space), 0);
    EXPECT_EQ(interpreter.command_lines, std::vector<std::string>{" SE3       '室名.TWD' -J3"});
    EXPECT_EQ(p.map.panel_mode, PanelMode::dictionary);
    EXPECT_EQ(p.text.compose_length, 0);
}

TEST_F(EditorChoiceTest, TheEKeyEditsTheDictionaryOnTheItemsButNotInTheHistoryList) {
    interpreter.programs = {"VZ"};
    p.remembered.registered_editor = 0;
    focus_item(LIST_TOP_ROW + 3);
    EXPECT_EQ(dispatched(on_edit_key), 0);
    EXPECT_EQ(interpreter.command_lines, std::vector<std::string>{" VZ        '室名.TWD' -4"});

    interpreter.command_lines.clear();
    open_history_lines({"窓"});
    p.map.panel_mode = PanelMode::history;
    focus(TEXT_COLUMN, LIST_TOP_ROW);
    EXPECT_EQ(dispatched(on_edit_key), 0);
    EXPECT_TRUE(interpreter.command_lines.empty());
}

TEST_F(EditorChoiceTest, TheFiftyFirstDownOnTheLastHistoryRowEditsTheHistoryFile) {
    open_history_lines({"窓", "床"});
    interpreter.programs = {"VZ"};
    p.map.panel_mode = PanelMode::history;
    focus(TEXT_COLUMN, LIST_BOTTOM_ROW);
    for (int i = 0; i < 50; ++i) {
        dispatched(on_down);
        ASSERT_EQ(row(), LIST_BOTTOM_ROW);
    }
    EXPECT_TRUE(interpreter.command_lines.empty());
    const int bells = console.screen().bell_count();
    dispatched(on_down);
    EXPECT_EQ(console.screen().bell_count(), bells + 1);
    // The history file is edited on a copy of its bytes.
    EXPECT_EQ(interpreter.command_lines,
              std::vector<std::string>{" VZ       'history.txt.sjis.txt'"});
    EXPECT_EQ(row(), INPUT_ROW);
    EXPECT_EQ(list_row(0), "窓");
}

// A handler only asks for the launch; the editor runs when the request is
// run, as the main loop does once the key has been dispatched, and runs once.
TEST_F(EditorChoiceTest, AHandlerAsksForTheLaunchAndTheRequestRunsItOnce) {
    interpreter.programs = {"VZ"};
    p.remembered.registered_editor = 0;
    focus_item(LIST_TOP_ROW + 3);
    EXPECT_EQ(on_edit_key(p), 0);
    EXPECT_EQ(p.editor_request.mode, EDITOR_EDIT_ITEM);
    EXPECT_TRUE(interpreter.command_lines.empty());
    EXPECT_TRUE(dictionary().dictionary_open());
    run_editor_request(p);
    EXPECT_EQ(interpreter.command_lines, std::vector<std::string>{" VZ        '室名.TWD' -4"});
    EXPECT_EQ(p.editor_request.mode, EditorRequest::NONE);
    run_editor_request(p);
    EXPECT_EQ(interpreter.command_lines.size(), 1u);
}

}  // namespace
}  // namespace kobiran
