#pragma once
// F1: a one-page guide to the keys, drawn over the list panel until the next
// key, after which the screen is exactly as it was.
#include <array>
#include <string_view>

#include "console/console.h"

namespace kobiran {

/// Rows of the key guide: the list panel's 20 rows.
inline constexpr int KEY_GUIDE_ROWS = 20;
/// Columns of the key guide: the list panel's 67 columns.
inline constexpr int KEY_GUIDE_COLUMNS = 67;

/// The guide's lines (ASCII), each at most KEY_GUIDE_COLUMNS long; the first
/// is its title.
extern const std::array<std::string_view, KEY_GUIDE_ROWS> KEY_GUIDE_LINES;

/// Shows the guide over the list panel (columns 11 to 77, rows 4 to 23) with
/// the cursor hidden, waits for any key or mouse action, which it uses up,
/// and then puts back every cell it covered, the cursor, its visibility and
/// the attributes in force. The focus never moves. Does nothing on a console
/// that keeps no screen to put back.
void show_key_guide(Console& con);

}  // namespace kobiran
