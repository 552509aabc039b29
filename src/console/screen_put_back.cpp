/*
 * Redraws saved cells one at a time: cursor position, then attributes, then bytes, all sent
 * through put_text, so con.cursor keeps its value throughout.
 */
#include "console/screen_put_back.h"

#include <string_view>

#include "console/screen_output.h"
#include "dos/c_format.h"

namespace kobiran {

std::string sgr_of(const CellAttributes& a) {
    // The leading 0 drops any blink or reverse still in force; foreground 1 on background 0 with
    // blink gives \x1b[0;31;40;5m.
    std::string s = c_format("\x1b[0;%d;%d", 30 + a.foreground, 40 + a.background);
    if (a.blink) s += ";5";
    if (a.reverse) s += ";7";
    return s + "m";
}

void move_terminal_cursor(Console& con, int column, int row) {
    put_text(con, c_format("\x1b[%d;%dH", row, column));
}

void put_back_cells(Console& con, const ScreenModel& saved, int row, int first, int last) {
    // When column 12 holds the right half of a pair, a span starting there is drawn from 11.
    if (first > 1 && saved.cell(first, row).wide_tail) --first;
    if (last < ScreenModel::COLUMNS && saved.cell(last, row).length == 2) ++last;
    for (int column = first; column <= last; ++column) {
        const ScreenCell& cell = saved.cell(column, row);
        if (cell.wide_tail) continue;  // written with its first half
        move_terminal_cursor(con, column, row);
        put_text(con, sgr_of(cell.attributes));
        put_text(con, std::string_view(cell.bytes.data(), cell.length));
    }
}

}  // namespace kobiran
