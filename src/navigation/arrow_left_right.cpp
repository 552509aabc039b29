// Right and Left: page the history list, walk the settings row, move the
// caret, and (later) move between the dictionary panels.
// Each handler is an ordered rule list: the first rule whose condition holds
// acts, then the closing steps run.
#include <cstdint>

#include "compose/history_list.h"
#include "console/screen_output.h"
#include "navigation/arrow_keys.h"
#include "navigation/line_editing.h"
#include "settings/settings_row.h"

namespace kobiran {
namespace {

bool on_list_rows(int col, int row) {
    return row >= LIST_TOP_ROW && row <= LIST_BOTTOM_ROW && col >= 10 && col <= 67;
}

/// Shows history page `page` with row `row` highlighted.
void turn_history_page(Program& p, int page, int col, int row) {
    HistoryListState& h = p.history_list;
    h.history_page = static_cast<std::int16_t>(page);
    show_history_page_again(p, page, col, row);
    h.history_selected = static_cast<std::int16_t>(page * LIST_ROWS + (row - LIST_TOP_ROW));
    draw_history_row_at(p, h.history_selected, true);
}

}  // namespace

void on_right(Program& p) {
    ScreenMap& m = p.map;
    m.text_line_count = 0;
    const int col = p.con.cursor.col;
    const int row = p.con.cursor.row;
    const bool keyboard = p.con.key_from_mouse == 0;
    const HistoryListState& h = p.history_list;
    const DictionaryPages& d = p.dictionary_panel.pages;

    if (on_list_rows(col, row) && h.history_page < h.history_last_page && m.panel_mode == PANEL_HISTORY) {
        // 1. next history page, same row
        turn_history_page(p, h.history_page + 1, col, row);
    } else if (row == SETTINGS_ROW && col >= TEXT_COLUMN && keyboard) {
        // 2. next settings field; after the last one back to the input line
        m.settings_field = static_cast<std::int16_t>(m.settings_field + 1);
        if (m.settings_field < SETTINGS_FIELD_COUNT) {
            draw_settings_field(p, m.settings_field);
        } else {
            m.settings_field = 0;
            leave_settings_row(p);
        }
    } else if (p.text.caret_index >= 0 && col >= TEXT_COLUMN && row == INPUT_ROW && keyboard) {
        // 3. caret one character right
        caret_right(p);
        locate(p.con, p.con.cursor.col, INPUT_ROW);
    } else if (col > TEXT_COLUMN && row == INPUT_ROW && keyboard) {
        // 4. at the end of the text: the third press in a row unfolds a group
        m.right_repeat = static_cast<std::int16_t>(m.right_repeat + 1);
        if (m.right_repeat == 3) {
            m.right_repeat = 0;
            unfold_group(p, 0);
        }
    } else if (row > INPUT_ROW && col == INDEX_COLUMN) {
        // 5. open the dictionary of the index entry: dictionary panels: not yet built
    } else if (col == SECTION_COLUMN) {
        // 6. from the section column into the item list: dictionary panels: not yet built
    } else if (row >= LIST_TOP_ROW && row <= LIST_BOTTOM_ROW && col >= TEXT_COLUMN && d.dict_page < d.dict_last_page &&
               m.panel_mode == PANEL_DICTIONARY) {
        // 7. next dictionary page: dictionary panels: not yet built
    } else if (row != INPUT_ROW) {
        // 8. nothing to the right
        beep(p.con);
    }

    m.down_repeat = 0;
    m.up_repeat = 0;
    m.left_repeat = 0;
}

void on_left(Program& p) {
    ScreenMap& m = p.map;
    m.text_line_count = 0;
    const int col = p.con.cursor.col;
    const int row = p.con.cursor.row;
    const bool keyboard = p.con.key_from_mouse == 0;
    const HistoryListState& h = p.history_list;
    const DictionaryPages& d = p.dictionary_panel.pages;

    if (on_list_rows(col, row) && h.history_page > 0 && m.panel_mode == PANEL_HISTORY) {
        // 1. previous history page, same row
        turn_history_page(p, h.history_page - 1, col, row);
    } else if (row == SETTINGS_ROW && col >= TEXT_COLUMN && keyboard) {
        // 2. previous settings field; before the exit mark back to the input line
        m.settings_field = static_cast<std::int16_t>(m.settings_field - 1);
        if (m.settings_field >= 0)
            draw_settings_field(p, m.settings_field);
        else
            leave_settings_row(p);
    } else if (row == INPUT_ROW && col == TEXT_COLUMN) {
        // 3. to the dictionary index: dictionary panels: not yet built
    } else if (col > TEXT_COLUMN && row == INPUT_ROW && keyboard) {
        // 4. caret one character left
        caret_left(p);
        locate(p.con, p.con.cursor.col, INPUT_ROW);
    } else if (col == SECTION_COLUMN) {
        // 5. back to the index column: dictionary panels: not yet built
    } else if (on_list_rows(col, row) && d.dict_page > 0 && m.panel_mode == PANEL_DICTIONARY) {
        // 6. previous dictionary page: dictionary panels: not yet built
    } else if (m.panel_mode == PANEL_DICTIONARY && d.dict_page == 0 && col == TEXT_COLUMN && row > INPUT_ROW) {
        // 7. from the first item page to the section column: dictionary panels: not yet built
    } else if (col == TEXT_COLUMN && row > INPUT_ROW) {
        // 8. history page 0 (or the editor choice) to the index column:
        //    dictionary panels: not yet built
    } else if (col == INDEX_COLUMN && keyboard) {
        // 9. third press on the index column switches the start-up view:
        //    dictionary panels: not yet built
    }

    m.right_repeat = 0;
    m.down_repeat = 0;
    m.up_repeat = 0;
}

}  // namespace kobiran
