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
/// What a control byte (below 0x20, or 0x7F) of a text being shown becomes:
/// one column, which the terminal shows as a placeholder mark.
inline constexpr char TEXT_PLACEHOLDER = '\x7f';
/// One byte of a text the user typed or the program read (the composed text,
/// a history line), shown and never obeyed: a control byte is written as
/// TEXT_PLACEHOLDER, so it takes one column and never rings the bell, moves
/// the cursor or starts an escape sequence.
void put_plain_char(Console& con, char c);
/// The bytes of such a text, each as put_plain_char writes it; the text ends
/// at its first NUL byte.
void put_plain_text(Console& con, std::string_view s);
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
