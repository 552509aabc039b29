// Enter and Space: taking a history line or a dictionary item into the
// composed text, applying an item macro, confirming or withdrawing the
// settings on the settings row, and ending the run. Each handler is an
// ordered rule list: the first rule whose condition holds acts.
#include "keys/word_pick.h"

#include "compose/dictionary_panels.h"
#include "compose/editor_choice.h"
#include "compose/history_list.h"
#include "compose/input_line.h"
#include "compose/item_macros.h"
#include "compose/unconverted_item.h"
#include "console/screen_output.h"
#include "keys/program.h"
#include "compose/half_width.h"
#include "settings/status_line.h"

namespace kobiran {
namespace {

/// The highlighted history line goes in at the caret, then the whole text is
/// brought to the width modes; the caret stays behind the inserted line.
void take_history_line(ComposedText& text, const HistoryListState& list,
                       const TextSettings& settings) {
    insert_text_at_caret(text, history_line(list, list.history_selected));
    convert_to_half_width(text, settings);
}

/// The highlighted dictionary item goes in at the caret, then the whole text
/// is brought to the width modes.
void take_dictionary_item(ComposedText& text, const DictionaryPanelState& panel,
                          const TextSettings& settings) {
    insert_text_at_caret(text, dictionary_item(panel, panel.item_selected));
    convert_to_half_width(text, settings);
}

}  // namespace

int on_enter(Program& p) {
    const int col = p.con.cursor.col;
    const int row = p.con.cursor.row;
    const PanelMode panel = p.map.panel_mode;

    if (row == INPUT_ROW && col >= TEXT_COLUMN) {
        // 1. the input line: the run is over
        return 1;
    }
    if (row > INPUT_ROW && col == TEXT_COLUMN && panel == PanelMode::history) {
        // 2. a history row: take the line and end the run
        take_history_line(p.text, p.history_list, p.settings);
        return 1;
    }
    if (row > INPUT_ROW && col == TEXT_COLUMN && panel == PanelMode::dictionary) {
        // 3. a dictionary item
        const std::string_view item =
            dictionary_item(p.dictionary_panel, p.dictionary_panel.item_selected);
        if (is_edit_item(item)) {
            // 3.1 an Edit item: the editor choice, with the registered
            //     editor highlighted under the focus
            show_editor_choice(p.con, p.map);
            locate(p.con, col, EDITOR_FIRST_ROW + editor_in_range(p.remembered.registered_editor));
            draw_focus_editor_name(p.con, true);
            return 0;
        }
        if (apply_item_macro(item, p.item_macro_values())) {
            // An item macro is a command, never text for the drawing: Enter
            // applies it as Space does, and the run goes on.
            return 0;
        }
        // 3.2 any other item: take it and end the run; one that holds a
        //     character with no Shift-JIS form is refused and the run goes on
        if (refuse_unconverted_item(p.con, p.dictionary_panel, p.dictionary_panel.item_selected)) return 0;
        close_dictionary(p.dictionary_panel.dictionary);
        take_dictionary_item(p.text, p.dictionary_panel, p.settings);
        return 1;
    }
    if (row > INPUT_ROW && panel == PanelMode::editor_choice) {
        // 4. choose the editor of the row and edit the dictionary with it
        choose_focus_editor(p.con, p.map, p.remembered.registered_editor);
        p.editor_request.mode = EDITOR_EDIT_ITEM;
        return 0;
    }
    if (row == SETTINGS_ROW) {
        // 5. the settings row: confirm the settings and go back to the input line
        p.remembered.settings_confirmed = 1;
        draw_status_line(p.con, p.settings);
        show_cursor(p.con);
        draw_input_line(p.con, p.text);
        return 0;
    }
    return 0;  // 6.
}

int on_space(Program& p) {
    // 1. any multi-line pick is dropped
    p.map.text_line_count = 0;
    const int col = p.con.cursor.col;
    const int row = p.con.cursor.row;
    const PanelMode panel = p.map.panel_mode;

    if (row >= LIST_TOP_ROW && row <= NOTICE_ROW && col == TEXT_COLUMN && panel == PanelMode::history) {
        // 2. a history row: take the line and go back to the input line
        locate(p.con, col, row);
        draw_history_row(p.con, p.history_list, p.history_list.history_selected, false);
        take_history_line(p.text, p.history_list, p.settings);
        show_cursor(p.con);
        draw_input_line(p.con, p.text);
        return 0;
    }
    if (row >= LIST_TOP_ROW && row <= NOTICE_ROW && col == TEXT_COLUMN && panel == PanelMode::dictionary) {
        // 3. a dictionary item
        const std::string_view item =
            dictionary_item(p.dictionary_panel, p.dictionary_panel.item_selected);
        if (is_edit_item(item)) {
            // 3.1 an Edit item: edit the open dictionary at the highlighted
            //     item with the registered editor
            p.editor_request.mode = EDITOR_EDIT_ITEM;
            return 0;
        }
        if (apply_item_macro(item, p.item_macro_values())) {
            // 3.2 an item macro: applied at once; nothing is redrawn, the
            //     item stays highlighted and the focus on it
            return 0;
        }
        // 3.3 any other item: take it and go back to the input line; the
        //     dictionary stays open and the panels on the screen; an item
        //     that holds a character with no Shift-JIS form is refused
        if (refuse_unconverted_item(p.con, p.dictionary_panel, p.dictionary_panel.item_selected)) return 0;
        locate(p.con, col, row);
        draw_item_row(p.con, p.dictionary_panel, p.dictionary_panel.item_selected, false);
        take_dictionary_item(p.text, p.dictionary_panel, p.settings);
        show_cursor(p.con);
        draw_input_line(p.con, p.text);
        return 0;
    }
    if (row == SETTINGS_ROW) {
        // 4. the settings row: withdraw the confirmation and go back to the input line
        draw_status_line(p.con, p.settings);
        show_cursor(p.con);
        draw_input_line(p.con, p.text);
        p.remembered.settings_confirmed = 0;
        return 0;
    }
    if (row == INPUT_ROW) {
        // 5. the input line: the blank is typed
        return 1;
    }
    return 0;  // 6.
}

}  // namespace kobiran
