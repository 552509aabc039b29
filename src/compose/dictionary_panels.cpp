/*
 * Draws the dictionary panels on the console: the index column, the section column beside it and
 * the list of rows. Opening a dictionary fills the tables in DictionaryPanelState and draws its
 * section labels; the page functions then read rows into `pages.item_rows` and draw from there. A
 * message raised while loading waits in `pending_message` until show_dictionary_message puts it
 * over the finished panels. open_dictionary_view runs the whole sequence, and its steps depend on
 * their order.
 */
#include "compose/dictionary_panels.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "compose/dictionary_texts.h"
#include "compose/history_list.h"
#include "compose/list_row.h"
#include "console/looks.h"
#include "console/screen_output.h"
#include "dos/cp932.h"

namespace kobiran {
namespace {

constexpr std::string_view ITEM_ROW_NORMAL = look::ITEM;
constexpr std::string_view ITEM_ROW_HIGHLIGHTED = look::HIGHLIGHT;
constexpr std::string_view ENTRY_NORMAL = look::ENTRY;

/// The colours of the marks, normal, focus and chosen.
constexpr std::array<std::string_view, 3> INDEX_MARK_COLOURS = {look::ENTRY, look::MAGENTA_LABEL,
                                                                 look::CHOSEN};
constexpr std::array<std::string_view, 3> SECTION_MARK_COLOURS = {look::ENTRY, look::RED_LABEL,
                                                                   look::CHOSEN};

/// Index entries 0 to 9 show their one-character name between two blanks,
/// 10 and 11 their two-character name alone: every entry is 4 columns wide.
constexpr int BLANK_FRAMED_ENTRIES = 10;
/// The message of an opening starts right of the index entry.
constexpr int MESSAGE_COLUMN = INDEX_COLUMN + 4;
/// ... and ends before the last screen column, so it never wraps.
constexpr int MESSAGE_LAST_COLUMN = 79;

// Does not check i: mark_index_entry turns away other values first, and draw_index_column stays
// within the table.
std::string index_entry_text(int i) {
    const std::string_view name = INDEX_NAMES[static_cast<std::size_t>(i)];
    if (i >= BLANK_FRAMED_ENTRIES) return std::string(name);
    return " " + std::string(name) + " ";
}

// The index may be a row on the page or one counted through the section, as open_dictionary_view
// passes it (page 2 starts at 40); list_row_of brings both to a row of the page read last.
ListRow& item_row(DictionaryPanelState& s, int index) {
    return s.pages.item_rows[static_cast<std::size_t>(list_row_of(index))];
}

// A mark outside the three takes the nearest colour instead of reading past the table.
std::string_view mark_colour(const std::array<std::string_view, 3>& colours, int mark) {
    return colours[static_cast<std::size_t>(std::clamp(mark, MARK_NORMAL, MARK_CHOSEN))];
}

/// As many bytes of the message as fit between column 5 and column 79,
/// never half a two-byte character.
std::string_view fitted_message(std::string_view message) {
    // From column 5 to 79 inclusive is 79 - 5 + 1 = 75 bytes.
    return sjis_cut(message, MESSAGE_LAST_COLUMN - MESSAGE_COLUMN + 1);
}

}  // namespace

void draw_index_column(Console& con) {
    locate(con, INDEX_COLUMN, LIST_TOP_ROW);
    put_text(con, ENTRY_NORMAL);
    // Each line feed takes the output to column 1 of the next row.
    std::string column;
    for (int i = 0; i < INDEX_ENTRY_COUNT; ++i) {
        if (i > 0) column += '\n';
        column += index_entry_text(i);
    }
    put_text(con, column);
}

void mark_index_entry(Console& con, int i, int mark) {
    if (i < 0 || i >= INDEX_ENTRY_COUNT) return;
    locate(con, INDEX_COLUMN, LIST_TOP_ROW + i);
    put_text(con, mark_colour(INDEX_MARK_COLOURS, mark));
    put_text(con, index_entry_text(i));
}

// The limit is the size of the label table, not `section_count`, so callers check that the section
// exists, as open_dictionary_view does.
void mark_section_entry(Console& con, const Dictionary& d, int k, int mark) {
    if (k < 0 || k >= MAX_SECTIONS) return;
    locate(con, SECTION_COLUMN, LIST_TOP_ROW + k);
    put_text(con, mark_colour(SECTION_MARK_COLOURS, mark));
    put_plain_text(con, d.section_label[static_cast<std::size_t>(k)].data());
}

// Blanks entries n and below; n = MAX_SECTIONS blanks none.
void blank_section_column(Console& con, int n) {
    for (int k = std::max(n, 0); k < MAX_SECTIONS; ++k) {
        put_text(con, look::NORMAL);
        locate(con, SECTION_COLUMN, LIST_TOP_ROW + k);
        put_text(con, "    ");
    }
}

int open_dictionary(Console& con, DictionaryPanelState& s, std::string_view data_dir,
                    std::string_view composed_text, bool count_matches) {
    Dictionary& d = s.dictionary;
    s.opened_in_run = true;
    s.pending_message.clear();
    // The sink replaces the text each time, so of several messages only the last is kept.
    const int result =
        load_dictionary(d, data_dir, count_matches, composed_text,
                        [&s](std::string_view message) { s.pending_message.assign(message); });
    if (d.dictionary_open()) put_text(con, ENTRY_NORMAL);
    const int count = std::clamp(static_cast<int>(d.section_count), 0, MAX_SECTIONS);
    for (int k = 0; k < count; ++k) {
        locate(con, SECTION_COLUMN, LIST_TOP_ROW + k);
        put_plain_text(con, d.section_label[static_cast<std::size_t>(k)].data());
    }
    // After a dictionary with 12 sections, one with 5 would otherwise leave the old labels 5 to 11
    // on the screen.
    blank_section_column(con, count);
    return result;
}

// Shows the message once, then clears it. It runs across the columns of the list, so it must come
// after the page is drawn, and the cursor goes back to where it was.
void show_dictionary_message(Console& con, DictionaryPanelState& s) {
    if (s.pending_message.empty()) return;
    const CursorPos focus = con.cursor;
    const int entry =
        std::clamp(static_cast<int>(s.dictionary.index_entry), 0, INDEX_ENTRY_COUNT - 1);
    locate(con, MESSAGE_COLUMN, LIST_TOP_ROW + entry);
    put_text(con, look::NORMAL);
    put_plain_text(con, fitted_message(s.pending_message));
    s.pending_message.clear();
    locate(con, focus.col, focus.row);
}

// Draws at the cursor; the caller places it first.
void draw_item_row(Console& con, DictionaryPanelState& s, int index, bool highlighted) {
    put_text(con, highlighted ? ITEM_ROW_HIGHLIGHTED : ITEM_ROW_NORMAL);
    // Drawn, a row stands without the line end it shows as a blank.
    ListRow& row = item_row(s, index);
    put_plain_text(con, draw_row_image(row).data());
}

void draw_item_row_at(Console& con, DictionaryPanelState& s, int index, bool highlighted) {
    locate(con, TEXT_COLUMN, LIST_TOP_ROW + list_row_of(index));
    draw_item_row(con, s, index, highlighted);
}

// The view points into `item_rows` and copies nothing: reading another page changes the text under
// it. The length stops at the NUL, or at the row's size.
std::string_view dictionary_item(const DictionaryPanelState& s, int index) {
    const ListRow& row = s.pages.item_rows[static_cast<std::size_t>(list_row_of(index))];
    return {row.data(), strnlen(row.data(), row.size())};
}

void draw_dict_page(Console& con, DictionaryPanelState& s, PanelMode panel_mode, int page) {
    locate(con, TEXT_COLUMN, LIST_TOP_ROW);
    for (int r = 0; r < LIST_ROWS; ++r) {
        draw_item_row(con, s, r, false);
        // Steps down from the cursor position that locate set, so it relies on drawing a row
        // leaving `con.cursor` alone.
        locate(con, con.cursor.col, con.cursor.row + 1);
    }
    draw_page_indicator(con, panel_mode, page);
}

// Reads on from where the stream stands, so it suits only the page that follows the one just read;
// show_dict_page_again seeks first.
int show_dict_page(Console& con, DictionaryPanelState& s, PanelMode panel_mode, int page) {
    const int result = read_dict_page(s.dictionary, s.pages, page);
    if (result == PAGE_NOT_SHOWN) return result;
    draw_dict_page(con, s, panel_mode, page);
    return result;
}

int show_dict_page_again(Console& con, DictionaryPanelState& s, PanelMode panel_mode, int page,
                         int col, int row) {
    const int result = turn_to_page(s.dictionary, s.pages, page);
    if (result != PAGE_NOT_SHOWN) draw_dict_page(con, s, panel_mode, page);
    // The cursor is placed even when the page was not shown and the old rows remain.
    locate(con, col, row);
    return result;
}

void load_section_pages(Console& con, DictionaryPanelState& s, PanelMode panel_mode,
                        int last_page) {
    const int used = load_section_pages(s.dictionary, s.pages, s.section_index, last_page);
    // The section used may differ from the one asked for; -1, for no section, becomes 0 so that
    // the index stays usable.
    s.section_index = static_cast<std::int16_t>(std::max(used, 0));
    // The section may end before `last_page`: asked for page 5 of a section with pages 0 to 2,
    // this draws page 2.
    draw_dict_page(con, s, panel_mode, s.pages.dict_page);
}

void open_dictionary_view(Console& con, DictionaryPanelState& s, ScreenMap& map,
                          std::string_view data_dir, int index, int section, int page) {
    Dictionary& d = s.dictionary;
    map.panel_mode = PanelMode::dictionary;
    // Set before open_dictionary, which receives no index of its own and passes on only the
    // dictionary.
    d.index_entry = static_cast<std::int16_t>(std::clamp(index, 0, INDEX_ENTRY_COUNT - 1));
    draw_index_column(con);
    mark_index_entry(con, d.index_entry, MARK_CHOSEN);

    open_dictionary(con, s, data_dir, "", false);
    // Without sections this is 0, which keeps the clamp's bounds in order.
    const int last_section = std::max(static_cast<int>(d.section_count) - 1, 0);
    s.section_index = static_cast<std::int16_t>(std::clamp(section, 0, last_section));
    if (d.section_count > 0) mark_section_entry(con, d, s.section_index, MARK_CHOSEN);

    load_section_pages(con, s, map.panel_mode, std::clamp(page, 0, DICT_PAGE_LIMIT - 1));
    // Taken from the page actually reached, not the one requested: page 2 selects row 40, its
    // first.
    s.item_selected = static_cast<std::int16_t>(s.pages.dict_page * LIST_ROWS);
    // Must follow the page drawing, which draws every row in the normal colour.
    draw_item_row_at(con, s, s.item_selected, true);
    show_dictionary_message(con, s);
}

}  // namespace kobiran
