/*
 * Compares the screen model with a copy of what was last drawn and appends the escape sequences
 * and text for the cells that differ. Each changed cell goes through a cursor move, a colour
 * change and its converted character, and the first two are left out when the terminal is already
 * in that state. That tracked state must match the bytes appended, so whatever makes it uncertain
 * marks it unknown. A full repaint forgets it all and draws every visible cell.
 */
#include "console/terminal_renderer.h"

#include <algorithm>

#include "dos/c_format.h"
#include "dos/cp932.h"

namespace kobiran {

CellAttributes shown_attributes(CellAttributes attributes) {
    // White on white (7 on 7) becomes black on white (0 on 7). Black on black is left alone, as
    // black text would change nothing there.
    if (attributes.background != 0 && attributes.foreground == attributes.background)
        attributes.foreground = 0;
    return attributes;
}

namespace {

// Printable ASCII is one column a byte on any terminal, so draw_cell can tell where the cursor
// ends up.
bool is_ascii_text(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
    });
}

bool is_half_width_katakana(unsigned char byte) {
    return byte >= 0xA1 && byte <= 0xDF;
}

}  // namespace

TerminalRenderer::TerminalRenderer(TerminalEncoding encoding) : encoding_(encoding) {}

void TerminalRenderer::render(const ScreenModel& model, int visible_rows, std::string& out) {
    // Keeps the row index within shown_ for a window taller than the model, and draws one row at
    // least.
    const int rows = std::clamp(visible_rows, 1, ScreenModel::ROWS);
    const bool full = !valid_;
    if (full) {
        // The resets below must agree with these bytes: cursor hidden, and column and attributes
        // unknown, so that the first cell sends both.
        out += "\x1b[?25l\x1b[0m\x1b[2J";
        terminal_column_ = 0;
        attributes_known_ = false;
        cursor_visible_ = false;
    }
    for (int row = 1; row <= rows; ++row) {
        auto& shown_row = shown_[row - 1];
        for (int column = 1; column <= ScreenModel::COLUMNS; ++column) {
            const ScreenCell& cell = model.cell(column, row);
            const bool lead = cell.length == 2 && column < ScreenModel::COLUMNS;
            // A right half is drawn together with its left half. One whose left half was
            // overwritten goes on and is drawn as a blank.
            if (cell.wide_tail && column > 1 && model.cell(column - 1, row).length == 2) continue;
            // A change in the right half alone also redraws the pair, because its own turn in the
            // loop is skipped.
            const bool changed = cell != shown_row[column - 1] ||
                                 (lead && model.cell(column + 1, row) != shown_row[column]);
            if (!full && !changed) continue;
            if (cursor_visible_) {  // no cursor flickering over the cells being drawn
                out += "\x1b[?25l";
                cursor_visible_ = false;
            }
            draw_cell(cell, column, row, out);
            shown_row[column - 1] = cell;
            // Without this the pair would look changed in every later frame.
            if (lead) shown_row[column] = model.cell(column + 1, row);
        }
    }
    const int bells = std::min(model.bell_count() - bells_rung_, MAX_BELLS_PER_FRAME);
    for (int i = 0; i < bells; ++i) out.push_back('\x07');
    // Takes the full count, so bells above the limit are dropped, not put off: of 20 new bells 8
    // ring and none follow later.
    bells_rung_ = model.bell_count();

    if (model.cursor_visible()) {
        // Moved before it is shown, so it never appears at the last drawn cell. A cursor below the
        // visible rows is held on the last one.
        move_to(model.cursor_column(), std::min(model.cursor_row(), rows), out);
        if (!cursor_visible_) out += "\x1b[?25h";
    } else if (cursor_visible_ || full) {
        out += "\x1b[?25l";
    }
    cursor_visible_ = model.cursor_visible();
    valid_ = true;
}

void TerminalRenderer::render_size_notice(int columns, int rows, std::string& out) {
    out += "\x1b[?25l\x1b[0m\x1b[2J\x1b[H";
    out += c_format("KOBIRAN needs a terminal of at least 80 x 24 (this one is %d x %d).", columns,
                    rows);
    out += "\r\nPlease enlarge the window.";
    out += "\r\nKeys are ignored until the window is at least 80 x 24.";
    out += "\r\nCtrl+C cancels.";
    // The notice has wiped the screen while shown_ still describes the old frame, so a difference
    // against it would leave gaps.
    invalidate();
}

void TerminalRenderer::draw_cell(const ScreenCell& cell, int column, int row, std::string& out) {
    const std::string text = glyph(cell);
    if (is_ascii_text(text)) {
        move_to(column, row, out);
        set_attributes(cell.attributes, out);
        out += text;
        terminal_column_ = column + static_cast<int>(text.size());
        // After the last column terminals differ on where the cursor stands; 0 matches no real
        // column and forces a move.
        if (terminal_column_ > ScreenModel::COLUMNS) terminal_column_ = 0;  // wrap pending
        return;
    }
    if (cell.length == 2 && column < ScreenModel::COLUMNS) {
        // Blank the right-hand cell first: a terminal that draws the
        // character one column wide then leaves it blank; one that draws it
        // two wide covers it again.
        move_to(column + 1, row, out);
        set_attributes(cell.attributes, out);
        out.push_back(' ');
        terminal_column_ = 0;
    }
    move_to(column, row, out);
    // Adds nothing for a pair, as its blank has just set the same attributes.
    set_attributes(cell.attributes, out);
    out += text;
    terminal_column_ = 0;  // the width the terminal gave it is not known
}

void TerminalRenderer::move_to(int column, int row, std::string& out) {
    if (terminal_column_ == column && terminal_row_ == row) return;
    out += c_format("\x1b[%d;%dH", row, column);
    terminal_column_ = column;
    terminal_row_ = row;
}

void TerminalRenderer::set_attributes(const CellAttributes& cell_attributes, std::string& out) {
    const CellAttributes a = shown_attributes(cell_attributes);
    // Compares the colours as shown, so white on white followed by black on white sends no new
    // sequence.
    if (attributes_known_ && a == terminal_attributes_) return;
    // The leading 0 clears blink and reverse of earlier cells, so each sequence stands alone:
    // black on green gives ESC[0;30;42m.
    out += c_format("\x1b[0;%d;%d", 30 + (a.foreground & 7), 40 + (a.background & 7));
    if (a.blink) out += ";5";
    if (a.reverse) out += ";7";
    out.push_back('m');
    terminal_attributes_ = a;
    attributes_known_ = true;
}

std::string TerminalRenderer::glyph(const ScreenCell& cell) const {
    if (cell.wide_tail) return " ";  // a right half without its left half
    const auto first = static_cast<unsigned char>(cell.bytes[0]);
    if (cell.length == 1) {
        if (first >= 0x20 && first < 0x7F) return std::string(1, static_cast<char>(first));
        if (!is_half_width_katakana(first)) return "?";  // control, lone first byte
        if (encoding_ == TerminalEncoding::cp932) return std::string(1, static_cast<char>(first));
        return cp932_to_utf8(std::string_view(cell.bytes.data(), 1), "?");
    }
    const std::string_view pair(cell.bytes.data(), 2);
    const std::string utf8 = cp932_to_utf8(pair, "?");
    if (encoding_ == TerminalEncoding::cp932 && utf8 != "??") return std::string(pair);
    return utf8;
}

}  // namespace kobiran
