/*
 * Copies the console's screen model and later replays cells of that copy as ordinary console
 * output. Attributes go back after the cells, since each cell leaves its own in force. The
 * terminal cursor stays behind the last cell written until the caller moves it.
 */
#include "console/screen_put_back.h"

#include <string_view>
#include <utility>

#include "console/screen_output.h"
#include "console/terminal/screen_model.h"
#include "dos/c_format.h"

namespace kobiran {
namespace {

/// The SGR sequence that makes `a` the attributes in force.
std::string sgr_of(const CellAttributes& a) {
    // The leading 0 clears blink and reverse left by the cell before; foreground 7 on background 0
    // with reverse gives "\x1b[0;37;40;7m".
    std::string s = c_format("\x1b[0;%d;%d", 30 + a.foreground, 40 + a.background);
    if (a.blink) s += ";5";
    if (a.reverse) s += ";7";
    return s + "m";
}

}  // namespace

std::optional<SavedScreen> SavedScreen::take(const Console& con) {
    const ScreenModel* screen = con.device.screen_model();
    if (screen == nullptr) return std::nullopt;
    // A full copy, so later drawing into the live model cannot change it.
    return SavedScreen(std::make_shared<const ScreenModel>(*screen));
}

std::string SavedScreen::text(int column, int row, int width) const {
    return screen_->text(column, row, width);
}

int SavedScreen::cursor_column() const { return screen_->cursor_column(); }
int SavedScreen::cursor_row() const { return screen_->cursor_row(); }
bool SavedScreen::cursor_visible() const { return screen_->cursor_visible(); }

void move_terminal_cursor(Console& con, int column, int row) {
    // Not locate, which would also overwrite con.cursor.
    put_text(con, c_format("\x1b[%d;%dH", row, column));
}

void SavedScreen::put_back_cells(Console& con, int row, int first, int last) const {
    const ScreenModel& saved = *screen_;
    // The loop skips a tail, so starting on one would leave that column covered: with a pair in 9
    // and 10, first 10 becomes 9.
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

void SavedScreen::put_back_attributes(Console& con) const {
    put_text(con, sgr_of(screen_->current_attributes()));
}

}  // namespace kobiran
