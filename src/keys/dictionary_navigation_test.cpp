// The arrow and Home handlers in the dictionary panels: the index column, the
// section column, the item rows and pages, the bookmark, and their repeat
// counters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keys/pick_fixture.h"
#include "compose/history_list.h"
#include "compose/input_line.h"
#include "keys/word_pick.h"
#include "keys/arrow_keys.h"
#include "history/history_fixture.h"

namespace kobiran {
namespace {

using Lines = std::vector<std::string>;
using Handler = void (*)(Program&);

// 室名: three sections, the third long enough for three pages.
const Lines ROOM_FILE = Lines{"/和室"} + numbered("畳", 1, 5) +
                        Lines{"/洋室", "応接室", "会議室", "書斎"} + Lines{"/水回り"} +
                        numbered("設備", 1, 45);
// 図名: four sections.
const Lines TITLE_FILE = {"/平面", "平面図", "/立面", "立面図",
                          "/断面", "断面図", "/詳細", "詳細図"};

// Each test calls the handlers directly on p, then checks both the state and the emulated screen.
// Background colours tell the marks apart: the focus is magenta on the index, red on the sections
// and green on an item row. A chosen index or section entry is cyan and a normal one white. A
// normal item row is cyan, but a normal history row is green, so the colour of a list row also
// shows which view drew it.
class DictionaryNavigationTest : public RunPanelTest {
  protected:
    DictionaryNavigationTest() {
        // The first line of the history file is not listed: list row 0 of the first page shows
        // "history 1".
        std::string history = "settings\r\n";
        for (int i = 1; i <= 5; ++i) history += "history " + std::to_string(i) + "\r\n";
        dir.write("history.txt", history);
        EXPECT_TRUE(open_history(p).ok());
        show_history_page(p.con, p.history_list, p.map.panel_mode, 0);
        write_dictionary(ROOM_NAMES, ROOM_FILE);
        write_dictionary(DRAWING_TITLES, TITLE_FILE);
        write_dictionary(2, {"見出しのない行", "もう一行"});  // さ: no headers
        // か (entry 1) has no file.
        Lines many;
        // Seventeen sections are more than the twelve index entries, so a section row can lie
        // below the last index row. The test for Left from section 15 needs this.
        for (int k = 1; k <= 17; ++k) many.push_back("/s" + std::to_string(k));
        write_dictionary(0, many);  // あ: 17 sections
        to_input_line();
        // Drops the output of the setup drawing, so that a later take_output() returns only what
        // the handlers wrote.
        console.take_output();
    }
    // Empties the text and sets the caret before the first character, which puts the cursor at
    // TEXT_COLUMN of INPUT_ROW, where on_left enters the index column. Panel mode, repeat counters
    // and any open dictionary are left alone, so loops that need the history view set panel_mode
    // themselves.
    void to_input_line() {
        p.text.compose_buffer.fill('\0');
        p.text.compose_length = 0;
        p.text.caret_index = -1;
        draw_input_line(p.con, p.text);
    }
    void keyboard() { p.con.key_from_mouse = 0; }
    void mouse() { p.con.key_from_mouse = 1; }
    void press(std::initializer_list<Handler> keys) {
        for (Handler key : keys) key(p);
    }
    /// Left from the empty input line to the index column, then Down to `entry`.
    void to_index_entry(int entry) {
        keyboard();
        on_left(p);
        for (int i = 0; i < entry; ++i) on_down(p);
        // A failed ASSERT in a helper returns from the helper only; the calling test carries on
        // with its next statement.
        ASSERT_EQ(row(), LIST_TOP_ROW + entry);
    }
    /// Into dictionary `entry`, section `section` under the focus.
    void to_section(int entry, int section) {
        to_index_entry(entry);
        on_right(p);
        // Right lands on the section of the index row, cut to the last one, so the wanted section
        // may lie either way. Entry 10 with three sections starts at section 2, and section 0
        // takes two Ups; entry 0 starts at section 0, and section 15 takes fifteen Downs.
        // MAX_SECTIONS bounds both loops, so a handler that stops moving ends in a failed
        // assertion instead of an endless loop.
        for (int i = 0; i < MAX_SECTIONS && p.dictionary_panel.section_index < section; ++i)
            on_down(p);
        for (int i = 0; i < MAX_SECTIONS && p.dictionary_panel.section_index > section; ++i)
            on_up(p);
        ASSERT_EQ(col(), SECTION_COLUMN);
        ASSERT_EQ(p.dictionary_panel.section_index, section);
    }
    std::int16_t index_entry() { return dictionary().index_entry; }
    std::int16_t section() const { return p.dictionary_panel.section_index; }
    std::int16_t item() const { return p.dictionary_panel.item_selected; }
    // The count runs on through the whole test, so expected values in a step table are totals so
    // far, not beeps per step.
    int beeps() const { return console.screen().bell_count(); }
    // 26 is the length of "Set StartUp: Dictionary on" and of the blanks that wipe it. A wiped
    // notice compares equal to an empty string.
    std::string notice() const { return screen_text(NOTICE_COLUMN, NOTICE_ROW, 26); }
};

TEST_F(DictionaryNavigationTest, LeftFromTheEmptyInputLineReachesTheIndexColumn) {
    keyboard();
    on_left(p);
    EXPECT_EQ(p.map.panel_mode, PanelMode::dictionary);
    EXPECT_EQ(index_entry(), 0);
    EXPECT_EQ(col(), INDEX_COLUMN);
    EXPECT_EQ(row(), LIST_TOP_ROW);
    EXPECT_EQ(background(INDEX_COLUMN, LIST_TOP_ROW), MAGENTA);
    // Entry 10 stands on row 14, so this shows that the whole index column was drawn and not just
    // the focused entry.
    EXPECT_EQ(console.screen().utf8(INDEX_COLUMN, LIST_TOP_ROW + 10, 4), "室名");
    EXPECT_FALSE(console.screen().cursor_visible());
    EXPECT_EQ(console.screen().text(48, 1, 22), std::string(22, ' '));  // banner message blanked
    EXPECT_FALSE(dictionary().dictionary_open());
}

// Down moves while the row is below 4 + 12 - 1 = 15. Entry 11 stands on row 15, so no rule of
// on_down fits there and the focus stays. The cases step both at the ends and in the middle of the
// column.
TEST_F(DictionaryNavigationTest, UpAndDownWalkTheIndexColumnWithinItsTwelveEntries) {
    struct Case {
        int from;
        Handler key;
        int to;
    };
    const Case cases[] = {
        {0, on_down, 1},   {5, on_down, 6},
        {10, on_down, 11}, {11, on_down, 11},  // the last entry stays
        {1, on_up, 0},     {11, on_up, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << (c.key == on_down ? " down" : " up"));
        to_input_line();
        to_index_entry(c.from);
        c.key(p);
        EXPECT_EQ(index_entry(), c.to);
        EXPECT_EQ(col(), INDEX_COLUMN);
        EXPECT_EQ(row(), LIST_TOP_ROW + c.to);
        EXPECT_EQ(background(INDEX_COLUMN, LIST_TOP_ROW + c.to), MAGENTA);
        // When the entry stays, the old and the new row are the same and must keep the focus
        // colour, so the check for white applies only after a real move.
        if (c.from != c.to) {
            EXPECT_EQ(background(INDEX_COLUMN, LIST_TOP_ROW + c.from), WHITE);
        }
    }
}

// The wanted section is the cursor row minus 4, cut to the last section. Entry 10 asks for section
// 10 of three and gets 2; entry 11 asks for 11 of four and gets 3; entry 0 gets 0. The header line
// counts as the first row of its section, so a full page of 室名's third section is the header plus
// 19 items.
TEST_F(DictionaryNavigationTest, RightOpensTheDictionaryOnTheSectionOfTheRowOrItsLast) {
    struct Case {
        int entry;
        int section;
        Lines first_rows;
    };
    const Case cases[] = {
        {0, 0, {"/s1"}},
        {ROOM_NAMES, 2, Lines{"/水回り"} + numbered("設備", 1, 19)},  // row 14: only 3 sections
        {DRAWING_TITLES, 3, {"/詳細", "詳細図"}},                     // row 15: 4 sections
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        to_input_line();
        to_index_entry(c.entry);
        on_right(p);
        EXPECT_TRUE(dictionary().dictionary_open());
        EXPECT_EQ(section(), c.section);
        EXPECT_EQ(col(), SECTION_COLUMN);
        EXPECT_EQ(row(), LIST_TOP_ROW + c.section);
        EXPECT_EQ(background(SECTION_COLUMN, LIST_TOP_ROW + c.section), RED);
        // The index entry stays marked as chosen while the focus is in the section column.
        EXPECT_EQ(background(INDEX_COLUMN, LIST_TOP_ROW + c.entry), CYAN);
        EXPECT_EQ(list_rows(), c.first_rows);
        EXPECT_EQ(pages().dict_page, 0);
        EXPECT_EQ(beeps(), 0);
    }
}

// The failed open leaves section_count at 0, so open_index_entry gives the focus back to the index
// entry. Showing 室名 first proves that its sections and rows are cleared and do not linger under
// the message.
TEST_F(DictionaryNavigationTest, RightOnAMissingDictionaryStaysOnTheEntryOverAnEmptyList) {
    to_section(ROOM_NAMES, 1);  // a dictionary with sections on show first
    on_left(p);
    ASSERT_EQ(index_entry(), 1);  // back on the index column, row 5: か
    on_right(p);
    EXPECT_FALSE(dictionary().dictionary_open());
    EXPECT_EQ(dictionary().section_count, 0);
    EXPECT_EQ(col(), INDEX_COLUMN);
    EXPECT_EQ(row(), LIST_TOP_ROW + 1);
    EXPECT_EQ(background(INDEX_COLUMN, LIST_TOP_ROW + 1), MAGENTA);
    EXPECT_EQ(screen_text(5, LIST_TOP_ROW + 1, 75), "Cannot open file: か.TWD");
    for (int r = 0; r < LIST_ROWS; ++r) {
        // The message is written on the row of the index entry, here list row 1, across the
        // section column and the list, so that row is not blank.
        if (r == 1) continue;
        EXPECT_EQ(list_row(r), "") << r;
        EXPECT_EQ(section_entry(r), "    ") << r;
    }
    // The moves that follow read nothing and stay in range.
    press({on_right, on_down, on_up, on_down});
    EXPECT_EQ(col(), INDEX_COLUMN);
    EXPECT_EQ(index_entry(), 2);
}

// Unlike a missing file, this one does open and stays open, but section_count is 0 all the same.
// The focus therefore depends on the number of sections, not on whether the open succeeded.
TEST_F(DictionaryNavigationTest, RightOnADictionaryWithoutHeadersShowsTheNoticeAndStaysOnTheEntry) {
    to_section(ROOM_NAMES, 2);
    on_left(p);  // index entry 2, さ
    on_right(p);
    EXPECT_TRUE(dictionary().dictionary_open());
    EXPECT_EQ(col(), INDEX_COLUMN);
    EXPECT_EQ(row(), LIST_TOP_ROW + 2);
    EXPECT_EQ(screen_text(5, LIST_TOP_ROW + 2, 75), "辞書に「/」で始まる項目行がありません");
    EXPECT_EQ(list_row(0), "");  // nothing of 室名 is used
    EXPECT_EQ(section_entry(0), "    ");
}

// With three sections Down moves while the row is below 3 + 3 = 6, so it acts on rows 4 and 5 and
// stops on row 6. Up stops on row 4, because the rule that leaves the column upwards holds only
// for the index column.
TEST_F(DictionaryNavigationTest, UpAndDownWalkTheSectionsShowingEachFirstPage) {
    to_section(ROOM_NAMES, 0);
    struct Step {
        Handler key;
        int section;
        std::string first_row;
    };
    const Step steps[] = {
        {on_down, 1, "/洋室"},   {on_down, 2, "/水回り"},
        {on_down, 2, "/水回り"},  // the last section stays
        {on_up, 1, "/洋室"},     {on_up, 0, "/和室"},
        {on_up, 0, "/和室"},  // the first stays
    };
    for (const Step& s : steps) {
        s.key(p);
        EXPECT_EQ(section(), s.section);
        EXPECT_EQ(col(), SECTION_COLUMN);
        EXPECT_EQ(row(), LIST_TOP_ROW + s.section);
        EXPECT_EQ(background(SECTION_COLUMN, LIST_TOP_ROW + s.section), RED);
        EXPECT_EQ(list_row(0), s.first_row);
    }
    EXPECT_EQ(background(SECTION_COLUMN, LIST_TOP_ROW + 1), WHITE);
}

// on_right copies section_index into item_selected, so section 1 leads to item 1. Item 0 is the
// header line /洋室, which makes item 1 応接室.
TEST_F(DictionaryNavigationTest, RightFromASectionGoesIntoItsItemsOnTheSameRow) {
    to_section(ROOM_NAMES, 1);
    on_right(p);
    EXPECT_EQ(col(), TEXT_COLUMN);
    EXPECT_EQ(row(), LIST_TOP_ROW + 1);
    EXPECT_EQ(item(), 1);
    EXPECT_EQ(list_row(1), "応接室");
    EXPECT_EQ(background(TEXT_COLUMN, LIST_TOP_ROW + 1), GREEN);
    EXPECT_EQ(background(SECTION_COLUMN, LIST_TOP_ROW + 1), CYAN);  // chosen
}

TEST_F(DictionaryNavigationTest, UpAndDownMoveTheHighlightThroughTheItems) {
    to_section(ROOM_NAMES, 1);
    on_right(p);  // row 5, 応接室
    on_down(p);
    EXPECT_EQ(item(), 2);
    EXPECT_EQ(row(), LIST_TOP_ROW + 2);
    EXPECT_EQ(background(TEXT_COLUMN, LIST_TOP_ROW + 2), GREEN);
    EXPECT_EQ(background(TEXT_COLUMN, LIST_TOP_ROW + 1), CYAN);
    on_up(p);
    on_up(p);
    EXPECT_EQ(item(), 0);
    EXPECT_EQ(row(), LIST_TOP_ROW);
    EXPECT_EQ(background(TEXT_COLUMN, LIST_TOP_ROW), GREEN);
    // Up from row 4 returns to the input line; Down comes back to row 4.
    on_up(p);
    EXPECT_EQ(row(), INPUT_ROW);
    EXPECT_EQ(col(), TEXT_COLUMN);
    EXPECT_TRUE(console.screen().cursor_visible());
    EXPECT_EQ(background(TEXT_COLUMN, LIST_TOP_ROW), CYAN);
    on_down(p);
    EXPECT_EQ(row(), LIST_TOP_ROW);
    EXPECT_EQ(item(), 0);
    EXPECT_FALSE(console.screen().cursor_visible());
    EXPECT_EQ(background(TEXT_COLUMN, LIST_TOP_ROW), GREEN);
}

// Seventeen presses lead from row 6 to row 23, and the other thirteen find no rule. The rule for
// the bottom row needs text_line_count above 0, and the one that counts presses needs the history
// view.
TEST_F(DictionaryNavigationTest, DownOnTheLastItemRowStaysThere) {
    to_section(ROOM_NAMES, 2);
    on_right(p);  // row 6
    for (int i = 0; i < 30; ++i) on_down(p);
    EXPECT_EQ(row(), LIST_BOTTOM_ROW);
    EXPECT_EQ(item(), LIST_ROWS - 1);
    EXPECT_EQ(list_row(19), "設備19");
    EXPECT_EQ(beeps(), 0);
}

// Above the bottom row Down steps on by one, from row 8 to 9; on the bottom row it steps by 0 and
// only shows the page again. Either way the old highlights must go, which the cyan row 6 proves.
// on_down clears text_line_count only after the step, since the bottom-row rule still has to read
// it.
TEST_F(DictionaryNavigationTest, AfterAMultiLinePickDownShowsThePageAgainWithoutItsHighlights) {
    struct Case {
        int start_row;
        int end_row;
    };
    for (const Case c : {Case{8, 9}, Case{LIST_BOTTOM_ROW, LIST_BOTTOM_ROW}}) {
        SCOPED_TRACE(c.start_row);
        to_input_line();
        to_section(ROOM_NAMES, 2);
        on_right(p);
        for (int i = 0; i < LIST_ROWS && row() < c.start_row; ++i) on_down(p);
        // Rows highlighted as a multi-line pick leaves them.
        for (int i = item(); i >= 2; --i) draw_item_row_at(p.con, p.dictionary_panel, i, true);
        // Drawing a row moves the cursor to it, so the loop ends on row 6. The handlers take their
        // position from the cursor, which has to be put back on the start row first.
        focus(TEXT_COLUMN, c.start_row);
        p.map.text_line_count = 3;
        on_down(p);
        EXPECT_EQ(row(), c.end_row);
        EXPECT_EQ(item(), c.end_row - LIST_TOP_ROW);
        EXPECT_EQ(background(TEXT_COLUMN, LIST_TOP_ROW + 2), CYAN);
        EXPECT_EQ(background(TEXT_COLUMN, c.end_row), GREEN);
        EXPECT_EQ(p.map.text_line_count, 0);
    }
}

TEST_F(DictionaryNavigationTest, DownAfterSpaceTookAnItemHighlightsTheFirstRowOfThePageOnShow) {
    struct Case {
        int page;
        std::string row0;
    };
    for (const Case& c : {Case{0, "/水回り"}, Case{1, "設備20"}}) {
        SCOPED_TRACE(c.page);
        to_input_line();
        to_section(ROOM_NAMES, 2);
        on_right(p);  // row 6
        press({on_down, on_down, on_down});
        // Turning the page keeps the row, so item 5 becomes item 25.
        if (c.page == 1) on_right(p);
        const int taken = c.page * LIST_ROWS + 5;  // row 9
        ASSERT_EQ(item(), taken);
        EXPECT_EQ(on_space(p), 0);
        ASSERT_EQ(row(), INPUT_ROW);
        // Taking the item leaves item_selected as it was, and Down derives the page from it: 25 /
        // 20 * 20 = 20, the first row of page 1. Without the rounding the highlight would return
        // to the item just taken.
        on_down(p);
        EXPECT_EQ(item(), c.page * LIST_ROWS);
        EXPECT_EQ(row(), LIST_TOP_ROW);
        EXPECT_EQ(col(), TEXT_COLUMN);
        EXPECT_EQ(list_row(0), c.row0);
        EXPECT_EQ(background(TEXT_COLUMN, LIST_TOP_ROW), GREEN);
        EXPECT_NE(background(TEXT_COLUMN, LIST_TOP_ROW + 5), GREEN);  // the item taken
    }
}

// The section has 46 lines, the header and 45 items, which fill pages of 20, 20 and 6. The third
// Right finds no further page and beeps. The item index is page * 20 + 3 on row 7, so on page 2 it
// is 43.
TEST_F(DictionaryNavigationTest, RightAndLeftTurnThePagesOfTheSectionOnTheSameRow) {
    to_section(ROOM_NAMES, 2);
    on_right(p);  // row 6, 設備2
    on_down(p);   // row 7
    struct Step {
        Handler key;
        int page;
        std::string row0;
        int beeps;
    };
    const Step steps[] = {
        {on_right, 1, "設備20", 0}, {on_right, 2, "設備40", 0}, {on_right, 2, "設備40", 1},
        {on_left, 1, "設備20", 1},  {on_left, 0, "/水回り", 1},
    };
    for (const Step& s : steps) {
        s.key(p);
        EXPECT_EQ(pages().dict_page, s.page);
        EXPECT_EQ(list_row(0), s.row0);
        EXPECT_EQ(row(), 7);
        EXPECT_EQ(col(), TEXT_COLUMN);
        EXPECT_EQ(item(), s.page * LIST_ROWS + 3);
        EXPECT_EQ(background(TEXT_COLUMN, 7), GREEN);
        // The total in the indicator is the fixed 60, even though this section has only three
        // pages.
        EXPECT_EQ(indicator(), " " + std::to_string(s.page + 1) + "/60 ");
        EXPECT_EQ(beeps(), s.beeps);
    }
}

// The item's row picks the section, cut to the last one: item 1 gives section 1, and item 5 gives
// min(5, 3 - 1) = 2. Starting from section 0 makes both cases change the section, so the old mark
// must go and another first page must load.
TEST_F(DictionaryNavigationTest, LeftOnTheFirstPageGoesToTheSectionOfTheRow) {
    struct Case {
        int item_row;
        int section;
    };
    for (const Case c : {Case{1, 1}, Case{5, 2}}) {  // row 9 is past the last section: the last
        SCOPED_TRACE(c.item_row);
        to_input_line();
        to_section(ROOM_NAMES, 0);
        on_right(p);
        for (int i = 0; i < LIST_ROWS && item() < c.item_row; ++i) on_down(p);
        on_left(p);
        EXPECT_EQ(col(), SECTION_COLUMN);
        EXPECT_EQ(row(), LIST_TOP_ROW + c.section);
        EXPECT_EQ(section(), c.section);
        EXPECT_EQ(background(SECTION_COLUMN, LIST_TOP_ROW + c.section), RED);
        EXPECT_EQ(background(SECTION_COLUMN, LIST_TOP_ROW), WHITE);
        EXPECT_EQ(background(TEXT_COLUMN, LIST_TOP_ROW + c.item_row), CYAN);
        EXPECT_EQ(list_row(0), c.section == 1 ? "/洋室" : "/水回り");
    }
}

// Section 2 leads to index entry 2, and section 15 to min(15, 12 - 1) = 11. The focus does not
// return to the entry the dictionary was opened from, so that entry must turn white.
TEST_F(DictionaryNavigationTest, LeftFromASectionReturnsToTheIndexEntryOfItsRow) {
    struct Case {
        int entry;
        int section;
        int to_entry;
    };
    for (const Case c : {Case{ROOM_NAMES, 2, 2}, Case{0, 15, DRAWING_TITLES}}) {
        SCOPED_TRACE(c.section);
        to_input_line();
        to_section(c.entry, c.section);
        on_left(p);
        EXPECT_FALSE(dictionary().dictionary_open());
        EXPECT_EQ(index_entry(), c.to_entry);
        EXPECT_EQ(col(), INDEX_COLUMN);
        EXPECT_EQ(row(), LIST_TOP_ROW + c.to_entry);
        EXPECT_EQ(background(INDEX_COLUMN, LIST_TOP_ROW + c.to_entry), MAGENTA);
        EXPECT_EQ(background(INDEX_COLUMN, LIST_TOP_ROW + c.entry), WHITE);
        EXPECT_EQ(section_entry(0), "    ");
    }
}

TEST_F(DictionaryNavigationTest, UpFromTheFirstIndexEntryReturnsToTheHistoryView) {
    for (const bool from_mouse : {false, true}) {
        SCOPED_TRACE(from_mouse);
        to_input_line();
        to_section(ROOM_NAMES, 1);
        on_left(p);  // index entry 1
        on_up(p);    // entry 0
        ASSERT_EQ(row(), LIST_TOP_ROW);
        p.con.key_from_mouse = from_mouse ? 1 : 0;
        // A key press acts at once. Mouse events raise up_repeat to 1 and 2 without effect, and
        // the third one acts and resets it. The count survives between them because on_up clears
        // only the other three counters.
        on_up(p);
        if (from_mouse) {
            EXPECT_EQ(row(), LIST_TOP_ROW) << "the mouse needs three events";
            on_up(p);
            EXPECT_EQ(row(), LIST_TOP_ROW);
            on_up(p);
        }
        EXPECT_EQ(p.map.panel_mode, PanelMode::history);
        EXPECT_EQ(p.map.up_repeat, 0);
        EXPECT_EQ(row(), INPUT_ROW);
        EXPECT_EQ(col(), TEXT_COLUMN);
        EXPECT_TRUE(console.screen().cursor_visible());
        EXPECT_EQ(list_row(0), "history 1");
        EXPECT_EQ(indicator(), " 1/30 ");
        // Returning to the history view puts the last dictionary page back to its upper limit, so
        // a limit found for one section does not carry over.
        EXPECT_EQ(pages().dict_last_page, DICT_PAGE_LIMIT - 1);
        EXPECT_EQ(background(INDEX_COLUMN, LIST_TOP_ROW), WHITE);
        EXPECT_EQ(p.history_list.history_selected, 0);
    }
}

TEST_F(DictionaryNavigationTest, LeftFromTheFirstHistoryPageReachesTheIndexEntryOfTheRow) {
    for (const bool from_mouse : {false, true}) {
        SCOPED_TRACE(from_mouse);
        // The first pass ends in the dictionary view, and Down enters the history list only in the
        // history view.
        p.map.panel_mode = PanelMode::history;
        to_input_line();
        keyboard();
        press({on_down, on_down, on_down});  // history row 6, line 3
        p.con.key_from_mouse = from_mouse ? 1 : 0;
        on_left(p);
        // From the mouse the first and the second event leave the focus in the list.
        for (int event = 1; from_mouse && event <= 2; ++event) {
            EXPECT_EQ(col(), TEXT_COLUMN) << "after mouse event " << event;
            EXPECT_EQ(row(), LIST_TOP_ROW + 2) << "after mouse event " << event;
            EXPECT_EQ(p.map.panel_mode, PanelMode::history) << "after mouse event " << event;
            on_left(p);
        }
        EXPECT_EQ(p.map.panel_mode, PanelMode::dictionary);
        EXPECT_EQ(index_entry(), 2);
        EXPECT_EQ(col(), INDEX_COLUMN);
        EXPECT_EQ(row(), LIST_TOP_ROW + 2);
        EXPECT_EQ(p.map.left_repeat, 0);
        EXPECT_EQ(background(TEXT_COLUMN, LIST_TOP_ROW + 2),
                  GREEN);  // the history row drawn normal
    }
}

TEST_F(DictionaryNavigationTest, ThreeLeftOnTheIndexColumnSwitchTheStartUpView) {
    // The Downs on the way to entry 3 clear left_repeat, so the presses below count from 0.
    to_index_entry(3);
    keyboard();
    // Read while the start-up bit is still clear, so it can be compared with the setting after
    // that bit is masked out.
    const std::int16_t other_bits = p.settings.kana_mode;
    struct Step {
        int presses;
        bool set;
        const char* shown;
    };
    // The presses add up to 2, 3 and 6: two do nothing, the third sets the bit and writes the
    // notice, and three more clear both.
    const Step steps[] = {{2, false, ""}, {1, true, "Set StartUp: Dictionary on"}, {3, false, ""}};
    for (const Step& s : steps) {
        for (int i = 0; i < s.presses; ++i) on_left(p);
        EXPECT_EQ((p.settings.kana_mode & STARTUP_DICTIONARY) != 0, s.set);
        EXPECT_EQ(p.settings.kana_mode & ~STARTUP_DICTIONARY, other_bits);
        EXPECT_EQ(notice(), s.shown);
        EXPECT_EQ(col(), INDEX_COLUMN);
        EXPECT_EQ(row(), LIST_TOP_ROW + 3);
    }
    EXPECT_EQ(p.map.left_repeat, 0);
}

TEST_F(DictionaryNavigationTest, AnotherArrowKeyOrTheMouseDoNotCountTowardsTheSwitch) {
    to_index_entry(3);
    keyboard();
    // If Down did not clear the count, the first Left after it would be the third and would switch
    // the setting.
    press({on_left, on_left, on_down, on_left, on_left});  // Down starts the count again
    EXPECT_EQ(p.map.left_repeat, 2);
    mouse();
    on_left(p);
    // The rule counts only keyboard presses, and on_left never clears its own counter in the
    // closing steps, so a mouse event neither adds to the count nor resets it.
    EXPECT_EQ(p.map.left_repeat, 2);
    keyboard();
    p.map.left_repeat = 2;
    on_right(p);  // opens the dictionary and clears the count
    EXPECT_EQ(p.map.left_repeat, 0);
    EXPECT_EQ(p.settings.kana_mode & STARTUP_DICTIONARY, 0);
    EXPECT_EQ(notice(), "");
}

TEST_F(DictionaryNavigationTest, HomeSetsTheBookmarkOnTheIndexAndSectionColumns) {
    to_index_entry(DRAWING_TITLES);
    console.take_output();
    on_home(p);
    EXPECT_EQ(p.remembered.home_index, DRAWING_TITLES);
    // -1 stands for a bookmark on the index entry itself, with no section.
    EXPECT_EQ(p.remembered.home_section, -1);
    // Empty output shows that setting the bookmark draws nothing and does not move the cursor.
    EXPECT_EQ(console.take_output(), "");
    on_right(p);  // row 15 of a dictionary of four sections: section 3
    on_up(p);     // section 2
    console.take_output();
    on_home(p);
    EXPECT_EQ(p.remembered.home_index, DRAWING_TITLES);
    EXPECT_EQ(p.remembered.home_section, 2);
    EXPECT_EQ(console.take_output(), "");
}

TEST_F(DictionaryNavigationTest, HomeJumpsToTheBookmark) {
    struct Case {
        std::int16_t home_index;
        std::int16_t home_section;
        int col;
        int row;
        int section;
        std::string first_row;
    };
    const Case cases[] = {
        {DRAWING_TITLES, -1, INDEX_COLUMN, LIST_TOP_ROW + DRAWING_TITLES, 0, ""},
        {-4, -1, INDEX_COLUMN, LIST_TOP_ROW, 0, ""},  // a negative entry is 0
        {ROOM_NAMES, 1, TEXT_COLUMN, LIST_TOP_ROW, 1, "/洋室"},
        {ROOM_NAMES, 9, TEXT_COLUMN, LIST_TOP_ROW, 2, "/水回り"},  // brought into range
        {ROOM_NAMES, -7, TEXT_COLUMN, LIST_TOP_ROW, 0, "/和室"},   // -7 is not -1: section 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.home_index << " " << c.home_section);
        p.map.panel_mode = PanelMode::history;
        to_input_line();
        keyboard();
        press({on_down, on_down});  // a history row
        p.remembered.home_index = c.home_index;
        p.remembered.home_section = c.home_section;
        on_home(p);
        EXPECT_EQ(p.map.panel_mode, PanelMode::dictionary);
        EXPECT_EQ(col(), c.col);
        EXPECT_EQ(row(), c.row);
        EXPECT_FALSE(console.screen().cursor_visible());
        // Row 5 held the highlighted history row. A jump to the index column leaves the history
        // list in place with that row back to normal green; a jump into a section draws item rows
        // over it, normal ones in cyan.
        EXPECT_EQ(background(TEXT_COLUMN, LIST_TOP_ROW + 1), c.col == INDEX_COLUMN ? GREEN : CYAN);
        if (c.col == TEXT_COLUMN) {
            EXPECT_EQ(section(), c.section);
            // The section is marked as chosen, not focused, because the jump goes on to the first
            // item row.
            EXPECT_EQ(background(SECTION_COLUMN, LIST_TOP_ROW + c.section), CYAN);
            EXPECT_EQ(list_row(0), c.first_row);
            EXPECT_EQ(background(TEXT_COLUMN, LIST_TOP_ROW), GREEN);
        } else {
            EXPECT_EQ(background(INDEX_COLUMN, c.row), MAGENTA);
        }
    }
}

// The same key does different things by position: on the empty input line it reads resume_index
// and resume_section, while on a history row it reads the bookmark. Setting home_index to another
// entry shows which pair was used.
TEST_F(DictionaryNavigationTest, HomeOnTheEmptyInputLineOpensTheViewAtTheResumePosition) {
    p.remembered.resume_index = ROOM_NAMES;
    p.remembered.resume_section = 1;
    p.remembered.home_index = 3;  // the bookmark is not used here
    on_home(p);
    EXPECT_EQ(index_entry(), ROOM_NAMES);
    EXPECT_EQ(section(), 1);
    EXPECT_EQ(list_rows(), (Lines{"/洋室", "応接室", "会議室", "書斎"}));
    EXPECT_EQ(col(), TEXT_COLUMN);
    EXPECT_EQ(row(), LIST_TOP_ROW);
    EXPECT_FALSE(console.screen().cursor_visible());
}

TEST_F(DictionaryNavigationTest, TheArrowKeysClearTheOtherCounters) {
    struct Case {
        Handler key;
        bool clears_left, clears_right, clears_up, clears_down;
    };
    const Case cases[] = {
        {on_up, true, true, false, true},      {on_down, true, true, true, false},
        {on_left, false, true, true, true},    {on_right, true, false, true, true},
        {on_home, false, false, false, false},
    };
    for (const Case& c : cases) {
        to_section(ROOM_NAMES, 1);
        on_right(p);
        on_down(p);  // item row 6: no rule counts there
        // A start value of 2 tells a cleared counter from one left alone. Each arrow handler must
        // leave its own counter, or presses in a row could not add up, and Home must leave all
        // four.
        p.map.left_repeat = p.map.right_repeat = p.map.up_repeat = p.map.down_repeat = 2;
        c.key(p);
        EXPECT_EQ(p.map.left_repeat == 0, c.clears_left);
        EXPECT_EQ(p.map.right_repeat == 0, c.clears_right);
        EXPECT_EQ(p.map.up_repeat == 0, c.clears_up);
        EXPECT_EQ(p.map.down_repeat == 0, c.clears_down);
        p.map.panel_mode = PanelMode::history;
        to_input_line();
    }
}

TEST_F(DictionaryNavigationTest, AFileChangedOnDiskBetweenPagesIsPagedWithoutACrash) {
    to_section(ROOM_NAMES, 2);
    on_right(p);
    on_right(p);                            // page 1
    // The dictionary is not opened again when a page turns, so the handlers go on with page starts
    // taken from the longer file. Reading beyond the new end must give an empty page.
    write_dictionary(ROOM_NAMES, {"/短"});  // cut short behind the open stream's back
    on_right(p);                            // page 2 from its remembered start: past the end
    EXPECT_EQ(list_rows(), Lines{});
    on_left(p);
    on_left(p);
    EXPECT_EQ(pages().dict_page, 0);
    on_left(p);  // to the section column, its page 0 loaded again
    EXPECT_EQ(col(), SECTION_COLUMN);
}

}  // namespace
}  // namespace kobiran
