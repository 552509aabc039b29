#pragma once
// Small helpers the key handlers share for the history list: where a list
// index is shown, drawing a row there, and showing a page again.
#include <cstdint>
#include <string_view>

#include "program.h"

namespace kobiran {

/// Row buffer (0..19) of a list index; a negative index is brought into range
/// instead of reading before the table.
constexpr int list_row_of(int index) {
    return ((index % LIST_ROWS) + LIST_ROWS) % LIST_ROWS;
}

/// The history line of a list index as a string: its row up to the first NUL.
std::string_view history_line(const Program& p, int index);

/// Puts the cursor at (11, 4 + index mod 20) and draws that history row
/// normal or highlighted; the focus is left on the row.
void draw_history_row_at(Program& p, int index, bool highlighted);

/// Seeks the history stream back to the start of `page` (0..29; others do
/// nothing), shows that page and puts the focus back at (col, row).
void show_history_page_again(Program& p, int page, int col, int row);

}  // namespace kobiran
