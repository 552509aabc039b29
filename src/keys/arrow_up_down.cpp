// Up and Down: step a setting, enter and leave the settings row, move through
// the history list and the dictionary panels, and the editor choice.
// Each handler is an ordered rule list: the first rule whose condition holds
// acts, then the closing steps run.
#include <cstdint>

#include "compose/dictionary_panels.h"
#include "compose/editor_choice.h"
#include "compose/history_list.h"
#include "compose/input_line.h"
#include "console/screen_output.h"
#include "keys/arrow_keys.h"
#include "navigation/dictionary_moves.h"
#include "navigation/line_editing.h"
#include "keys/program.h"
#include "settings/settings_row.h"
#include "settings/status_line.h"

namespace kobiran {
namespace {

/// Down presses on the last history row before the history file is edited.
constexpr int DOWN_REPEAT_LIMIT = 50;

}  // namespace

void leave_settings_row(Console& con, const TextSettings& settings, ComposedText& t) {
    draw_status_line(con, settings);
    draw_input_line(con, t);
    show_cursor(con);
}

void on_down(Program& p) {
    const int col = p.con.cursor.col;
    const int row = p.con.cursor.row;
    const bool keyboard = p.con.key_from_mouse == 0;
    ScreenMap& m = p.map;
    HistoryListState& h = p.history_list;
    DictionaryPanelState& d = p.dictionary_panel;

    if (row == SETTINGS_ROW && col > TEXT_COLUMN && keyboard) {
        // 1. a settings field: step it down
        step_setting(p.settings, m.settings_field, StepDirection::down);
        draw_settings_field(p.con, p.settings, m.settings_field);
    } else if (row == SETTINGS_ROW && col == TEXT_COLUMN) {
        // 2. the exit mark: back to the input line
        leave_settings_row(p.con, p.settings, p.text);
    } else if (row == INPUT_ROW && col >= TEXT_COLUMN && m.panel_mode == PanelMode::history) {
        // 3. from the input line into the history list, first row of the page
        hide_cursor(p.con);
        blank_banner_message(p.con);
        h.history_selected = static_cast<std::int16_t>(h.history_page * LIST_ROWS);
        draw_history_row_at(p.con, p.history_list, h.history_selected, true);  // row 4
    } else if (row >= LIST_TOP_ROW && row < LIST_BOTTOM_ROW && col == TEXT_COLUMN && m.panel_mode == PanelMode::history) {
        // 4. next history row
        draw_history_row_at(p.con, p.history_list, h.history_selected, false);
        h.history_selected = static_cast<std::int16_t>(h.history_selected + 1);
        draw_history_row_at(p.con, p.history_list, h.history_selected, true);  // one row down
    } else if (col == INDEX_COLUMN && row < LIST_TOP_ROW + INDEX_ENTRY_COUNT - 1) {
        // 5. next index entry
        move_index_focus(p.con, p.dictionary_panel.dictionary, d.dictionary.index_entry + 1);
    } else if (col == SECTION_COLUMN && row < 3 + d.dictionary.section_count) {
        // 6. next section entry, its first page in the list panel
        move_section_focus(p.con, p.dictionary_panel, p.map.panel_mode, d.section_index + 1);
    } else if (row == INPUT_ROW && col >= TEXT_COLUMN && m.panel_mode == PanelMode::dictionary) {
        // 7. from the input line into the item list, first row of the page
        hide_cursor(p.con);
        d.item_selected = static_cast<std::int16_t>((d.item_selected / LIST_ROWS) * LIST_ROWS);
        draw_item_row_at(p.con, p.dictionary_panel, d.item_selected, true);  // row 4
    } else if (row >= LIST_TOP_ROW && row < LIST_BOTTOM_ROW && col == TEXT_COLUMN && m.panel_mode == PanelMode::dictionary) {
        // 8. next item row
        step_item_row(p.con, p.dictionary_panel, p.map, +1);
    } else if (row == LIST_BOTTOM_ROW && col == TEXT_COLUMN && m.panel_mode == PanelMode::dictionary && m.text_line_count > 0) {
        // 9. last item row after a multi-line pick: the page again, the row highlighted
        step_item_row(p.con, p.dictionary_panel, p.map, 0);
    } else if (m.panel_mode == PanelMode::editor_choice) {
        // 10. next editor of the editor choice, after the last the first
        draw_focus_editor_name(p.con, false);
        const int next = row >= EDITOR_FIRST_ROW + EDITOR_COUNT - 1 ? EDITOR_FIRST_ROW : row + 1;
        locate(p.con, col, next);
        draw_focus_editor_name(p.con, true);
    } else if (m.panel_mode == PanelMode::history && row == LIST_BOTTOM_ROW && keyboard) {
        // 11. the last history row: the 51st press in a row edits the history file
        m.down_repeat = static_cast<std::int16_t>(m.down_repeat + 1);
        if (m.down_repeat > DOWN_REPEAT_LIMIT) {
            m.down_repeat = 0;
            beep(p.con);
            p.editor_request.mode = EDITOR_EDIT_HISTORY;
        }
    }

    m.right_repeat = 0;
    m.up_repeat = 0;
    m.left_repeat = 0;
    m.text_line_count = 0;
}

void on_up(Program& p) {
    const int col = p.con.cursor.col;
    const int row = p.con.cursor.row;
    const bool keyboard = p.con.key_from_mouse == 0;
    ScreenMap& m = p.map;
    HistoryListState& h = p.history_list;
    DictionaryPanelState& d = p.dictionary_panel;

    if (row == INPUT_ROW && col == TEXT_COLUMN) {
        // 1. caret before the first character: onto the settings row, at the
        //    exit mark; from the mouse only on the third event in a row
        m.up_repeat = static_cast<std::int16_t>(m.up_repeat + 1);
        if (!(m.up_repeat < 3 && !keyboard)) {
            m.up_repeat = 0;
            hide_cursor(p.con);
            m.settings_field = 0;
            draw_settings_field(p.con, p.settings, 0);
        }
    } else if (row == LIST_TOP_ROW && col == INDEX_COLUMN) {
        // 2. first index entry: back to the history view, its first page; the
        //    index and section columns stay as drawn and the dictionary open;
        //    from the mouse only on the third event in a row
        m.up_repeat = static_cast<std::int16_t>(m.up_repeat + 1);
        if (!(m.up_repeat < 3 && !keyboard)) {
            m.up_repeat = 0;
            mark_index_entry(p.con, d.dictionary.index_entry, MARK_NORMAL);
            m.panel_mode = PanelMode::history;
            d.pages.dict_last_page = DICT_PAGE_LIMIT - 1;
            h.history_selected = 0;
            h.history_page = 0;
            h.history_last_page = HISTORY_PAGE_LIMIT - 1;
            seek_history_page(h, 0);
            show_history_page(p.con, p.history_list, p.map.panel_mode, 0);
            draw_input_line(p.con, p.text);
            show_cursor(p.con);
        }
    } else if (row == SETTINGS_ROW && keyboard) {
        // 3. a settings field: step it up
        step_setting(p.settings, m.settings_field, StepDirection::up);
        draw_settings_field(p.con, p.settings, m.settings_field);
    } else if (row == LIST_TOP_ROW && col == TEXT_COLUMN && m.panel_mode == PanelMode::history) {
        // 4. first history row: back to the input line
        draw_history_row_at(p.con, p.history_list, h.history_selected, false);
        h.history_selected = static_cast<std::int16_t>(h.history_selected - 1);
        show_cursor(p.con);
        draw_input_line(p.con, p.text);
    } else if (row > LIST_TOP_ROW && row <= NOTICE_ROW && col == TEXT_COLUMN && m.panel_mode == PanelMode::history) {
        // 5. previous history row
        draw_history_row_at(p.con, p.history_list, h.history_selected, false);
        h.history_selected = static_cast<std::int16_t>(h.history_selected - 1);
        draw_history_row_at(p.con, p.history_list, h.history_selected, true);  // one row up
    } else if (col == INDEX_COLUMN && row > LIST_TOP_ROW) {
        // 6. previous index entry
        move_index_focus(p.con, p.dictionary_panel.dictionary, d.dictionary.index_entry - 1);
    } else if (col == SECTION_COLUMN && row > LIST_TOP_ROW) {
        // 7. previous section entry, its first page in the list panel
        move_section_focus(p.con, p.dictionary_panel, p.map.panel_mode, d.section_index - 1);
    } else if (row == LIST_TOP_ROW && col == TEXT_COLUMN && m.panel_mode == PanelMode::dictionary) {
        // 8. first item row: back to the input line
        draw_item_row_at(p.con, p.dictionary_panel, d.item_selected, false);
        show_cursor(p.con);
        draw_input_line(p.con, p.text);
    } else if (row > LIST_TOP_ROW && row <= NOTICE_ROW && col == TEXT_COLUMN && m.panel_mode == PanelMode::dictionary) {
        // 9. previous item row
        step_item_row(p.con, p.dictionary_panel, p.map, -1);
    } else if (row == INPUT_ROW && col > TEXT_COLUMN && keyboard) {
        // 10. caret further right: the third press in a row unfolds a group
        m.up_repeat = static_cast<std::int16_t>(m.up_repeat + 1);
        if (m.up_repeat == 3) {
            m.up_repeat = 0;
            unfold_group(p.con, p.text, 1);
        }
    }

    m.right_repeat = 0;
    m.down_repeat = 0;
    m.left_repeat = 0;
    m.text_line_count = 0;
}

}  // namespace kobiran
