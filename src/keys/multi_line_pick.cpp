// CTRL with the cursor keys on the dictionary items: a multi-line pick of up
// to ten consecutive items, grown one item at a time with CTRL + Down (or
// CTRL + ROLL DOWN), onto the next page when it reaches the last row, and
// given back one item at a time with CTRL + Up. On the input line CTRL + Down
// starts the search through all dictionaries. Each handler is an ordered rule
// list: the first rule whose condition holds acts.
#include <algorithm>
#include <cstddef>

#include "compose/dictionary_panels.h"
#include "keys/dictionary_search.h"
#include "compose/unconverted_item.h"
#include "keys/word_pick.h"
#include "console/screen_output.h"
#include "keys/program.h"

namespace kobiran {
namespace {

/// Copies the item of a list index, as its row stands once drawn (a line end
/// within its first 66 columns cut off, a later one kept), into row `row` of
/// text_lines.
void copy_item_to_text_line(TextLines& text_lines, const DictionaryPanelState& panel, int index,
                            int row) {
    auto& line = text_lines[static_cast<std::size_t>(std::clamp(row, 0, TEXT_LINE_ROWS - 1))];
    const std::string_view item = dictionary_item(panel, index);
    const std::size_t length = std::min(item.size(), line.size() - 1);
    std::copy_n(item.data(), length, line.data());
    line[length] = '\0';
}

/// The pick runs from the last row onto the next page only when that page
/// exists: the current one is not the section's last, and its start is known.
bool next_page_exists(const DictionaryPages& pages) {
    return pages.dict_page < pages.dict_last_page && pages.dict_page + 1 < pages.known_pages;
}

/// The first item of the next page was refused: the page the pick stands
/// on shown again with its picked rows highlighted and the focus on its last
/// row, where it was. One item is no pick.
void turn_back_after_refusal(Program& p, std::int16_t& count) {
    DictionaryPanelState& s = p.dictionary_panel;
    show_dict_page_again(p.con, s, p.map.panel_mode, s.pages.dict_page - 1, TEXT_COLUMN,
                         LIST_BOTTOM_ROW);
    s.item_selected = static_cast<std::int16_t>(s.pages.dict_page * LIST_ROWS + LIST_ROWS - 1);
    for (int k = 0; k < count && k < LIST_ROWS; ++k)
        draw_item_row_at(p.con, s, s.item_selected - k, true);
    if (count == 1) count = 0;
    locate(p.con, TEXT_COLUMN, LIST_BOTTOM_ROW);
}

}  // namespace

void on_ctrl_down(Program& p, int mode) {
    const int col = p.con.cursor.col;
    const int row = p.con.cursor.row;
    DictionaryPanelState& s = p.dictionary_panel;
    std::int16_t& count = p.map.text_line_count;

    if (p.map.panel_mode == PanelMode::dictionary && col >= TEXT_COLUMN && row > INPUT_ROW &&
        count < TEXT_LINE_ROWS) {
        // 1. extend the pick by the item below the focus
        if (row >= LIST_BOTTOM_ROW && !next_page_exists(s.pages)) return;  // 1.1 the section's end
        // An item that holds a character with no Shift-JIS form is never
        // picked: the pick stays as it was.
        if (count == 0 && refuse_unconverted_item(p.con, p.dictionary_panel, s.item_selected)) return;
        if (row < LIST_BOTTOM_ROW && refuse_unconverted_item(p.con, p.dictionary_panel, s.item_selected + 1)) return;
        if (count == 0) {
            // 1.2 the pick starts with the item under the focus
            copy_item_to_text_line(p.text_lines, s, s.item_selected, 0);
            count = 1;
        }
        int focus_col = col;
        int focus_row = row + 1;
        if (row >= LIST_BOTTOM_ROW) {
            // 1.3 from the last row onto the first row of the next page
            if (show_dict_page_again(p.con, p.dictionary_panel, p.map.panel_mode,
                                     s.pages.dict_page + 1, TEXT_COLUMN,
                                     LIST_TOP_ROW) == PAGE_NOT_SHOWN) {
                // The page could not be read back: nothing is picked.
                if (count == 1) count = 0;
                locate(p.con, col, row);
                return;
            }
            focus_col = TEXT_COLUMN;
            focus_row = LIST_TOP_ROW;
            s.item_selected = static_cast<std::int16_t>(s.pages.dict_page * LIST_ROWS);
            if (refuse_unconverted_item(p.con, p.dictionary_panel, s.item_selected)) {
                turn_back_after_refusal(p, count);
                return;
            }
        } else {
            ++s.item_selected;
        }
        // 1.4 the new item highlighted, 1.5 and picked
        locate(p.con, focus_col, focus_row);
        draw_item_row(p.con, p.dictionary_panel, s.item_selected, true);
        copy_item_to_text_line(p.text_lines, s, s.item_selected, count);
        ++count;
        return;
    }
    if (row == INPUT_ROW && p.text.compose_length > 0) {
        // 2. the search through all dictionaries (mode SEARCH_ALL or SEARCH_COUNTED)
        search_dictionaries(p, mode);
        return;
    }
    // 3. otherwise nothing
}

void on_ctrl_up(Program& p) {
    const int col = p.con.cursor.col;
    const int row = p.con.cursor.row;
    DictionaryPanelState& s = p.dictionary_panel;
    std::int16_t& count = p.map.text_line_count;

    if (p.map.panel_mode != PanelMode::dictionary || col < TEXT_COLUMN || row <= INPUT_ROW || count <= 0)
        return;  // 2. nothing
    if (row == LIST_TOP_ROW) {
        // 1.1 the pick began on an earlier page: that page shown again, the
        //     whole pick dropped, the focus on its last row. A first page has
        //     no earlier one: it is shown again with the focus on its first row.
        const bool earlier = s.pages.dict_page > 0;
        const int page = earlier ? s.pages.dict_page - 1 : 0;
        const int focus_row = earlier ? LIST_BOTTOM_ROW : LIST_TOP_ROW;
        show_dict_page_again(p.con, p.dictionary_panel, p.map.panel_mode, page, TEXT_COLUMN,
                             focus_row);
        s.item_selected =
            static_cast<std::int16_t>(s.pages.dict_page * LIST_ROWS + (focus_row - LIST_TOP_ROW));
        draw_item_row(p.con, p.dictionary_panel, s.item_selected, true);
        count = 0;
        return;
    }
    // 1.2 the last picked item given back: its row drawn normal, the focus
    //     one row up; one item left is no pick
    locate(p.con, col, row);
    draw_item_row(p.con, p.dictionary_panel, s.item_selected, false);
    --s.item_selected;
    locate(p.con, col, row - 1);
    --count;
    if (count == 1) count = 0;
}

}  // namespace kobiran
