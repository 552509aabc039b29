#pragma once
// The moves the arrow keys and Home make in the dictionary panels, each the
// action of one or more of their rules: along the index column, along the
// section column, along the item rows, from page to page.
#include <cstdint>

#include "compose/dictionary_panels.h"
#include "console/console.h"
#include "screen/screen_map.h"

namespace kobiran {

/// The dictionary panels take the list area with the index column drawn and
/// `entry` (brought into 0..11) marked with the focus colour, the focus on it.
void enter_index_column(Console& con, DictionaryPanelState& s, ScreenMap& map, int entry);
/// The focus from `index_entry` to `entry` (brought into 0..11): the old
/// entry marked normal, the new one with the focus colour.
void move_index_focus(Console& con, Dictionary& d, int entry);
/// The focus from `section_index` to `section` (brought into the sections
/// found): the old entry marked normal, page 0 of the new section shown, the
/// new entry marked with the focus colour.
void move_section_focus(Console& con, DictionaryPanelState& s, PanelMode panel_mode,
                        int section);
/// The highlight from `item_selected` one row up (-1) or down (+1): the old
/// row drawn normal, or, after a multi-line pick, the page shown again to
/// clear its highlights (`text_line_count` of the map not 0); then the new
/// row highlighted with the focus on it.
void step_item_row(Console& con, DictionaryPanelState& s, const ScreenMap& map, int delta);
/// Page `page` of the current section shown with the focus back at (col,
/// row), and the item on that row highlighted. A page whose start is not
/// known is not shown and nothing else changes.
void turn_item_page(Console& con, DictionaryPanelState& s, PanelMode panel_mode, int page,
                    int col, int row);

}  // namespace kobiran
