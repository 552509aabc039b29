#pragma once
// Putting back part of the screen as a saved copy of the screen model had
// it: for a panel drawn over the screen for a while (the key guide, the
// filter) that leaves everything as it was when it goes.
#include <string>

#include "console/console.h"
#include "console/terminal/screen_model.h"

namespace kobiran {

/// The SGR sequence that makes `a` the attributes in force.
std::string sgr_of(const CellAttributes& a);

/// The terminal cursor to a cell without moving the focus.
void move_terminal_cursor(Console& con, int column, int row);

/// Writes the saved cells of `row` from column `first` to `last` back, each
/// with its attributes and placed by its column (a lone first byte of a pair
/// then never takes the next cell's byte as its partner). The span is
/// widened to whole two-byte characters at its edges. The focus does not
/// move; the attributes in force are those of the last cell written.
void put_back_cells(Console& con, const ScreenModel& saved, int row, int first, int last);

}  // namespace kobiran
