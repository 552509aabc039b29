#pragma once
// Draws the PC-98 screen model onto a real terminal: at each flush point the
// cells that changed since the last frame, in one buffer. Pure code: the
// caller writes the bytes.
#include <array>
#include <string>

#include "console/terminal/key_decoder.h"
#include "console/terminal/screen_model.h"

namespace kobiran {

/// The attributes a cell is shown with. A coloured bar whose text has the
/// bar's own colour (the index and section entries are written with
/// "ESC[0;47m", white on white) shows its text in black, as the PC-98
/// console shows text on a bar of colour; everything else as it stands.
CellAttributes shown_attributes(CellAttributes attributes);

/// How the terminal draws a character that Unicode gives two columns (kana,
/// kanji, the full-width forms).
enum class WideGlyphs : std::uint8_t {
    two_columns,  ///< two columns, as every terminal for CJK text does
    not_known,    ///< not known: every such character is placed by the guard
};

/// True when a character (its Unicode code point) is two columns wide on
/// every terminal that draws wide characters at all: the East Asian Wide and
/// Fullwidth characters, less those whose width terminals disagree on.
/// Everything else that is not ASCII or a half-width katakana (the
/// ambiguous-width ◆ ▲ ・ ° ← ※ ○ ① φ ±, Greek, Cyrillic, the box drawing)
/// may be drawn one column wide or two.
bool certainly_two_columns(char32_t code_point);

/// Turns the screen model into terminal output, frame by frame.
///
/// Only the cells that changed are drawn, each at its column: the cursor is
/// moved by the shortest sequence that puts it there (or by writing again
/// the unchanged cells in between, when that is shorter), and an attribute
/// change sends only what differs. A run of blanks without blink and reverse
/// is erased where that is shorter than the blanks: up to the last column by
/// an erase to the end of the line, elsewhere by an erase of so many
/// characters and a move past them. ASCII and half-width katakana take one
/// column, a character certainly_two_columns takes two; any other two-column
/// character is drawn with the guard: its right-hand cell blanked first,
/// then the glyph written at its left-hand cell and the cursor placed
/// explicitly after it, so that a terminal that draws it one column wide
/// still shows the layout unchanged. A terminal that has shown that it draws
/// wide characters otherwise (take_cursor_report) gets the guard for every
/// two-column character.
///
/// Text is converted from CP932 to UTF-8, or sent unchanged to a Shift-JIS
/// terminal; a character with no mapping shows as "?" per column. Colours,
/// blink and reverse are sent as SGR with explicit colours (white on black
/// is the normal look), as shown_attributes gives them; a full repaint
/// clears the screen in the normal look, so blank cells in it need no
/// drawing (the terminal fills what it clears with the background in force).
/// The cursor is shown ("ESC[?25h") or hidden ("ESC[?25l") and put at the
/// model's cursor; it is hidden while a frame is drawn away from it. Bells
/// written to the model ring the terminal's bell (at most
/// MAX_BELLS_PER_FRAME per frame).
class TerminalRenderer {
  public:
    /// Terminal bells sent for one frame at most.
    static constexpr int MAX_BELLS_PER_FRAME = 8;
    /// During long work that waits for nothing, a frame is sent at most once
    /// per display refresh: once in 17 ms, just over a refresh of a 60 Hz
    /// display.
    static constexpr int FRAME_INTERVAL_MS = 17;
    /// The row on which the wide-glyph probe draws its character.
    static constexpr int PROBE_ROW = 2;

    /// A renderer for a terminal of the given encoding; its first frame is a
    /// full repaint. With a `line_limit` (above 0) no line feed is sent and
    /// at most that many characters (a character, not a byte, of the text
    /// and of the sequences alike) go between two carriage returns: for a
    /// console that keeps everything it is sent as text of its own (Wine's
    /// console in a terminal) and starts a new line of it after as many
    /// characters as it has columns. Each carriage return is followed by a
    /// move to a column of its own, and the character before it, as the last
    /// of a frame, is never a blank (such a console sends a row's blanks at
    /// its end as an erase to the end of the line).
    explicit TerminalRenderer(TextEncoding encoding,
                              WideGlyphs wide_glyphs = WideGlyphs::two_columns, int line_limit = 0);

    /// Appends to `out` the bytes that bring the terminal from the last frame
    /// to `model`. Rows below `visible_rows` (a 24-row terminal) are not drawn.
    void render(const ScreenModel& model, int visible_rows, std::string& out);
    /// Makes the next render() a full repaint (after a resize, or when the
    /// terminal's contents are unknown).
    void invalidate() { valid_ = false; }

    /// Appends a notice that the terminal (columns x rows) is smaller than
    /// 80 x 24, that keys are ignored until it is large enough and that
    /// Ctrl+C cancels, and makes the next render() a full repaint.
    void render_size_notice(int columns, int rows, std::string& out);

    /// Bytes that ask the terminal how wide it draws a wide character: "あ"
    /// written at the start of PROBE_ROW, then a cursor position report
    /// requested. Sent before a full repaint (which clears it away); the
    /// answer goes to take_cursor_report.
    std::string wide_glyph_probe() const;
    /// A cursor position report from the terminal. The answer to the probe
    /// (PROBE_ROW, column 3 after a glyph drawn two columns wide, 2 after one
    /// drawn one column wide) sets what the renderer assumes of wide
    /// characters; any other report is not the probe's and changes nothing.
    /// Returns true when the assumption changed: the next render() is then
    /// a full repaint.
    bool take_cursor_report(int row, int column);
    WideGlyphs wide_glyphs() const { return wide_glyphs_; }

    /// True when the last render() only wrote on from where the cursor
    /// stood, with the cursor left on (a typed character): no one can see
    /// such a frame half drawn, so it needs no marks of synchronized output.
    bool frame_in_place() const { return in_place_; }

  private:
    // What the renderer knows of the terminal while a frame is built.
    struct TerminalState {
        int column, row;
        CellAttributes attributes;
        bool attributes_known, moved;
    };
    struct Glyph {
        std::string bytes;
        int width = 1;       // columns the terminal advances (0: not known)
        bool guard = false;  // drawn with the guard
    };
    void draw_cell(const ScreenCell& cell, int column, int row, std::string& out);
    int erasable_blanks(const std::array<ScreenCell, ScreenModel::COLUMNS>& cells, int column,
                        int row) const;
    void erase_blanks(const CellAttributes& attributes, int column, int row, int blanks,
                      std::string& out);
    template <class Draw>
    void within_line_limit(std::string& out, Draw draw);
    void carriage_return(std::string& out);
    void end_off_a_blank(std::string& out);
    TerminalState terminal_state() const;
    void set_terminal_state(const TerminalState& state);
    void move_to(int column, int row, std::string& out);
    bool rewrite_is_shorter(int column, int row, std::size_t move_bytes, std::string& out);
    void set_attributes(const CellAttributes& attributes, std::string& out);
    Glyph glyph(const ScreenCell& cell) const;
    void clear(std::string& out);

    TextEncoding encoding_;
    WideGlyphs wide_glyphs_;
    std::array<std::array<ScreenCell, ScreenModel::COLUMNS>, ScreenModel::ROWS> shown_{};
    bool valid_ = false;
    bool cursor_visible_ = false;
    int bells_rung_ = 0;
    // The terminal's state while a frame is built (0 / false: not known).
    int terminal_column_ = 0;
    int terminal_row_ = 0;
    CellAttributes terminal_attributes_{};
    bool attributes_known_ = false;
    // A cursor move was sent in the frame being built.
    bool moved_ = false;
    bool in_place_ = false;
    // Characters at most between two carriage returns (0: no limit), and
    // those sent since the last (-1: not known).
    int line_limit_ = 0;
    int line_units_ = -1;
};

}  // namespace kobiran
