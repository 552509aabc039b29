// The screen side of a TerminalSession: what libvterm shows, read back.
#include <algorithm>

#include "terminal_session.h"
#include "terminal_session_state.h"
#include "vterm_text.h"

namespace kobiran {
namespace {

// libvterm marks the right half of a wide character with this code.
constexpr std::uint32_t WIDE_TAIL = 0xFFFFFFFFu;

TerminalColor color_of(const VTermColor& c, bool foreground) {
    TerminalColor result;
    // The default test must come first: libvterm keeps "default" as a flag beside the colour's
    // type, so a default colour would also pass for an indexed or RGB one below.
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return result;
    if (VTERM_COLOR_IS_INDEXED(&c)) {
        result.index = c.indexed.idx;
    } else {
        result.index = TerminalColor::RGB;
        // Packs the channels as 0xRRGGBB: red 0x12, green 0x34 and blue 0x56 give 0x123456.
        result.rgb =
            (std::uint32_t{c.rgb.red} << 16) | (std::uint32_t{c.rgb.green} << 8) | c.rgb.blue;
    }
    return result;
}

}  // namespace

bool TerminalSessionState::cell(int column, int row, VTermScreenCell& out) const {
    // Rejects positions outside the screen before the change to libvterm's 0-based, row-first
    // order: column 80, row 25 becomes {24, 79}.
    if (column < 1 || column > columns || row < 1 || row > rows) return false;
    return vterm_screen_get_cell(screen, VTermPos{row - 1, column - 1}, &out) != 0;
}

int TerminalSession::columns() const {
    return state_->columns;
}
int TerminalSession::rows() const {
    return state_->rows;
}

std::string TerminalSession::text(int column, int row, int width) const {
    return vterm_text(state_->screen, state_->columns, state_->rows, column, row, width);
}

std::string TerminalSession::row_text(int row) const {
    std::string out = text(1, row, state_->columns);
    // In a row of nothing but spaces the search returns npos, and npos + 1 wraps to 0, so the
    // whole string is erased.
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

std::string TerminalSession::screen_text() const {
    std::string out;
    for (int row = 1; row <= state_->rows; ++row) out += row_text(row) + "\n";
    return out;
}

bool TerminalSession::contains(std::string_view utf8) const {
    for (int row = 1; row <= state_->rows; ++row) {
        // Rows are searched one at a time with trailing spaces gone, so text that wraps onto the
        // next row, or that ends in spaces matching only the row's blank end, is not found.
        if (row_text(row).find(utf8) != std::string::npos) return true;
    }
    return false;
}

TerminalAttributes TerminalSession::attributes(int column, int row) const {
    TerminalAttributes result;
    VTermScreenCell cell;
    // A position outside the screen yields default colours and no flags, which a caller cannot
    // tell from a plain cell.
    if (!state_->cell(column, row, cell)) return result;
    // The right half of a wide character shows in the character's own
    // attributes, as a terminal draws it; libvterm leaves in that cell the
    // attributes of whatever was written there before.
    if (cell.chars[0] == WIDE_TAIL && !state_->cell(column - 1, row, cell)) return result;
    result.foreground = color_of(cell.fg, true);
    result.background = color_of(cell.bg, false);
    result.bold = cell.attrs.bold != 0;
    result.blink = cell.attrs.blink != 0;
    result.reverse = cell.attrs.reverse != 0;
    result.underline = cell.attrs.underline != 0;
    return result;
}

int TerminalSession::cell_width(int column, int row) const {
    VTermScreenCell cell;
    if (!state_->cell(column, row, cell)) return 0;
    // The tail marker is tested before the width, so column 5 of a wide character starting at
    // column 4 gives 0, and column 4 gives 2.
    return cell.chars[0] == WIDE_TAIL ? 0 : cell.width;
}

int TerminalSession::cursor_column() const {
    VTermPos pos;
    vterm_state_get_cursorpos(state_->vstate, &pos);
    return pos.col + 1;
}

int TerminalSession::cursor_row() const {
    VTermPos pos;
    vterm_state_get_cursorpos(state_->vstate, &pos);
    return pos.row + 1;
}

bool TerminalSession::cursor_visible() const {
    return state_->cursor_visible;
}
bool TerminalSession::alternate_screen() const {
    return state_->alternate_screen;
}
MouseMode TerminalSession::mouse_mode() const {
    // The clamp keeps the cast within the enumerators NONE to MOVE.
    return static_cast<MouseMode>(std::clamp(state_->mouse_mode, 0, 3));
}
std::string TerminalSession::title() const {
    return state_->title;
}
int TerminalSession::bell_count() const {
    return state_->bells;
}

void TerminalSession::clear_screens() {
    const bool alternate = state_->alternate_screen;
    // "\x1b[2J" erases only the screen in use, hence the erase, switch, erase, switch back. With
    // the alternate screen in use the switches are 1049l then 1049h; otherwise the reverse.
    std::string bytes = "\x1b[2J";
    bytes += alternate ? "\x1b[?1049l" : "\x1b[?1049h";
    bytes += "\x1b[2J";
    bytes += alternate ? "\x1b[?1049h" : "\x1b[?1049l";
    // Goes straight into libvterm, so the program receives none of these bytes and the transcript
    // does not record them.
    vterm_input_write(state_->vt, bytes.data(), bytes.size());
}

}  // namespace kobiran
