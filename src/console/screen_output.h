#pragma once
// The primitives all drawing goes through: bytes to the console, cursor
// positioning (which alone moves the focus), cursor on and off, the beep, and
// the title banner on row 1.
#include <string_view>

#include "console/console.h"

namespace kobiran {

/// One byte to the console.
void put_char(Console& con, char c);
/// The bytes of a string, in order (escape sequences and Shift-JIS text).
void put_text(Console& con, std::string_view s);
/// Writes "\x1b[row;colH" and sets CursorPos to (column, row).
void locate(Console& con, int column, int row);
/// "\x1b[>5l": the terminal cursor shown.
void show_cursor(Console& con);
/// "\x1b[>5h": the terminal cursor hidden.
void hide_cursor(Console& con);
/// The BEL character, 0x07.
void beep(Console& con);
/// locate(11, 1), then the banner across columns 11 to 77 of row 1.
void draw_title_banner(Console& con);
/// Columns 48 to 69 of row 1 blanked in normal attributes.
void blank_banner_message(Console& con);

}  // namespace kobiran
