/*
 * Carries out focus moves in the dictionary panels by updating the stored position and redrawing
 * what the move touches. Index and section targets are clamped to their valid range, while the
 * item row moves by an unchecked step that the caller must keep in range. In the index and section
 * columns the old entry is marked normal before the stored position is overwritten, since its
 * number is lost afterwards.
 */
#include "navigation/dictionary_moves.h"

#include <algorithm>
#include <cstdint>

#include "compose/dictionary_panels.h"

namespace kobiran {
namespace {

std::int16_t index_in_range(int entry) {
    return static_cast<std::int16_t>(std::clamp(entry, 0, INDEX_ENTRY_COUNT - 1));
}

std::int16_t section_in_range(const Dictionary& d, int section) {
    // A section_count of 0 still yields last = 0, so the upper bound below cannot drop under the
    // lower one, which std::clamp requires.
    const int last = std::clamp(static_cast<int>(d.section_count), 1, MAX_SECTIONS) - 1;
    return static_cast<std::int16_t>(std::clamp(section, 0, last));
}

}  // namespace

void enter_index_column(Console& con, DictionaryPanelState& s, ScreenMap& map, int entry) {
    map.panel_mode = PanelMode::dictionary;
    s.dictionary.index_entry = index_in_range(entry);
    draw_index_column(con);
    mark_index_entry(con, s.dictionary.index_entry, MARK_FOCUS);
}

void move_index_focus(Console& con, Dictionary& d, int entry) {
    mark_index_entry(con, d.index_entry, MARK_NORMAL);
    d.index_entry = index_in_range(entry);
    mark_index_entry(con, d.index_entry, MARK_FOCUS);
}

void move_section_focus(Console& con, DictionaryPanelState& s, PanelMode panel_mode,
                        int section) {
    mark_section_entry(con, s.dictionary, s.section_index, MARK_NORMAL);
    s.section_index = section_in_range(s.dictionary, section);
    // This call is given no section number, so the new section_index has to be stored first.
    load_section_pages(con, s, panel_mode, 0);
    mark_section_entry(con, s.dictionary, s.section_index, MARK_FOCUS);
}

void step_item_row(Console& con, DictionaryPanelState& s, const ScreenMap& map, int delta) {
    const CursorPos focus = con.cursor;
    if (map.text_line_count == 0)
        draw_item_row_at(con, s, s.item_selected, false);
    else
        show_dict_page_again(con, s, map.panel_mode, s.pages.dict_page, focus.col, focus.row);
    s.item_selected = static_cast<std::int16_t>(s.item_selected + delta);
    draw_item_row_at(con, s, s.item_selected, true);
}

void turn_item_page(Console& con, DictionaryPanelState& s, PanelMode panel_mode, int page,
                    int col, int row) {
    if (show_dict_page_again(con, s, panel_mode, page, col, row) == PAGE_NOT_SHOWN) return;
    // Items are numbered across pages: page 2 at row 7 gives 2 * 20 + (7 - 4) = 43.
    s.item_selected =
        static_cast<std::int16_t>(s.pages.dict_page * LIST_ROWS + (row - LIST_TOP_ROW));
    draw_item_row_at(con, s, s.item_selected, true);
}

}  // namespace kobiran
