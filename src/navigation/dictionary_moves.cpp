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
    const int last = std::clamp(static_cast<int>(d.section_count), 1, MAX_SECTIONS) - 1;
    return static_cast<std::int16_t>(std::clamp(section, 0, last));
}

}  // namespace

void enter_index_column(Program& p, int entry) {
    p.map.panel_mode = PANEL_DICTIONARY;
    p.dictionary_panel.dictionary.index_entry = index_in_range(entry);
    draw_index_column(p.con);
    mark_index_entry(p.con, p.dictionary_panel.dictionary.index_entry, MARK_FOCUS);
}

void move_index_focus(Program& p, int entry) {
    Dictionary& d = p.dictionary_panel.dictionary;
    mark_index_entry(p.con, d.index_entry, MARK_NORMAL);
    d.index_entry = index_in_range(entry);
    mark_index_entry(p.con, d.index_entry, MARK_FOCUS);
}

void move_section_focus(Program& p, int section) {
    DictionaryPanelState& s = p.dictionary_panel;
    mark_section_entry(p.con, p.dictionary_panel.dictionary, s.section_index, MARK_NORMAL);
    s.section_index = section_in_range(s.dictionary, section);
    load_section_pages(p.con, p.dictionary_panel, p.map.panel_mode, 0);
    mark_section_entry(p.con, p.dictionary_panel.dictionary, s.section_index, MARK_FOCUS);
}

void step_item_row(Program& p, int delta) {
    DictionaryPanelState& s = p.dictionary_panel;
    const CursorPos focus = p.con.cursor;
    if (p.map.text_line_count == 0)
        draw_item_row_at(p.con, p.dictionary_panel, s.item_selected, false);
    else
        show_dict_page_again(p.con, p.dictionary_panel, p.map.panel_mode, s.pages.dict_page,
                             focus.col, focus.row);
    s.item_selected = static_cast<std::int16_t>(s.item_selected + delta);
    draw_item_row_at(p.con, p.dictionary_panel, s.item_selected, true);
}

void turn_item_page(Program& p, int page, int col, int row) {
    DictionaryPanelState& s = p.dictionary_panel;
    if (show_dict_page_again(p.con, p.dictionary_panel, p.map.panel_mode, page, col, row) ==
        PAGE_NOT_SHOWN)
        return;
    s.item_selected =
        static_cast<std::int16_t>(s.pages.dict_page * LIST_ROWS + (row - LIST_TOP_ROW));
    draw_item_row_at(p.con, p.dictionary_panel, s.item_selected, true);
}

}  // namespace kobiran
