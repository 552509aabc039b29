// The dictionary panels on the screen: the index column, the section column
// with its marks, the item rows, the pages with their indicator, and the
// dictionary view opened at a position.
#include "compose/dictionary_panels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "compose/dictionary_panel_fixture.h"
#include "compose/history_list.h"
#include "dos/cp932.h"

namespace kobiran {
namespace {

using Lines = std::vector<std::string>;

TEST_F(DictionaryPanelTest, TheIndexColumnShowsTheTwelveEntriesNormalWithTheFocusOnTheFirst) {
    draw_index_column(p.con);
    const char* const shown[INDEX_ENTRY_COUNT] = {" あ ", " か ", " さ ", " た ", " な ", " は ",
                                                  " ま ", " や ", " ら ", " わ ", "室名", "図名"};
    // Each entry is four columns wide. A single kana has a blank on either side, while a two-kanji
    // name fills the width. The colour is read one column in, so for the kana entries it is the
    // cell of the character and not its padding.
    for (int i = 0; i < INDEX_ENTRY_COUNT; ++i) {
        EXPECT_EQ(console.screen().utf8(INDEX_COLUMN, LIST_TOP_ROW + i, 4), shown[i]) << i;
        EXPECT_EQ(background(INDEX_COLUMN + 1, LIST_TOP_ROW + i), WHITE) << i;
    }
    // The loop above needs the focus nowhere, so this is where the drawing itself left it: back on
    // entry 0, not on the last row drawn.
    EXPECT_EQ(col(), INDEX_COLUMN);
    EXPECT_EQ(row(), LIST_TOP_ROW);
}

TEST_F(DictionaryPanelTest, MarksColourTheEntryAndMoveTheFocusThere) {
    // The file gives sections 0 and 1 a label, the two entries the section cases below redraw.
    write_dictionary(0, {"/和室", "六畳", "/洋室", "床"});
    draw_index_column(p.con);
    open_dictionary(p.con, p.dictionary_panel, p.history.data_dir, p.text.compose_buffer.data(),
                    false);
    struct Case {
        bool section;
        int entry;
        int mark;
        std::uint8_t colour;
    };
    // The cases run in order on one screen. Index entry 3 and section 1 are each marked twice, so
    // the chosen colour has to replace the focus colour. The focus is magenta in the index column
    // but red in the section column; chosen is cyan in both.
    const Case cases[] = {
        {false, 3, MARK_FOCUS, MAGENTA}, {false, 3, MARK_CHOSEN, CYAN},
        {false, 11, MARK_NORMAL, WHITE}, {true, 1, MARK_FOCUS, RED},
        {true, 1, MARK_CHOSEN, CYAN},    {true, 0, MARK_NORMAL, WHITE},
    };
    for (const Case& c : cases) {
        const int column = c.section ? SECTION_COLUMN : INDEX_COLUMN;
        if (c.section)
            mark_section_entry(p.con, p.dictionary_panel.dictionary, c.entry, c.mark);
        else
            mark_index_entry(p.con, c.entry, c.mark);
        EXPECT_EQ(col(), column);
        // Entries count from 0 and the list starts on row 4, so entry 11 leaves the focus on row
        // 15.
        EXPECT_EQ(row(), LIST_TOP_ROW + c.entry);
        EXPECT_EQ(background(column, LIST_TOP_ROW + c.entry), c.colour) << c.section << c.entry;
    }
    // A mark redraws the text along with the colour, so the label must come through unchanged.
    // Section 1 was last drawn as chosen and index entry 11 as normal.
    EXPECT_EQ(section_entry(1), "洋室");
    EXPECT_EQ(console.screen().utf8(INDEX_COLUMN, LIST_TOP_ROW + 11, 4), "図名");
}

TEST_F(DictionaryPanelTest, MarksOutsideTheirColumnDrawNothing) {
    // Drops what was written so far, so that the check at the end sees the output of the four
    // calls alone.
    console.take_output();
    mark_index_entry(p.con, -1, MARK_FOCUS);
    // The valid entries are 0 to 11, which makes the count the first value past the end. The same
    // holds for the section column with MAX_SECTIONS and its entries 0 to 19.
    mark_index_entry(p.con, INDEX_ENTRY_COUNT, MARK_FOCUS);
    mark_section_entry(p.con, p.dictionary_panel.dictionary, -1, MARK_FOCUS);
    mark_section_entry(p.con, p.dictionary_panel.dictionary, MAX_SECTIONS, MARK_FOCUS);
    EXPECT_EQ(console.take_output(), "");
}

TEST_F(DictionaryPanelTest, OpeningDrawsTheLabelsAndBlanksTheRestOfTheColumn) {
    write_dictionary(0, Lines{"/和室", "畳", "/a", "b", "/abc漢字", "c"});
    // Five sections are drawn first so that entries 3 and 4 hold old labels when the file with
    // three sections is opened over them.
    write_dictionary(1, Lines{"/一", "/二", "/三", "/四", "/五"});
    dictionary().index_entry = 1;
    open_dictionary(p.con, p.dictionary_panel, p.history.data_dir, p.text.compose_buffer.data(),
                    false);
    // A label of one double-width character is padded to the four columns of the entry. This also
    // proves that entry 4 was filled before it is expected blank.
    EXPECT_EQ(section_entry(4), "五  ");
    dictionary().index_entry = 0;
    EXPECT_EQ(open_dictionary(p.con, p.dictionary_panel, p.history.data_dir,
                              p.text.compose_buffer.data(), false),
              0);
    EXPECT_EQ(section_entry(0), "和室");
    EXPECT_EQ(section_entry(1), "a   ");
    // The label is cut to four columns. After "abc" one column is left and the kanji needs two, so
    // a blank stands there instead of half a character.
    EXPECT_EQ(section_entry(2), "abc ");
    for (int k = 3; k < MAX_SECTIONS; ++k) EXPECT_EQ(section_entry(k), "    ") << k;
    EXPECT_EQ(background(SECTION_COLUMN, LIST_TOP_ROW), WHITE);
    EXPECT_EQ(background(SECTION_COLUMN, LIST_TOP_ROW + 3), 0);  // blanked in normal attributes
    EXPECT_TRUE(p.dictionary_panel.pending_message.empty());
}

TEST_F(DictionaryPanelTest, AFailedOpeningLeavesNoSectionsAndItsMessageAfterThePanels) {
    // A dictionary with two sections is opened first, so that labels and positions exist which the
    // failed opening has to clear away.
    write_dictionary(0, Lines{"/和室", "六畳", "/洋室"});
    open_dictionary(p.con, p.dictionary_panel, p.history.data_dir, p.text.compose_buffer.data(),
                    false);
    // The entry is set before the opening because open_dictionary takes the file to open from
    // index_entry. No file is written for this one.
    dictionary().index_entry = ROOM_NAMES;
    draw_index_column(p.con);
    mark_index_entry(p.con, ROOM_NAMES, MARK_CHOSEN);
    EXPECT_EQ(open_dictionary(p.con, p.dictionary_panel, p.history.data_dir,
                              p.text.compose_buffer.data(), false),
              DICTIONARY_NOT_OPENED);
    EXPECT_EQ(dictionary().section_count, 0);
    EXPECT_EQ(section_entry(0), "    ");
    EXPECT_EQ(section_entry(1), "    ");
    // The list is drawn before the message on purpose: the message starts at column 5 and runs
    // across the list panel from column 11, so drawing the rows later would wipe it out.
    load_section_pages(p.con, p.dictionary_panel, p.map.panel_mode, 0);
    EXPECT_EQ(list_rows(), Lines{});  // an empty list: nothing read from any file
    focus(INDEX_COLUMN, LIST_TOP_ROW + ROOM_NAMES);
    show_dictionary_message(p.con, p.dictionary_panel);
    EXPECT_EQ(screen_text(5, LIST_TOP_ROW + ROOM_NAMES, 75), "Cannot open file: 室名.TWD");
    // The entry takes columns 1 to 4 and the message begins at column 5, so the name stays whole
    // beside it.
    EXPECT_EQ(console.screen().utf8(INDEX_COLUMN, LIST_TOP_ROW + ROOM_NAMES, 4), "室名");
    EXPECT_EQ(col(), INDEX_COLUMN);  // the focus is put back
    EXPECT_EQ(row(), LIST_TOP_ROW + ROOM_NAMES);
    // Showing the message uses it up; a second call would have nothing to draw.
    EXPECT_TRUE(p.dictionary_panel.pending_message.empty());
}

TEST_F(DictionaryPanelTest, AFileWithoutHeadersShowsItsNoticeAndABlankColumn) {
    write_dictionary(0, Lines{"/和室", "六畳", "/洋室"});
    write_dictionary(2, Lines{"ただの行", "もう一行"});
    open_dictionary(p.con, p.dictionary_panel, p.history.data_dir, p.text.compose_buffer.data(),
                    false);
    dictionary().index_entry = 2;
    open_dictionary(p.con, p.dictionary_panel, p.history.data_dir, p.text.compose_buffer.data(),
                    false);
    // Unlike a missing file, this one counts as open; it merely has no sections. Code that needs a
    // section must therefore look at the section count and not only at whether a dictionary is
    // open.
    EXPECT_TRUE(dictionary().dictionary_open());
    EXPECT_EQ(section_entry(0), "    ");
    load_section_pages(p.con, p.dictionary_panel, p.map.panel_mode, 0);
    EXPECT_EQ(list_rows(), Lines{});  // no position of the earlier file is used
    // The focus was left on row 24 by the page loading and is not moved here. The message still
    // lands beside entry 2, so its row comes from the index entry and not from the focus.
    show_dictionary_message(p.con, p.dictionary_panel);
    EXPECT_EQ(screen_text(5, LIST_TOP_ROW + 2, 75), "辞書に「/」で始まる項目行がありません");
}

TEST_F(DictionaryPanelTest, ALongMessageStopsBeforeTheLastColumn) {
    // The directory is 71 bytes long. Together with the 18 bytes that start the message this makes
    // 89, more than the 75 columns from 5 to 79.
    p.history.data_dir = std::string(70, 'd') + "/";
    dictionary().index_entry = 0;
    open_dictionary(p.con, p.dictionary_panel, p.history.data_dir, p.text.compose_buffer.data(),
                    false);
    show_dictionary_message(p.con, p.dictionary_panel);
    // Reads 76 cells, columns 5 to 80, so that the last character of the string is the last column
    // of the screen.
    const std::string shown = console.screen().text(5, LIST_TOP_ROW, 76);
    EXPECT_EQ(shown.substr(0, 18), "Cannot open file: ");
    EXPECT_EQ(shown.back(), ' ');  // column 80 stays blank: the line never wraps
    // The index column is not drawn in this test, so text in these cells could only have come from
    // the message running on to the next row.
    EXPECT_EQ(console.screen().text(1, LIST_TOP_ROW + 1, 4), "    ");
}

TEST_F(DictionaryPanelTest, ASectionOfFiveItemsBeforeTheNextHeader) {
    // The header line belongs to its section and is shown as row 0. With five items the page has
    // six rows, and the next header ends it.
    write_dictionary(0, Lines{"/和室"} + numbered("畳", 1, 5) + Lines{"/洋室", "床"});
    open_dictionary(p.con, p.dictionary_panel, p.history.data_dir, p.text.compose_buffer.data(),
                    false);
    p.map.panel_mode = PanelMode::dictionary;
    p.dictionary_panel.section_index = 0;
    load_section_pages(p.con, p.dictionary_panel, p.map.panel_mode, 0);
    EXPECT_EQ(list_rows(), Lines{"/和室"} + numbered("畳", 1, 5));
    EXPECT_EQ(list_row(6), "");
    EXPECT_EQ(pages().dict_page, 0);
    // The end of the section was met while page 0 was read, which is how the last page becomes
    // known; it is not known in advance.
    EXPECT_EQ(pages().dict_last_page, 0);
    // Pages count from 0 inside and from 1 on the screen.
    EXPECT_EQ(indicator(), " 1/60 ");
    EXPECT_EQ(background(PAGE_INDICATOR_COLUMN, NOTICE_ROW), CYAN);
    EXPECT_EQ(background(TEXT_COLUMN, LIST_TOP_ROW + 1), CYAN);  // rows drawn normal
    // The panel starts at column 11, so its 67 columns end at 77. Row 19 has no item here and is
    // coloured all the same.
    EXPECT_EQ(background(77, LIST_TOP_ROW + 19), CYAN);          // all 67 columns of every row
}

TEST_F(DictionaryPanelTest, ItemRowsDrawNormalOrHighlightedAt67Columns) {
    const std::string seventy(70, 'x');
    // Both lines are longer than the 66 columns within which drawing cuts out a line end: the
    // first has 70 bytes, the second 65 plus a two-byte kanji, 67 in all.
    write_dictionary(0, Lines{"/s", seventy, std::string(65, 'a') + "漢"});
    open_dictionary(p.con, p.dictionary_panel, p.history.data_dir, p.text.compose_buffer.data(),
                    false);
    load_section_pages(p.con, p.dictionary_panel, p.map.panel_mode, 0);
    // The row is 21 mod 20 = 1, both on the screen and in item_rows. The page number inside the
    // index is not checked against the page on show.
    draw_item_row_at(p.con, p.dictionary_panel, 21, true);  // list index 21 is row 1 of its page
    EXPECT_EQ(list_row(1), std::string(67, 'x'));
    EXPECT_EQ(background(TEXT_COLUMN, LIST_TOP_ROW + 1), GREEN);
    EXPECT_EQ(background(77, LIST_TOP_ROW + 1), GREEN);
    EXPECT_EQ(background(78, LIST_TOP_ROW + 1), 0);
    EXPECT_EQ(col(), TEXT_COLUMN);
    EXPECT_EQ(row(), LIST_TOP_ROW + 1);
    // The kanji takes columns 66 and 67 of the row, so it just fits and is not split.
    EXPECT_EQ(list_row(2), std::string(65, 'a') + "漢");
    // Lines of 67 and 70 bytes keep their line ends: they lie beyond the 66th column.
    EXPECT_EQ(cp932_to_utf8(dictionary_item(p.dictionary_panel, 2)), std::string(65, 'a') + "漢\n");
    // The row keeps its full 70 bytes although 67 are drawn; the width limits the screen, not the
    // item.
    EXPECT_EQ(dictionary_item(p.dictionary_panel, 1), seventy + "\n");
    // This line end fell within the 66 columns, so drawing removed it from the stored row. An item
    // can thus read differently before and after its row is drawn.
    EXPECT_EQ(dictionary_item(p.dictionary_panel, 0), "/s");
}

TEST_F(DictionaryPanelTest, PagingForwardAndBackShowsTheSameRows) {
    // The header and 45 items make 46 rows: page 0 holds the header and items 1 to 19, page 1
    // items 20 to 39, page 2 items 40 to 45.
    write_dictionary(0, Lines{"/長い"} + numbered("項目", 1, 45) + Lines{"/次", "x"});
    p.map.panel_mode = PanelMode::dictionary;
    open_dictionary(p.con, p.dictionary_panel, p.history.data_dir, p.text.compose_buffer.data(),
                    false);
    load_section_pages(p.con, p.dictionary_panel, p.map.panel_mode, 0);
    const Lines page0 = list_rows();
    EXPECT_EQ(page0, Lines{"/長い"} + numbered("項目", 1, 19));
    // The rows come from where the stream stands, so new pages have to be asked for in order; the
    // page number does not move the stream.
    EXPECT_EQ(show_dict_page(p.con, p.dictionary_panel, p.map.panel_mode, 1), PAGE_READ);
    EXPECT_EQ(list_rows(), numbered("項目", 20, 39));
    EXPECT_EQ(indicator(), " 2/60 ");
    EXPECT_EQ(show_dict_page(p.con, p.dictionary_panel, p.map.panel_mode, 2), PAGE_READ);
    EXPECT_EQ(list_rows(), numbered("項目", 40, 45));
    EXPECT_EQ(pages().dict_last_page, 2);
    // Going back needs the other call, which seeks to the start remembered when the page was first
    // read. Row 7 is an arbitrary focus position that must be restored, since drawing a page ends
    // on row 24.
    EXPECT_EQ(show_dict_page_again(p.con, p.dictionary_panel, p.map.panel_mode, 1, TEXT_COLUMN, 7),
              PAGE_READ);
    EXPECT_EQ(list_rows(), numbered("項目", 20, 39));
    EXPECT_EQ(pages().dict_page, 1);
    EXPECT_EQ(col(), TEXT_COLUMN);
    EXPECT_EQ(row(), 7);
    EXPECT_EQ(show_dict_page_again(p.con, p.dictionary_panel, p.map.panel_mode, 0, TEXT_COLUMN, 4),
              PAGE_READ);
    EXPECT_EQ(list_rows(), page0);
    EXPECT_EQ(indicator(), " 1/60 ");
}

TEST_F(DictionaryPanelTest, PagesOutsideTheSectionAreNotShown) {
    // The second header ends the section on page 0, so page 1 is already known not to exist.
    write_dictionary(0, Lines{"/短い", "一", "/次"});
    open_dictionary(p.con, p.dictionary_panel, p.history.data_dir, p.text.compose_buffer.data(),
                    false);
    load_section_pages(p.con, p.dictionary_panel, p.map.panel_mode, 0);
    console.take_output();
    EXPECT_EQ(show_dict_page(p.con, p.dictionary_panel, p.map.panel_mode, -1), PAGE_NOT_SHOWN);
    // Pages run from 0 to 59, so the limit itself is the first page refused.
    EXPECT_EQ(show_dict_page(p.con, p.dictionary_panel, p.map.panel_mode, DICT_PAGE_LIMIT),
              PAGE_NOT_SHOWN);
    EXPECT_EQ(show_dict_page(p.con, p.dictionary_panel, p.map.panel_mode, 1),
              PAGE_NOT_SHOWN);  // past the section's end
    EXPECT_EQ(console.take_output(), "");
    // A refused page also leaves the rows on show as they were.
    EXPECT_EQ(list_rows(), (Lines{"/短い", "一"}));
}

TEST_F(DictionaryPanelTest, LoadingBeyondTheSectionsEndStopsOnItsLastPage) {
    write_dictionary(0, Lines{"/二頁"} + numbered("項", 1, 25) + Lines{"/次"});
    p.map.panel_mode = PanelMode::dictionary;
    open_dictionary(p.con, p.dictionary_panel, p.history.data_dir, p.text.compose_buffer.data(),
                    false);
    // The section has 26 rows, 20 on page 0 and 6 on page 1. Asked for pages 0 to 5, the loading
    // stops after page 1, and dict_page names the page reached, not the one asked for.
    load_section_pages(p.con, p.dictionary_panel, p.map.panel_mode, 5);
    EXPECT_EQ(pages().dict_page, 1);
    EXPECT_EQ(list_rows(), numbered("項", 20, 25));
    EXPECT_EQ(indicator(), " 2/60 ");
}

TEST_F(DictionaryPanelTest, TheViewOpensAtThePositionWithBothMarksChosen) {
    write_dictionary(ROOM_NAMES, Lines{"/和室", "六畳", "/洋室", "床", "壁"});
    // The test sets neither the panel mode nor the index entry; the view has to set both, as well
    // as open the file.
    open_dictionary_view(p.con, p.dictionary_panel, p.map, p.history.data_dir, ROOM_NAMES, 1, 0);
    EXPECT_EQ(p.map.panel_mode, PanelMode::dictionary);
    EXPECT_EQ(dictionary().index_entry, ROOM_NAMES);
    EXPECT_EQ(p.dictionary_panel.section_index, 1);
    EXPECT_EQ(background(INDEX_COLUMN, LIST_TOP_ROW + ROOM_NAMES), CYAN);
    EXPECT_EQ(background(INDEX_COLUMN, LIST_TOP_ROW), WHITE);
    EXPECT_EQ(background(SECTION_COLUMN, LIST_TOP_ROW + 1), CYAN);
    EXPECT_EQ(background(SECTION_COLUMN, LIST_TOP_ROW), WHITE);
    EXPECT_EQ(list_rows(), (Lines{"/洋室", "床", "壁"}));
    EXPECT_EQ(background(TEXT_COLUMN, LIST_TOP_ROW), GREEN);  // the first row highlighted
    EXPECT_EQ(p.dictionary_panel.item_selected, 0);
    EXPECT_EQ(col(), TEXT_COLUMN);
    EXPECT_EQ(row(), LIST_TOP_ROW);
}

TEST_F(DictionaryPanelTest, AViewPositionOutOfRangeIsBroughtIntoRange) {
    write_dictionary(DRAWING_TITLES, Lines{"/一", "a", "/二", "b", "/三", "c"});
    write_dictionary(0, Lines{"/あ行", "愛"});
    struct Case {
        int index;
        int section;
        int page;
        int expected_index;
        int expected_section;
        Lines rows;
    };
    // Index 40 becomes 11 and section 9 of three becomes 2. Index 12 is the first one too high,
    // and section -5 becomes 0. In the last case the file has one section of one page, so section
    // 30000 and page 70 both become 0.
    const Case cases[] = {
        {40, 9, 0, DRAWING_TITLES, 2, {"/三", "c"}},
        {12, -5, 0, DRAWING_TITLES, 0, {"/一", "a"}},
        {-3, 30000, 70, 0, 0, {"/あ行", "愛"}},
    };
    // One panel state serves the three cases, so each view must replace the section, page and rows
    // left by the one before.
    for (const Case& c : cases) {
        open_dictionary_view(p.con, p.dictionary_panel, p.map, p.history.data_dir, c.index,
                             c.section, c.page);
        EXPECT_EQ(dictionary().index_entry, c.expected_index) << c.index;
        EXPECT_EQ(p.dictionary_panel.section_index, c.expected_section) << c.index;
        EXPECT_EQ(list_rows(), c.rows) << c.index;
        EXPECT_EQ(p.dictionary_panel.item_selected, 0) << c.index;
    }
}

TEST_F(DictionaryPanelTest, AViewOfAMissingFileShowsAnEmptyListAndTheMessage) {
    open_dictionary_view(p.con, p.dictionary_panel, p.map, p.history.data_dir, 3, 4, 0);
    EXPECT_FALSE(dictionary().dictionary_open());
    // An empty list; only the message, on the row of the entry, reaches into it.
    for (int r = 0; r < LIST_ROWS; ++r) {
        // Entry 3 and list row 3 share a screen row, so the message beside the entry covers part
        // of that list row.
        if (r == 3) continue;
        EXPECT_EQ(list_row(r), "") << r;
    }
    // Section 4 was asked for, but without sections the index falls back to 0.
    EXPECT_EQ(p.dictionary_panel.section_index, 0);
    EXPECT_EQ(screen_text(5, LIST_TOP_ROW + 3, 75), "Cannot open file: た.TWD");
    EXPECT_EQ(indicator(), " 1/60 ");
    EXPECT_EQ(col(), TEXT_COLUMN);
    EXPECT_EQ(row(), LIST_TOP_ROW);
}

TEST_F(DictionaryPanelTest, AFileChangedOnDiskWhileOpenIsReadWithoutStalePositions) {
    write_dictionary(0, Lines{"/長い"} + numbered("項目", 1, 45));
    open_dictionary(p.con, p.dictionary_panel, p.history.data_dir, p.text.compose_buffer.data(),
                    false);
    load_section_pages(p.con, p.dictionary_panel, p.map.panel_mode, 0);
    show_dict_page(p.con, p.dictionary_panel, p.map.panel_mode, 1);
    show_dict_page(p.con, p.dictionary_panel, p.map.panel_mode, 2);
    // The file is cut short behind the open stream's back.
    std::filesystem::resize_file(dir.path() / std::filesystem::path(u8"あ.TWD"), 10);
    // The start of page 1 is still remembered, so the page is not refused. It lies 20 rows into
    // the old file, far past byte 10, and the seek leads to an empty page. Either of the other two
    // results is accepted.
    EXPECT_NE(show_dict_page_again(p.con, p.dictionary_panel, p.map.panel_mode, 1, TEXT_COLUMN, 4),
              PAGE_NOT_SHOWN);
    EXPECT_EQ(list_rows(), Lines{});  // past the new end: blank rows
    // Opened again, the old page positions are not used.
    write_dictionary(0, Lines{"/新", "一"});
    open_dictionary(p.con, p.dictionary_panel, p.history.data_dir, p.text.compose_buffer.data(),
                    false);
    // Opening has to forget the page starts of the earlier file; otherwise this would seek to an
    // old position in the new one.
    EXPECT_EQ(show_dict_page_again(p.con, p.dictionary_panel, p.map.panel_mode, 1, TEXT_COLUMN, 4),
              PAGE_NOT_SHOWN);
    load_section_pages(p.con, p.dictionary_panel, p.map.panel_mode, 0);
    EXPECT_EQ(list_rows(), (Lines{"/新", "一"}));
}

TEST_F(DictionaryPanelTest, PagingBackSeeksToTheRememberedStartInsteadOfReadingFromTheTop) {
    // The section under test is the second, so its start differs from the file's start. Its 91
    // rows fill pages 0 to 4, the last with 11 rows.
    write_dictionary(0, Lines{"/一", "x", "/長い"} + numbered("項目", 1, 90));
    open_dictionary(p.con, p.dictionary_panel, p.history.data_dir, p.text.compose_buffer.data(),
                    false);
    p.dictionary_panel.section_index = 1;
    load_section_pages(p.con, p.dictionary_panel, p.map.panel_mode, 0);
    for (int page = 1; page <= 4; ++page)
        show_dict_page(p.con, p.dictionary_panel, p.map.panel_mode, page);
    const std::int64_t page2_start = pages().page_offset[2];
    // Makes sure page 2 really starts beyond the section's header; without that the comparison
    // below could pass for a read from the section's top.
    ASSERT_GT(page2_start, dictionary().section_offset[1]);
    show_dict_page_again(p.con, p.dictionary_panel, p.map.panel_mode, 2, TEXT_COLUMN, 4);
    // The rows of page 2 came from its remembered start on: the first row was
    // read at that position, not after a walk from the file's start.
    EXPECT_EQ(pages().row_offset[0], page2_start);
    // After its 20 rows the stream stands where page 3 begins. Page starts include base_offset and
    // stream positions do not, so it is subtracted before the two are compared.
    EXPECT_EQ(dictionary().stream.tell(), pages().page_offset[3] - dictionary().base_offset);
    EXPECT_EQ(list_row(0), "項目40");
}

TEST_F(DictionaryPanelTest, ThePageIndicatorFollowsThePanel) {
    struct Case {
        PanelMode panel;
        int page;
        const char* shown;
        std::uint8_t colour;
    };
    // The panel decides both the total, 30 or 60 pages, and the colour. The number takes two
    // columns, so page 0 shows as " 1" and page 59 as "60", and the indicator keeps its six
    // columns.
    const Case cases[] = {{PanelMode::history, 1, " 2/30 ", GREEN},
                          {PanelMode::dictionary, 0, " 1/60 ", CYAN},
                          {PanelMode::dictionary, 59, "60/60 ", CYAN}};
    for (const Case& c : cases) {
        p.map.panel_mode = c.panel;
        draw_page_indicator(p.con, p.map.panel_mode, c.page);
        EXPECT_EQ(indicator(), c.shown);
        EXPECT_EQ(background(PAGE_INDICATOR_COLUMN, NOTICE_ROW), c.colour);
    }
}

}  // namespace
}  // namespace kobiran
