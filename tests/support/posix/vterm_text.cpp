#include "vterm_text.h"

#include <cstdint>

namespace kobiran {
namespace {

// libvterm marks the right half of a wide character with this code.
constexpr std::uint32_t WIDE_TAIL = 0xFFFFFFFFu;

void append_utf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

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
            append_utf8(out, cell.chars[i]);
        }
    }
    return out;
}

}  // namespace kobiran
