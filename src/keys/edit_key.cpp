// The letters e and E: typed on the input line, elsewhere the editor asked
// for the highlighted item or the dictionary of the index entry.
#include "compose/editor_choice.h"
#include "keys/editor_command.h"

namespace kobiran {

int on_edit_key(Program& p) {
    p.map.text_line_count = 0;
    const int col = p.con.cursor.col;
    const int row = p.con.cursor.row;
    if (col >= TEXT_COLUMN && row == INPUT_ROW) return 1;
    if (col >= TEXT_COLUMN && row >= LIST_TOP_ROW && p.map.panel_mode == PanelMode::dictionary) {
        // the open dictionary in the editor, at the line of the highlighted item
        p.editor_request.mode = EDITOR_EDIT_ITEM;
        return 0;
    }
    if (col == INDEX_COLUMN && row >= LIST_TOP_ROW && p.map.panel_mode == PanelMode::dictionary) {
        // the dictionary file of the index entry in the editor
        p.editor_request.mode = EDITOR_EDIT_DICTIONARY;
        return 0;
    }
    return 0;
}

}  // namespace kobiran
