// CTRL + Down and CTRL + Up on the dictionary items: the multi-line pick
// grown row by row, onto the next page and back, and given back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keys/pick_fixture.h"
#include "keys/word_pick.h"

namespace kobiran {
namespace {

/// One section of 45 items, 品1 to 品45, to the end of the file: page 0 holds
/// the header and 品1..品19, page 1 品20..品39, page 2 品40..品45.
const std::vector<std::string> LONG_SECTION =
    std::vector<std::string>{"/品目"} + numbered("品", 1, 45);

/// The item shown on screen row r of page `page` of LONG_SECTION.
std::string item_on(int page, int r) {
    const int k = page * LIST_ROWS + r - LIST_TOP_ROW;
    return k == 0 ? "/品目" : "品" + std::to_string(k);
}

std::vector<int> rows_from(int first, int last) {
    std::vector<int> rows;
    for (int r = first; r <= last; ++r) rows.push_back(r);
    return rows;
}

TEST_F(PickTest, CtrlDownFromRow10PicksUpToTenRows) {
    open_view(LONG_SECTION);
    focus_item(10);
    for (int press = 1; press <= 9; ++press) {
        SCOPED_TRACE(press);
        on_ctrl_down(p, SEARCH_ALL);
        // The first press picks two items, every further press one more.
        EXPECT_EQ(p.map.text_line_count, press + 1);
        EXPECT_EQ(row(), 10 + press);
        EXPECT_EQ(col(), TEXT_COLUMN);
        EXPECT_EQ(p.dictionary_panel.item_selected, 10 + press - LIST_TOP_ROW);
        EXPECT_EQ(highlighted_rows(), rows_from(10, 10 + press));
    }
    for (int i = 0; i < 10; ++i) EXPECT_EQ(text_line(i), item_on(0, 10 + i)) << i;
    // Ten rows are the most: the next press does nothing at all.
    console.take_output();
    on_ctrl_down(p, SEARCH_COUNTED);
    EXPECT_EQ(console.take_output(), "");
    EXPECT_EQ(p.map.text_line_count, 10);
    EXPECT_EQ(row(), 19);
}

TEST_F(PickTest, CtrlDownOnTheLastRowRunsOntoTheNextPage) {
    open_view(LONG_SECTION);
    focus_item(LIST_BOTTOM_ROW);
    on_ctrl_down(p, SEARCH_ALL);
    EXPECT_EQ(indicator(), " 2/60 ");
    EXPECT_EQ(p.dictionary_panel.pages.dict_page, 1);
    EXPECT_EQ(list_row(0), "品20");
    EXPECT_EQ(row(), LIST_TOP_ROW);
    EXPECT_EQ(col(), TEXT_COLUMN);
    EXPECT_EQ(p.dictionary_panel.item_selected, 20);
    // The page is drawn afresh: only its picked row is highlighted.
    EXPECT_EQ(highlighted_rows(), std::vector<int>{LIST_TOP_ROW});
    EXPECT_EQ(p.map.text_line_count, 2);
    EXPECT_EQ(text_line(0), "品19");
    EXPECT_EQ(text_line(1), "品20");

    on_ctrl_down(p, SEARCH_ALL);
    EXPECT_EQ(highlighted_rows(), rows_from(4, 5));
    EXPECT_EQ(p.map.text_line_count, 3);
    EXPECT_EQ(text_line(2), "品21");
}

struct LastRowCase {
    const char* name;
    std::vector<std::string> lines;
    int page;  // shown before the press
};

TEST_F(PickTest, CtrlDownOnTheLastRowOfASectionsLastPageChangesNothing) {
    const LastRowCase cases[] = {
        {"the file ends on page 2", LONG_SECTION, 2},
        {"the next header ends page 0", {"/短い", "扉", "窓", "/次", "床"}, 0},
    };
    for (const LastRowCase& c : cases) {
        SCOPED_TRACE(c.name);
        open_view(c.lines);
        for (int page = 1; page <= c.page; ++page) {
            show_dict_page_again(p.con, p.dictionary_panel, p.map.panel_mode, page, TEXT_COLUMN,
                                 LIST_TOP_ROW);
            p.dictionary_panel.item_selected = static_cast<std::int16_t>(page * LIST_ROWS);
        }
        ASSERT_EQ(p.dictionary_panel.pages.dict_page, c.page);
        ASSERT_EQ(p.dictionary_panel.pages.dict_last_page, c.page);
        focus_item(LIST_BOTTOM_ROW);
        on_ctrl_down(p, SEARCH_ALL);
        EXPECT_EQ(console.take_output(), "");
        EXPECT_EQ(p.map.text_line_count, 0);
        EXPECT_EQ(row(), LIST_BOTTOM_ROW);
        EXPECT_EQ(p.dictionary_panel.pages.dict_page, c.page);
    }
}

TEST_F(PickTest, CtrlUpGivesBackOneItemAtATimeDownToNoPick) {
    open_view(LONG_SECTION);
    focus_item(10);
    on_ctrl_down(p, SEARCH_ALL);
    on_ctrl_down(p, SEARCH_ALL);
    ASSERT_EQ(p.map.text_line_count, 3);

    on_ctrl_up(p);
    EXPECT_EQ(row(), 11);
    EXPECT_EQ(p.map.text_line_count, 2);
    EXPECT_EQ(p.dictionary_panel.item_selected, 11 - LIST_TOP_ROW);
    EXPECT_EQ(highlighted_rows(), rows_from(10, 11));

    // One item left is no pick.
    on_ctrl_up(p);
    EXPECT_EQ(row(), 10);
    EXPECT_EQ(p.map.text_line_count, 0);
    EXPECT_EQ(p.dictionary_panel.item_selected, 10 - LIST_TOP_ROW);
    EXPECT_EQ(highlighted_rows(), std::vector<int>{10});

    // Without a pick CTRL + Up does nothing.
    console.take_output();
    on_ctrl_up(p);
    EXPECT_EQ(console.take_output(), "");
    EXPECT_EQ(row(), 10);
}

TEST_F(PickTest, CtrlUpOnRow4AfterAPickOntoTheNextPageDropsThePick) {
    open_view(LONG_SECTION);
    focus_item(22);
    on_ctrl_down(p, SEARCH_ALL);  // rows 22 and 23
    on_ctrl_down(p, SEARCH_ALL);  // onto row 4 of page 1
    ASSERT_EQ(p.map.text_line_count, 3);
    ASSERT_EQ(row(), LIST_TOP_ROW);

    on_ctrl_up(p);
    EXPECT_EQ(p.map.text_line_count, 0);
    EXPECT_EQ(p.dictionary_panel.pages.dict_page, 0);
    EXPECT_EQ(indicator(), " 1/60 ");
    EXPECT_EQ(list_row(0), "/品目");
    EXPECT_EQ(list_row(19), "品19");
    // The focus on the last row of the earlier page, the only row highlighted.
    EXPECT_EQ(row(), LIST_BOTTOM_ROW);
    EXPECT_EQ(col(), TEXT_COLUMN);
    EXPECT_EQ(p.dictionary_panel.item_selected, 19);
    EXPECT_EQ(highlighted_rows(), std::vector<int>{LIST_BOTTOM_ROW});
}

TEST_F(PickTest, APickedRowKeepsTheLineFeedOfALongLine) {
    const std::string long_item(70, 'a');
    open_view({"/長い", "short", long_item});
    focus_item(5);
    on_ctrl_down(p, SEARCH_ALL);
    EXPECT_EQ(text_line(0), "short");
    EXPECT_EQ(text_line(1), long_item + "\n");
}

TEST_F(PickTest, SpaceDropsThePick) {
    open_view(LONG_SECTION);
    focus_item(10);
    on_ctrl_down(p, SEARCH_ALL);
    ASSERT_EQ(p.map.text_line_count, 2);
    set_text("");
    focus(TEXT_COLUMN, 11);
    on_space(p);
    EXPECT_EQ(p.map.text_line_count, 0);
    EXPECT_EQ(text(), item_on(0, 11));
}

TEST_F(PickTest, CtrlDownAndUpOutsideTheItemsDoNothing) {
    struct Case {
        const char* name;
        PanelMode panel;
        int col;
        int row;
        const char* text;
    };
    const Case cases[] = {
        {"the index column", PanelMode::dictionary, INDEX_COLUMN, 6, ""},
        {"the section column", PanelMode::dictionary, SECTION_COLUMN, 4, ""},
        {"a history row", PanelMode::history, TEXT_COLUMN, 6, ""},
        {"the empty input line", PanelMode::dictionary, TEXT_COLUMN, INPUT_ROW, ""},
        {"the settings row", PanelMode::dictionary, TEXT_COLUMN, SETTINGS_ROW, "窓"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open_view(LONG_SECTION);
        p.map.panel_mode = c.panel;
        set_text(c.text);
        focus(c.col, c.row);
        on_ctrl_down(p, SEARCH_ALL);
        on_ctrl_up(p);
        EXPECT_EQ(console.take_output(), "");
        EXPECT_EQ(p.map.text_line_count, 0);
        EXPECT_EQ(col(), c.col);
        EXPECT_EQ(row(), c.row);
    }
}

}  // namespace
}  // namespace kobiran
