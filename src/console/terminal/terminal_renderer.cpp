#include "console/terminal/terminal_renderer.h"

#include <algorithm>
#include <cstddef>

#include "dos/c_format.h"
#include "dos/cp932.h"
#include "dos/unicode.h"

namespace kobiran {

CellAttributes shown_attributes(CellAttributes attributes) {
    if (attributes.background != 0 && attributes.foreground == attributes.background)
        attributes.foreground = 0;
    return attributes;
}

bool certainly_two_columns(char32_t c) {
    // The katakana middle dot is Wide, yet fonts and terminals of the
    // Japanese PC tradition give it one column as they do its half-width
    // twin; it keeps the guard with the ambiguous ones.
    if (c == 0x30FB) return false;
    struct Range {
        char32_t first, last;
    };
    // East Asian Wide and Fullwidth blocks that have been so since Unicode 3
    // (the widths of every terminal's tables): Hangul Jamo, the CJK
    // punctuation, kana, the enclosed and compatibility CJK, the ideographs,
    // Yi, Hangul, the compatibility ideographs and forms, and the full-width
    // forms. (CP932 reaches only some of them; the others cost nothing.)
    static constexpr Range WIDE[] = {
        {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF},
        {0x4E00, 0x9FFF}, {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
        {0xFE30, 0xFE4F}, {0xFF01, 0xFF60}, {0xFFE0, 0xFFE6},
    };
    return std::any_of(std::begin(WIDE), std::end(WIDE),
                       [c](const Range& r) { return c >= r.first && c <= r.last; });
}

namespace {

constexpr std::string_view HIDE_CURSOR = "\x1b[?25l";
constexpr std::string_view SHOW_CURSOR = "\x1b[?25h";
constexpr std::string_view CSI = "\x1b[";

bool is_printable_ascii(unsigned char byte) {
    return byte >= 0x20 && byte < 0x7F;
}

bool is_half_width_katakana(unsigned char byte) {
    return byte >= 0xA1 && byte <= 0xDF;
}

// A control sequence of a few bytes, built without the heap: the renderer
// weighs several for every cell it moves to.
class Sequence {
  public:
    Sequence() = default;
    explicit Sequence(std::string_view bytes) {
        for (const char c : bytes) push(c);
    }
    void push(char c) {
        if (size_ < sizeof bytes_) bytes_[size_++] = c;
    }
    // The decimal digits of a positive number (a row, a column, a count),
    // with no locale and no format string.
    void number(int n) {
        char digits[12];
        int length = 0;
        do {
            digits[length++] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n > 0 && length < 12);
        while (length > 0) push(digits[--length]);
    }
    std::size_t size() const { return size_; }
    operator std::string_view() const { return {bytes_, size_}; }

  private:
    char bytes_[32];
    std::size_t size_ = 0;
};

// "CSI n X", the number left out where it is 1 (the default of every
// sequence used here).
Sequence csi(int n, char final_byte) {
    Sequence sequence(CSI);
    if (n != 1) sequence.number(n);
    sequence.push(final_byte);
    return sequence;
}

// Room kept in a line for the move that ends it off a blank ("ESC[80G").
constexpr int CLOSING_MOVE_UNITS = 5;

// The characters in `bytes` that a console keeping its text counts: every
// character but the bell, which it rings instead.
int counted_units(std::string_view bytes) {
    int n = 0;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x80 || byte > 0xBF) && byte != 0x07) ++n;
    }
    return n;
}

// The last character such a console keeps of `bytes` is a blank.
bool ends_on_a_blank(std::string_view bytes) {
    for (auto i = bytes.size(); i > 0; --i) {
        if (bytes[i - 1] == '\x07') continue;
        return bytes[i - 1] == ' ';
    }
    return false;
}

// Cursor position: "ESC[H" for the home cell, the column left out when it is 1.
Sequence cursor_position(int column, int row) {
    if (column == 1) return csi(row, 'H');
    Sequence sequence(CSI);
    if (row != 1) sequence.number(row);
    sequence.push(';');
    sequence.number(column);
    sequence.push('H');
    return sequence;
}

}  // namespace

TerminalRenderer::TerminalRenderer(TextEncoding encoding, WideGlyphs wide_glyphs, int line_limit)
    : encoding_(encoding), wide_glyphs_(wide_glyphs), line_limit_(std::max(line_limit, 0)) {}

void TerminalRenderer::render(const ScreenModel& model, int visible_rows, std::string& out) {
    const int rows = std::clamp(visible_rows, 1, ScreenModel::ROWS);
    const std::size_t frame_start = out.size();
    const int units_before = line_units_;
    std::string body;
    moved_ = false;
    const bool full = !valid_;
    if (line_limit_ > 0) {
        // A frame starts on a carriage return when what went since the last
        // is not known (a full repaint: other bytes may have been written)
        // or leaves no room for hiding the cursor. It may be hidden in front
        // of the frame: counted as if it were.
        if (full || line_units_ < 0 ||
            line_units_ + static_cast<int>(HIDE_CURSOR.size()) + CLOSING_MOVE_UNITS > line_limit_)
            carriage_return(out);
        if (cursor_visible_) line_units_ += static_cast<int>(HIDE_CURSOR.size());
    }
    if (full) {
        // The terminal's contents, cursor and attributes are not known:
        // the cursor is hidden and the screen cleared.
        cursor_visible_ = false;
        clear(body);
        if (line_limit_ > 0) line_units_ += counted_units(body);
    }
    bool drawn_after_move = false;
    for (int row = 1; row <= rows; ++row) {
        auto& shown_row = shown_[row - 1];
        const auto& model_row = model.row_cells(row);
        if (same_cells(model_row, shown_row)) continue;  // nothing in it changed
        for (int column = 1; column <= ScreenModel::COLUMNS; ++column) {
            const ScreenCell& cell = model_row[column - 1];
            const bool lead = cell.length == 2 && column < ScreenModel::COLUMNS;
            if (cell.wide_tail && column > 1 && model_row[column - 2].length == 2) continue;
            const bool changed = cell != shown_row[column - 1] ||
                                 (lead && model_row[column] != shown_row[column]);
            if (!changed) continue;
            if (const int blanks = erasable_blanks(model_row, column, row); blanks > 0) {
                within_line_limit(body, [&](std::string& piece) {
                    erase_blanks(cell.attributes, column, row, blanks, piece);
                });
                drawn_after_move = drawn_after_move || moved_;
                std::copy_n(model_row.begin() + (column - 1), blanks,
                            shown_row.begin() + (column - 1));
                column += blanks - 1;
                continue;
            }
            within_line_limit(body, [&](std::string& piece) { draw_cell(cell, column, row, piece); });
            drawn_after_move = drawn_after_move || moved_;
            shown_row[column - 1] = cell;
            if (lead) shown_row[column] = model_row[column];
        }
    }
    // The cursor stays on while a frame only writes on from where it stands
    // (a typed character); a frame drawn elsewhere is drawn with it off, so
    // that it never flickers over the cells being drawn.
    in_place_ = !full && !drawn_after_move;
    if (cursor_visible_ && (drawn_after_move || !model.cursor_visible())) {
        out += HIDE_CURSOR;
        cursor_visible_ = false;
    }
    out += body;

    const int bells = std::min(model.bell_count() - bells_rung_, MAX_BELLS_PER_FRAME);
    for (int i = 0; i < bells; ++i) out.push_back('\x07');
    bells_rung_ = model.bell_count();

    if (model.cursor_visible()) {
        const int row = std::min(model.cursor_row(), rows);
        within_line_limit(out, [&](std::string& piece) {
            move_to(model.cursor_column(), row, piece);
            // What is typed next takes the attributes of the cell at the
            // cursor: they are in force already.
            set_attributes(model.cell(model.cursor_column(), row).attributes, piece);
            if (!cursor_visible_) piece += SHOW_CURSOR;
        });
    }
    cursor_visible_ = model.cursor_visible();
    valid_ = true;
    if (line_limit_ > 0) {
        end_off_a_blank(out);
        // Counted again from what went: after the last carriage return, or
        // on from the last frame.
        const std::string_view frame = std::string_view(out).substr(frame_start);
        const std::size_t last_return = frame.rfind('\r');
        line_units_ = last_return != std::string_view::npos
                          ? counted_units(frame.substr(last_return + 1))
                          : std::max(units_before, 0) + counted_units(frame);
    }
}

template <class Draw>
void TerminalRenderer::within_line_limit(std::string& out, Draw draw) {
    if (line_limit_ <= 0) {
        draw(out);
        return;
    }
    // The piece is drawn on a carriage return of its own when it would take
    // the line beyond the limit.
    const TerminalState before = terminal_state();
    std::string piece;
    draw(piece);
    if (line_units_ + counted_units(piece) + CLOSING_MOVE_UNITS > line_limit_) {
        set_terminal_state(before);
        end_off_a_blank(out);
        carriage_return(out);
        piece.clear();
        draw(piece);
    }
    line_units_ += counted_units(piece);
    out += piece;
}

void TerminalRenderer::carriage_return(std::string& out) {
    out.push_back('\r');
    line_units_ = 0;
    terminal_column_ = terminal_row_ != 0 ? 1 : 0;
    moved_ = true;
}

void TerminalRenderer::end_off_a_blank(std::string& out) {
    // A move to the column where the cursor stands: the last character is
    // not a blank then.
    if (!ends_on_a_blank(out)) return;
    if (terminal_column_ == 0) terminal_column_ = ScreenModel::COLUMNS;
    const Sequence move = csi(terminal_column_, 'G');
    out += move;
    line_units_ += counted_units(move);
}

TerminalRenderer::TerminalState TerminalRenderer::terminal_state() const {
    return {terminal_column_, terminal_row_, terminal_attributes_, attributes_known_, moved_};
}

void TerminalRenderer::set_terminal_state(const TerminalState& state) {
    terminal_column_ = state.column;
    terminal_row_ = state.row;
    terminal_attributes_ = state.attributes;
    attributes_known_ = state.attributes_known;
    moved_ = state.moved;
}

void TerminalRenderer::render_size_notice(int columns, int rows, std::string& out) {
    const std::string lines[] = {
        c_format("KOBIRAN needs a terminal of at least 80 x 24 (this one is %d x %d).", columns,
                 rows),
        "Please enlarge the window.",
        "Keys are ignored until the window is at least 80 x 24.",
        "Ctrl+C cancels.",
    };
    // With a line limit each line goes on a carriage return of its own and
    // is placed by its row.
    const bool limited = line_limit_ > 0;
    if (limited) out.push_back('\r');
    out += "\x1b[?25l\x1b[0m\x1b[2J\x1b[H";
    if (limited) out.push_back('\r');
    int row = 1;
    for (const std::string& line : lines) {
        if (row > 1) {
            if (limited) {
                out.push_back('\r');
                out += cursor_position(1, row);
            } else {
                out += "\r\n";
            }
        }
        out += line;
        ++row;
    }
    invalidate();
}

std::string TerminalRenderer::wide_glyph_probe() const {
    ScreenCell a;
    a.bytes = {'\x82', '\xa0'};  // あ
    a.length = 2;
    std::string probe(cursor_position(1, PROBE_ROW));
    return probe + glyph(a).bytes + "\x1b[6n";
}

bool TerminalRenderer::take_cursor_report(int row, int column) {
    if (row != PROBE_ROW || (column != 2 && column != 3)) return false;
    const WideGlyphs learnt = column == 3 ? WideGlyphs::two_columns : WideGlyphs::not_known;
    if (learnt == wide_glyphs_) return false;
    wide_glyphs_ = learnt;
    invalidate();
    return true;
}

void TerminalRenderer::clear(std::string& out) {
    // Cleared in the normal look: the terminal fills the screen with the
    // background in force, so its cells are then blanks in normal
    // attributes, as the model's blank cells are.
    out += HIDE_CURSOR;
    attributes_known_ = false;
    set_attributes(CellAttributes{}, out);
    out += "\x1b[2J";
    for (auto& row : shown_) fill_cells(row, ScreenCell{});
    terminal_column_ = 0;
    terminal_row_ = 0;
}

void TerminalRenderer::draw_cell(const ScreenCell& cell, int column, int row, std::string& out) {
    const Glyph g = glyph(cell);
    if (g.guard && cell.length == 2 && column < ScreenModel::COLUMNS) {
        // Blank the right-hand cell first: a terminal that draws the
        // character one column wide then leaves it blank; one that draws it
        // two wide covers it again.
        move_to(column + 1, row, out);
        set_attributes(cell.attributes, out);
        out.push_back(' ');
        terminal_column_ = column + 2 > ScreenModel::COLUMNS ? 0 : column + 2;
    }
    move_to(column, row, out);
    set_attributes(cell.attributes, out);
    out += g.bytes;
    // After the last column the terminal waits to wrap: the column is not
    // known until the cursor is placed again.
    const int next = column + g.width;
    terminal_column_ = g.guard || next > ScreenModel::COLUMNS ? 0 : next;
}

int TerminalRenderer::erasable_blanks(const std::array<ScreenCell, ScreenModel::COLUMNS>& cells,
                                      int column, int row) const {
    // Blanks that the terminal erases in the colours in force: only without
    // blink and reverse, which an erase does not give its cells.
    const ScreenCell& first = cells[column - 1];
    const CellAttributes shown = shown_attributes(first.attributes);
    if (first.length != 1 || first.wide_tail || first.bytes[0] != ' ' || shown.blink ||
        shown.reverse)
        return 0;
    // The same blanks from here on that changed; an erase pays only for more
    // than three. (A plain blank in the same attributes is the same cell.)
    const auto& shown_row = shown_[row - 1];
    int changed = 1;
    while (column + changed <= ScreenModel::COLUMNS && cells[column + changed - 1] == first &&
           shown_row[column + changed - 1] != first)
        ++changed;
    if (changed <= 3) return 0;
    int same = changed;
    while (column + same <= ScreenModel::COLUMNS && cells[column + same - 1] == first) ++same;
    // Up to the last column: erased to the end of the line ("ESC[K"), the
    // cursor left where it stands, as after the last column. Elsewhere
    // erased ("ESC[nX") and passed ("ESC[nC"), where that is shorter than
    // the blanks themselves.
    if (column + same - 1 == ScreenModel::COLUMNS) return same;
    const std::size_t erase = csi(changed, 'X').size() + csi(changed, 'C').size();
    return static_cast<std::size_t>(changed) > erase ? changed : 0;
}

void TerminalRenderer::erase_blanks(const CellAttributes& attributes, int column, int row,
                                    int blanks, std::string& out) {
    move_to(column, row, out);
    set_attributes(attributes, out);
    if (column + blanks - 1 == ScreenModel::COLUMNS) {
        out += "\x1b[K";
    } else {
        out += csi(blanks, 'X');
    }
    // The cursor has not moved: the next cell drawn is moved to.
}

void TerminalRenderer::move_to(int column, int row, std::string& out) {
    if (terminal_column_ == column && terminal_row_ == row) return;
    Sequence best = cursor_position(column, row);
    auto consider = [&best](const Sequence& candidate) {
        if (candidate.size() < best.size()) best = candidate;
    };
    if (terminal_row_ == row) {
        // Column moves; CR and the absolute column need no known column.
        if (column == 1 && line_limit_ == 0) consider(Sequence("\r"));
        consider(csi(column, 'G'));
        if (terminal_column_ != 0 && column > terminal_column_)
            consider(csi(column - terminal_column_, 'C'));
        if (terminal_column_ != 0 && column < terminal_column_)
            consider(csi(terminal_column_ - column, 'D'));
    } else if (terminal_row_ != 0) {
        if (column == 1 && row == terminal_row_ + 1 && line_limit_ == 0)
            consider(Sequence("\r\n"));
        if (terminal_column_ == column) {
            consider(csi(row, 'd'));
            consider(row > terminal_row_ ? csi(row - terminal_row_, 'B')
                                         : csi(terminal_row_ - row, 'A'));
        }
    }
    if (!rewrite_is_shorter(column, row, best.size(), out)) {
        out += best;
        moved_ = true;
    }
    terminal_column_ = column;
    terminal_row_ = row;
}

bool TerminalRenderer::rewrite_is_shorter(int column, int row, std::size_t move_bytes,
                                          std::string& out) {
    // Writing the unchanged cells between the cursor and the target again
    // is a move too, when they are ASCII in the attributes in force.
    if (terminal_row_ != row || terminal_column_ == 0 || column <= terminal_column_ ||
        !attributes_known_)
        return false;
    const std::size_t gap = static_cast<std::size_t>(column - terminal_column_);
    if (gap >= move_bytes) return false;
    const auto& shown_row = shown_[row - 1];
    for (int c = terminal_column_; c < column; ++c) {
        const ScreenCell& cell = shown_row[c - 1];
        if (cell.length != 1 || cell.wide_tail ||
            !is_printable_ascii(static_cast<unsigned char>(cell.bytes[0])) ||
            shown_attributes(cell.attributes) != terminal_attributes_)
            return false;
    }
    for (int c = terminal_column_; c < column; ++c) out.push_back(shown_row[c - 1].bytes[0]);
    return true;
}

void TerminalRenderer::set_attributes(const CellAttributes& cell_attributes, std::string& out) {
    const CellAttributes a = shown_attributes(cell_attributes);
    if (attributes_known_ && a == terminal_attributes_) return;
    Sequence sequence(CSI);
    sequence.push('0');
    sequence.push(';');
    sequence.push('3');
    sequence.push(static_cast<char>('0' + (a.foreground & 7)));
    sequence.push(';');
    sequence.push('4');
    sequence.push(static_cast<char>('0' + (a.background & 7)));
    if (a.blink) {
        sequence.push(';');
        sequence.push('5');
    }
    if (a.reverse) {
        sequence.push(';');
        sequence.push('7');
    }
    sequence.push('m');
    if (attributes_known_) {
        // Only what differs, when that is shorter.
        const CellAttributes& t = terminal_attributes_;
        Sequence change;
        auto add = [&change](std::string_view parameter) {
            if (change.size() == 0) {
                change = Sequence(CSI);
            } else {
                change.push(';');
            }
            for (const char c : parameter) change.push(c);
        };
        const char foreground[] = {'3', static_cast<char>('0' + (a.foreground & 7))};
        const char background[] = {'4', static_cast<char>('0' + (a.background & 7))};
        if (a.foreground != t.foreground) add(std::string_view(foreground, 2));
        if (a.background != t.background) add(std::string_view(background, 2));
        if (a.blink != t.blink) add(a.blink ? "5" : "25");
        if (a.reverse != t.reverse) add(a.reverse ? "7" : "27");
        change.push('m');
        if (change.size() < sequence.size()) sequence = change;
    }
    out += sequence;
    terminal_attributes_ = a;
    attributes_known_ = true;
}

TerminalRenderer::Glyph TerminalRenderer::glyph(const ScreenCell& cell) const {
    if (cell.wide_tail) return {" ", 1, false};  // a right half without its left half
    const auto first = static_cast<unsigned char>(cell.bytes[0]);
    if (cell.length == 1) {
        if (is_printable_ascii(first)) return {std::string(1, static_cast<char>(first)), 1, false};
        if (!is_half_width_katakana(first)) return {"?", 1, false};  // control, lone first byte
        // Half-width katakana are one column on every terminal.
        if (encoding_ == TextEncoding::cp932)
            return {std::string(1, static_cast<char>(first)), 1, false};
        return {cp932_to_utf8(std::string_view(cell.bytes.data(), 1), "?"), 1, false};
    }
    const std::string_view pair(cell.bytes.data(), 2);
    std::string utf8 = cp932_to_utf8(pair, "?");
    if (utf8 == "??") return {utf8, 2, false};
    std::size_t length = 0;
    const long code_point = decode_utf8(utf8, &length);
    const bool wide = wide_glyphs_ == WideGlyphs::two_columns && code_point >= 0 &&
                      certainly_two_columns(static_cast<char32_t>(code_point));
    if (encoding_ == TextEncoding::cp932) utf8 = std::string(pair);
    return {std::move(utf8), wide ? 2 : 0, !wide};
}

}  // namespace kobiran
