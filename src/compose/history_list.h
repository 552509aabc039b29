#pragma once
// The history list in the list panel: pages of 20 lines of history.txt.
#include "program.h"

namespace kobiran {

/// Reads the next 20 lines of history_stream from where it stands and shows
/// them as page `page` (0..29; other values do nothing).
void show_history_page(Program& p, int page);
/// Prints row (index mod 20) of history_rows at the current position,
/// normal or highlighted.
void draw_history_row(Program& p, int index, bool highlighted);
/// The page indicator at column 72 of row 24.
void draw_page_indicator(Program& p, int page);

}  // namespace kobiran
