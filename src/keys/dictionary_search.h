#pragma once
// The search through all twelve dictionaries for the items that contain the
// composed text, started with CTRL + Down or CTRL + ROLL DOWN on the input
// line. It walks the dictionaries in index order, section by section and page
// by page, and stops on each row that contains the text. The console decides
// which pages are drawn on the way: one whenever it has a frame due (every
// page on a console without frame pacing), and the page of every stop.
#include "keys/word_pick.h"

namespace kobiran {

/// `search_dictionaries(mode)`: mode SEARCH_ALL visits every row of every
/// section of every dictionary; SEARCH_COUNTED skips a dictionary none of
/// whose lines contains the text (as counted while indexing it) and leaves
/// one at the end of the page on which its count ran out; 図名, the last, is
/// always searched to its end. The panel state (`index_entry`,
/// `section_index`, `dict_page`, `item_selected`) is the search position.
///
/// A row that contains the composed text is a stop (with the beep). The
/// keyboard is polled once on every row that does not of a page drawn, and
/// once for a page passed over between frames (at its first row that does
/// not); a key read there is dropped, and ESC makes a stop at that row
/// without the beep. At a stop the row is
/// highlighted and is the focus, and the next key other than ESC decides:
/// Space or Enter empties the composed text and ends the search (the main
/// loop then takes the item); CTRL + Down goes on; CTRL + ROLL DOWN goes on
/// in SEARCH_COUNTED (never back); any other key ends the search there. That
/// key stays in `current_key` for the main loop. A search that runs to its
/// end leaves 図名 and its last section as the position, returns the focus
/// to the input line with the cursor shown and a beep, and leaves no key
/// (KEY_NONE) in `current_key`.
///
/// Expects a composed text that is not empty. A dictionary that cannot be
/// opened, or that has no sections, is passed over. Throws RunCancelled once
/// the run has been cancelled.
void search_dictionaries(Program& p, int mode);

}  // namespace kobiran
