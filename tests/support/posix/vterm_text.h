#pragma once
// The text of a libvterm screen, read back as UTF-8 (for the terminals the
// tests play: a pseudo-terminal's, or one in memory).
#include <vterm.h>

#include <string>

namespace kobiran {

/// UTF-8 text of columns [column, column + width) of a row (1-based) of a
/// screen of `columns` x `rows`: a wide character counts two columns and
/// belongs to the range when its first column does; empty cells read as
/// spaces.
std::string vterm_text(VTermScreen* screen, int columns, int rows, int column, int row, int width);

}  // namespace kobiran
