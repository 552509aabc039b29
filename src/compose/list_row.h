#pragma once
// One row of a list panel (a history line or a dictionary item) and the 67
// screen columns that show it, from column 11 to column 77.
#include <array>
#include <cstddef>

namespace kobiran {

inline constexpr int ROW_BYTES = 256;
inline constexpr int ROW_SHOWN_COLUMNS = 67;

/// A row buffer: a NUL-terminated Shift-JIS string of at most 127 bytes.
using ListRow = std::array<char, ROW_BYTES>;

/// The bytes that show a row in its 67 columns, NUL-terminated. A NUL shows as
/// a blank (and the rest of the row is blank); a CR or LF shows as a blank and
/// ends the row; a two-byte character shows whole, or as a blank when its
/// second byte is missing or when it would start in the 67th column. So the
/// image is always 67 bytes wide and never splits a two-byte character.
std::array<char, ROW_SHOWN_COLUMNS + 1> list_row_image(const ListRow& row);

/// The byte index of the line end (CR or LF) that the image above shows as a
/// blank within the row's first 66 columns, or -1 when there is none.
int shown_line_end(const ListRow& row);

/// Ends the row's string at the line end that drawing it would show as a
/// blank (shown_line_end), as a row stands once it has been drawn: a line
/// shorter than 66 bytes loses its line feed, a longer one keeps it.
void cut_shown_line_end(ListRow& row);

/// cut_shown_line_end and list_row_image in one walk: the row as it stands
/// once drawn, and the bytes that show it.
std::array<char, ROW_SHOWN_COLUMNS + 1> draw_row_image(ListRow& row);

}  // namespace kobiran
