// Right and Left: page the history list and the dictionary items, walk the
// settings row, move the caret, and move between the dictionary panels.
// Each handler is an ordered rule list: the first rule whose condition holds
// acts, then the closing steps run.
#include <algorithm>
#include <cstdint>
#include <string>

#include "compose/dictionary_panels.h"
#include "compose/history_list.h"
#include "console/looks.h"
#include "console/screen_output.h"
#include "keys/arrow_keys.h"
#include "navigation/dictionary_moves.h"
#include "navigation/line_editing.h"
#include "keys/program.h"
#include "settings/settings_row.h"
#include "settings/text_settings.h"

namespace kobiran {
namespace {

/// Blanks that wipe out the start-up notices.
constexpr int STARTUP_NOTICE_WIDTH = 26;

bool on_list_rows(int col, int row) {
    return row >= LIST_TOP_ROW && row <= LIST_BOTTOM_ROW && col >= 10 && col <= 67;
}

/// Shows history page `page` with row `row` highlighted.
void turn_history_page(Console& con, HistoryListState& h, PanelMode panel_mode, int page,
                       int col, int row) {
    h.history_page = static_cast<std::int16_t>(page);
    show_history_page_again(con, h, panel_mode, page, col, row);
    h.history_selected = static_cast<std::int16_t>(page * LIST_ROWS + (row - LIST_TOP_ROW));
    draw_history_row_at(con, h, h.history_selected, true);
}

/// From the index column into the dictionary of `index_entry`: opened, the
/// section of the focus row (or the last one) shown and under the focus. A
/// dictionary that could not be opened or has no sections leaves an empty
/// section column, which the focus does not enter: it stays on the index
/// entry.
void open_index_entry(Program& p, int row) {
    DictionaryPanelState& s = p.dictionary_panel;
    const Dictionary& d = s.dictionary;
    mark_index_entry(p.con, d.index_entry, MARK_CHOSEN);
    s.section_index = static_cast<std::int16_t>(row - LIST_TOP_ROW);
    open_dictionary(p.con, p.dictionary_panel, p.history.data_dir, p.text.compose_buffer.data(),
                    false);
    if (s.section_index >= d.section_count)
        s.section_index = static_cast<std::int16_t>(d.section_count - 1);
    load_section_pages(p.con, p.dictionary_panel, p.map.panel_mode,
                       0);  // brings the section into range
    if (d.section_count > 0)
        mark_section_entry(p.con, p.dictionary_panel.dictionary, s.section_index, MARK_FOCUS);
    else
        mark_index_entry(p.con, d.index_entry, MARK_FOCUS);
    show_dictionary_message(p.con, p.dictionary_panel);
}

/// Three Left presses on the index column: STARTUP_DICTIONARY switched and
/// its notice on row 24; the focus stays where it was.
void switch_startup_dictionary(Console& con, TextSettings& t, int col, int row) {
    locate(con, NOTICE_COLUMN, NOTICE_ROW);
    if ((t.kana_mode & STARTUP_DICTIONARY) == 0) {
        t.kana_mode = static_cast<std::int16_t>(t.kana_mode | STARTUP_DICTIONARY);
        put_text(con, std::string(look::NORMAL) + "Set StartUp: Dictionary on");
    } else {
        t.kana_mode = static_cast<std::int16_t>(t.kana_mode & ~STARTUP_DICTIONARY);
        put_text(con, look::NORMAL);
        put_text(con, std::string(STARTUP_NOTICE_WIDTH, ' '));
    }
    locate(con, col, row);
}

}  // namespace

void on_right(Program& p) {
    ScreenMap& m = p.map;
    m.text_line_count = 0;
    const int col = p.con.cursor.col;
    const int row = p.con.cursor.row;
    const bool keyboard = p.con.key_from_mouse == 0;
    const HistoryListState& h = p.history_list;
    DictionaryPanelState& s = p.dictionary_panel;
    const DictionaryPages& d = s.pages;

    if (on_list_rows(col, row) && h.history_page < h.history_last_page && m.panel_mode == PanelMode::history) {
        // 1. next history page, same row
        turn_history_page(p.con, p.history_list, m.panel_mode, h.history_page + 1, col, row);
    } else if (row == SETTINGS_ROW && col >= TEXT_COLUMN && keyboard) {
        // 2. next settings field; after the last one back to the input line
        m.settings_field = static_cast<std::int16_t>(m.settings_field + 1);
        if (m.settings_field < SETTINGS_FIELD_COUNT) {
            draw_settings_field(p.con, p.settings, m.settings_field);
        } else {
            m.settings_field = 0;
            leave_settings_row(p.con, p.settings, p.text);
        }
    } else if (p.text.caret_index >= 0 && col >= TEXT_COLUMN && row == INPUT_ROW && keyboard) {
        // 3. caret one character right
        caret_right(p.con, p.text);
        locate(p.con, p.con.cursor.col, INPUT_ROW);
    } else if (col > TEXT_COLUMN && row == INPUT_ROW && keyboard) {
        // 4. at the end of the text: the third press in a row unfolds a group
        m.right_repeat = static_cast<std::int16_t>(m.right_repeat + 1);
        if (m.right_repeat == 3) {
            m.right_repeat = 0;
            unfold_group(p.con, p.text, 0);
        }
    } else if (row > INPUT_ROW && col == INDEX_COLUMN) {
        // 5. open the dictionary of the index entry; the focus to its section column
        open_index_entry(p, row);
    } else if (col == SECTION_COLUMN) {
        // 6. from the section column into the item list, on the section's row
        //    (an empty column has no items to go into)
        if (s.dictionary.section_count > 0) {
            mark_section_entry(p.con, p.dictionary_panel.dictionary, s.section_index, MARK_CHOSEN);
            s.item_selected = s.section_index;
            draw_item_row_at(p.con, p.dictionary_panel, s.item_selected,
                             true);  // row 4 + section_index
        } else {
            beep(p.con);
        }
    } else if (row >= LIST_TOP_ROW && row <= LIST_BOTTOM_ROW && col >= TEXT_COLUMN && d.dict_page < d.dict_last_page &&
               m.panel_mode == PanelMode::dictionary) {
        // 7. next dictionary page, same row
        turn_item_page(p.con, p.dictionary_panel, p.map.panel_mode, d.dict_page + 1, col, row);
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
    DictionaryPanelState& s = p.dictionary_panel;
    const DictionaryPages& d = s.pages;

    if (on_list_rows(col, row) && h.history_page > 0 && m.panel_mode == PanelMode::history) {
        // 1. previous history page, same row
        turn_history_page(p.con, p.history_list, m.panel_mode, h.history_page - 1, col, row);
    } else if (row == SETTINGS_ROW && col >= TEXT_COLUMN && keyboard) {
        // 2. previous settings field; before the exit mark back to the input line
        m.settings_field = static_cast<std::int16_t>(m.settings_field - 1);
        if (m.settings_field >= 0)
            draw_settings_field(p.con, p.settings, m.settings_field);
        else
            leave_settings_row(p.con, p.settings, p.text);
    } else if (row == INPUT_ROW && col == TEXT_COLUMN) {
        // 3. to the dictionary index, entry 0
        close_dictionary(s.dictionary);
        hide_cursor(p.con);
        blank_banner_message(p.con);
        enter_index_column(p.con, p.dictionary_panel, p.map, 0);
    } else if (col > TEXT_COLUMN && row == INPUT_ROW && keyboard) {
        // 4. caret one character left
        caret_left(p.con, p.text);
        locate(p.con, p.con.cursor.col, INPUT_ROW);
    } else if (col == SECTION_COLUMN) {
        // 5. back to the index column, on the section's row; the dictionary closed
        blank_section_column(p.con, 0);
        close_dictionary(s.dictionary);
        move_index_focus(p.con, p.dictionary_panel.dictionary,
                         std::min(static_cast<int>(s.section_index), INDEX_ENTRY_COUNT - 1));
    } else if (on_list_rows(col, row) && d.dict_page > 0 && m.panel_mode == PanelMode::dictionary) {
        // 6. previous dictionary page, same row
        turn_item_page(p.con, p.dictionary_panel, p.map.panel_mode, d.dict_page - 1, col, row);
    } else if (m.panel_mode == PanelMode::dictionary && d.dict_page == 0 && col == TEXT_COLUMN && row > INPUT_ROW) {
        // 7. from the first item page to the section of the item's row (the
        //    last section at most); without sections to the index entry
        draw_item_row_at(p.con, p.dictionary_panel, s.item_selected, false);
        if (s.dictionary.section_count > 0) {
            mark_section_entry(p.con, p.dictionary_panel.dictionary, s.section_index, MARK_NORMAL);
            s.section_index = static_cast<std::int16_t>(
                std::min(static_cast<int>(s.item_selected), s.dictionary.section_count - 1));
            load_section_pages(p.con, p.dictionary_panel, p.map.panel_mode, 0);
            mark_section_entry(p.con, p.dictionary_panel.dictionary, s.section_index, MARK_FOCUS);
        } else {
            mark_index_entry(p.con, s.dictionary.index_entry, MARK_FOCUS);
        }
    } else if (col == TEXT_COLUMN && row > INPUT_ROW) {
        // 8. history page 0 (or the editor choice) to the index column, on
        //    the row's entry; from the mouse only on the third event in a row
        m.left_repeat = static_cast<std::int16_t>(m.left_repeat + 1);
        if (!(m.left_repeat < 3 && !keyboard)) {
            draw_history_row_at(p.con, p.history_list, h.history_selected, false);
            m.left_repeat = 0;
            enter_index_column(
                p.con, p.dictionary_panel, p.map,
                std::min(static_cast<int>(h.history_selected), INDEX_ENTRY_COUNT - 1));
        }
    } else if (col == INDEX_COLUMN && keyboard) {
        // 9. the third press in a row on the index column switches the start-up view
        m.left_repeat = static_cast<std::int16_t>(m.left_repeat + 1);
        if (m.left_repeat == 3) {
            m.left_repeat = 0;
            switch_startup_dictionary(p.con, p.settings, col, row);
        }
    }

    m.right_repeat = 0;
    m.down_repeat = 0;
    m.up_repeat = 0;
}

}  // namespace kobiran
