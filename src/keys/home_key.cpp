// Home: keeps a bookmark in the dictionary panels and jumps to it, or clears
// the composed text. An ordered rule list; the repeat counters are left alone.
#include <algorithm>

#include "compose/dictionary_panels.h"
#include "compose/history_list.h"
#include "compose/input_line.h"
#include "console/screen_output.h"
#include "keys/arrow_keys.h"
#include "navigation/dictionary_moves.h"
#include "keys/program.h"

namespace kobiran {

void on_home(Program& p) {
    p.map.text_line_count = 0;
    const int col = p.con.cursor.col;
    const int row = p.con.cursor.row;
    RememberedValues& r = p.remembered;
    DictionaryPanelState& d = p.dictionary_panel;
    const std::int16_t index_entry = d.dictionary.index_entry;

    if (col == INDEX_COLUMN) {
        // 1. bookmark the index entry; nothing is drawn
        r.home_index = index_entry;
        r.home_section = -1;
    } else if (col == SECTION_COLUMN) {
        // 2. bookmark the index entry and its section; nothing is drawn
        r.home_index = index_entry;
        r.home_section = d.section_index;
    } else if (col == TEXT_COLUMN && row == INPUT_ROW && p.text.compose_length == 0) {
        // 3. empty text: the dictionary view at the resume position
        close_dictionary(d.dictionary);
        hide_cursor(p.con);
        open_dictionary_view(p.con, p.dictionary_panel, p.map, p.history.data_dir, r.resume_index,
                             r.resume_section, 0);
    } else if (col >= TEXT_COLUMN && row == INPUT_ROW && p.text.compose_length > 0) {
        // 4. clear the composed text
        clear_composed_text(p.text);
        draw_input_line(p.con, p.text);
    } else if (r.home_section == -1) {
        // 5. the bookmarked index entry under the focus
        close_dictionary(d.dictionary);
        hide_cursor(p.con);
        if (p.map.panel_mode == PanelMode::history)
            draw_history_row_at(p.con, p.history_list, p.history_list.history_selected, false);
        else
            draw_item_row_at(p.con, p.dictionary_panel, d.item_selected, false);
        enter_index_column(p.con, p.dictionary_panel, p.map,
                           std::max(static_cast<int>(r.home_index), 0));
    } else {
        // 6. the bookmarked section: the dictionary view there
        close_dictionary(d.dictionary);
        hide_cursor(p.con);
        d.dictionary.index_entry =
            static_cast<std::int16_t>(std::max(static_cast<int>(r.home_index), 0));
        d.section_index = static_cast<std::int16_t>(std::max(static_cast<int>(r.home_section), 0));
        open_dictionary_view(p.con, p.dictionary_panel, p.map, p.history.data_dir,
                             d.dictionary.index_entry, d.section_index, 0);
    }
}

}  // namespace kobiran
