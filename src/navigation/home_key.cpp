// Home: keeps a bookmark in the dictionary panels and jumps to it, or clears
// the composed text. An ordered rule list; the repeat counters are left alone.
#include "compose/input_line.h"
#include "navigation/arrow_keys.h"

namespace kobiran {

void on_home(Program& p) {
    p.map.text_line_count = 0;
    const int col = p.con.cursor.col;
    const int row = p.con.cursor.row;
    RememberedValues& r = p.remembered;
    const DictionaryPanelState& d = p.dictionary_panel;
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
        // 3. empty text: open the dictionary view at the resume position:
        //    dictionary panels: not yet built
    } else if (col >= TEXT_COLUMN && row == INPUT_ROW && p.text.compose_length > 0) {
        // 4. clear the composed text
        clear_composed_text(p);
        draw_input_line(p);
    } else if (r.home_section == -1) {
        // 5. jump to the bookmarked index entry: dictionary panels: not yet built
    } else {
        // 6. jump to the bookmarked section: dictionary panels: not yet built
    }
}

}  // namespace kobiran
