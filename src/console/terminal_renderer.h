#pragma once
// Draws the PC-98 screen model onto a real terminal: at each flush point the
// cells that changed since the last frame, in one buffer. Pure code: the
// caller writes the bytes.
#include <array>
#include <string>

#include "console/key_decoder.h"
#include "console/screen_model.h"

namespace kobiran {

/// The attributes a cell is shown with. A coloured bar whose text has the
/// bar's own colour (the index and section entries are written with
/// "ESC[0;47m", white on white) shows its text in black, as the PC-98
/// console shows text on a bar of colour; everything else as it stands.
CellAttributes shown_attributes(CellAttributes attributes);

/// Turns the screen model into terminal output, frame by frame.
///
/// Every cell is placed by its column: after any character that is not ASCII
/// the next cell is positioned explicitly, and a two-column character first
/// blanks its right-hand cell and is then written at its left-hand cell, so
/// a terminal that draws an East-Asian ambiguous-width character (◆ ○ ① ※ ±)
/// one column wide still shows the layout unchanged. Text is converted from
/// CP932 to UTF-8, or sent unchanged to a Shift-JIS terminal; a character
/// with no mapping shows as "?" per column. Colours, blink and reverse are
/// sent as SGR with explicit colours (white on black is the normal look), as
/// shown_attributes gives them;
/// the cursor is shown ("ESC[?25h") or hidden ("ESC[?25l") and put at the
/// model's cursor. Bells written to the model ring the terminal's bell (at
/// most MAX_BELLS_PER_FRAME per frame).
class TerminalRenderer {
  public:
    /// Terminal bells sent for one frame at most.
    static constexpr int MAX_BELLS_PER_FRAME = 8;
    /// During long work that waits for nothing, a frame is sent at most once
    /// per display refresh: once in 17 ms, just over a refresh of a 60 Hz
    /// display.
    static constexpr int FRAME_INTERVAL_MS = 17;

    /// A renderer for a terminal of the given encoding; its first frame is a
    /// full repaint.
    explicit TerminalRenderer(TerminalEncoding encoding);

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

  private:
    void draw_cell(const ScreenCell& cell, int column, int row, std::string& out);
    void move_to(int column, int row, std::string& out);
    void set_attributes(const CellAttributes& attributes, std::string& out);
    std::string glyph(const ScreenCell& cell) const;

    TerminalEncoding encoding_;
    std::array<std::array<ScreenCell, ScreenModel::COLUMNS>, ScreenModel::ROWS> shown_{};
    bool valid_ = false;
    bool cursor_visible_ = false;
    int bells_rung_ = 0;
    // The terminal's state while a frame is built (0 / false: not known).
    int terminal_column_ = 0;
    int terminal_row_ = 0;
    CellAttributes terminal_attributes_{};
    bool attributes_known_ = false;
};

}  // namespace kobiran
