#include "vterm_text.h"

#include <cstdint>

#include "dos/unicode.h"

namespace kobiran {
namespace {

// libvterm marks the right half of a wide character with this code.
constexpr std::uint32_t WIDE_TAIL = 0xFFFFFFFFu;

}  // namespace

std::string vterm_text(VTermScreen* screen, int columns, int rows, int column, int row, int width) {
    std::string out;
    for (int c = column; c < column + width; ++c) {
        if (c < 1 || c > columns || row < 1 || row > rows) continue;
        VTermScreenCell cell;
        if (vterm_screen_get_cell(screen, VTermPos{row - 1, c - 1}, &cell) == 0) continue;
        if (cell.chars[0] == WIDE_TAIL) continue;  // the right half of a wide character
        if (cell.chars[0] == 0) {
            out += ' ';
            continue;
        }
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
            append_utf8(cell.chars[i], out);
        }
    }
    return out;
}

}  // namespace kobiran
