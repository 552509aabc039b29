#pragma once
// The PC-98 text screen as the program's output leaves it: 80 x 25 cells,
// each holding one Shift-JIS character (a two-byte character covers two
// cells) with its attributes, a cursor and whether the cursor is shown. It
// interprets exactly what the program writes; the terminal renderer draws
// from it and the tests read the screen back from it.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <string>
#include <string_view>

namespace kobiran {

/// Attributes of a cell; colours are ANSI numbers 0..7 (black, red, green,
/// yellow, blue, magenta, cyan, white).
struct CellAttributes {
    std::uint8_t foreground = 7;
    std::uint8_t background = 0;
    bool blink = false;
    bool reverse = false;
    bool operator==(const CellAttributes&) const = default;
};

/// One cell of the text screen.
struct ScreenCell {
    /// Shift-JIS bytes of the character that starts in this cell: one byte,
    /// two bytes for a two-byte character, none for the right half of a
    /// two-byte character.
    std::array<char, 2> bytes{' ', 0};
    std::uint8_t length = 1;
    bool wide_tail = false;  // right half of a two-byte character
    CellAttributes attributes;
    /// Compared as the one word its eight bytes make (the renderer compares
    /// every cell of the screen at every frame).
    bool operator==(const ScreenCell& other) const {
        return std::bit_cast<std::uint64_t>(*this) == std::bit_cast<std::uint64_t>(other);
    }
};
static_assert(sizeof(ScreenCell) == sizeof(std::uint64_t) &&
              std::has_unique_object_representations_v<ScreenCell>);

/// What a cell outside the screen reads as.
inline constexpr ScreenCell OUTSIDE_CELL{};

/// Sets every cell of a row to `value`.
template <std::size_t N>
void fill_cells(std::array<ScreenCell, N>& cells, const ScreenCell& value) {
    const auto word = std::bit_cast<std::uint64_t>(value);
    for (ScreenCell& cell : cells) std::memcpy(static_cast<void*>(&cell), &word, sizeof cell);
}

/// True when two rows of cells are the same, cell for cell.
template <std::size_t N>
bool same_cells(const std::array<ScreenCell, N>& a, const std::array<ScreenCell, N>& b) {
    return std::memcmp(a.data(), b.data(), sizeof a) == 0;
}

/// The screen as the program's output leaves it (see the top of this file).
class ScreenModel {
public:
    static constexpr int COLUMNS = 80;  ///< columns of the PC-98 text screen
    static constexpr int ROWS = 25;     ///< rows of the PC-98 text screen

    /// A blank screen in normal attributes, the cursor shown at column 1, row 1.
    ScreenModel();

    /// Interprets console output: text, SGR "ESC[...m" (colours 30-37/40-47,
    /// 0 reset, 5 blink, 7 reverse), "ESC[r;cH", "ESC[2J", "ESC[>5l" (cursor
    /// shown), "ESC[>5h" (cursor hidden), BEL, CR, LF, autowrap at column 80
    /// and scrolling at the bottom. Any other byte but NUL is text and takes
    /// one cell, control codes included. A sequence may be split across calls.
    void feed(std::string_view bytes);

    /// The cell at a 1-based column and row.
    const ScreenCell& cell(int column, int row) const {
        if (column < 1 || column > COLUMNS || row < 1 || row > ROWS) return OUTSIDE_CELL;
        return cells_[row - 1][column - 1];
    }
    /// The cells of a 1-based row (1 to ROWS), column 1 first.
    const std::array<ScreenCell, COLUMNS>& row_cells(int row) const { return cells_[row - 1]; }
    /// The Shift-JIS bytes shown in columns [column, column + width) of a row
    /// (a two-byte character counts two columns).
    std::string text(int column, int row, int width) const;
    /// The same as UTF-8 (for readable test expectations).
    std::string utf8(int column, int row, int width) const;
    /// Attributes of the cell at a 1-based column and row.
    CellAttributes attributes(int column, int row) const;

    int cursor_column() const { return cursor_column_; }  // 1-based
    int cursor_row() const { return cursor_row_; }        // 1-based
    bool cursor_visible() const { return cursor_visible_; }
    /// The attributes that text written next takes (the last SGR in force).
    const CellAttributes& current_attributes() const { return current_; }
    /// BEL characters seen so far.
    int bell_count() const { return bell_count_; }
    /// Grows with every change of a cell, the cursor or its visibility.
    std::uint64_t generation() const { return generation_; }

private:
    std::size_t feed_text_run(std::string_view bytes, std::size_t k);
    std::size_t put_one_byte_run(std::string_view bytes, std::size_t k);
    static std::size_t whole_sequence_length(std::string_view bytes, std::size_t k);
    void feed_byte(unsigned char byte);
    void feed_text(unsigned char byte);
    void run_sequence();
    void apply_sgr(const int* params, int count);
    void put_character(unsigned char lead, unsigned char trail, int width);
    bool put_over_plain_cells(unsigned char lead, unsigned char trail, int width);
    void break_wide_character_at(int column, int row);
    void new_line();
    void clear_screen();
    void move_cursor(int column, int row);
    ScreenCell blank_cell() const;

    // Implementation state is up to the implementation file; these are the
    // members the inline readers above use.
    int cursor_column_ = 1;
    int cursor_row_ = 1;
    bool cursor_visible_ = true;
    int bell_count_ = 0;
    std::uint64_t generation_ = 0;
    std::array<std::array<ScreenCell, COLUMNS>, ROWS> cells_{};
    CellAttributes current_{};
    std::string pending_;  // an escape sequence or a lead byte split across feed() calls
    bool overlong_ = false;  // the pending sequence outgrew its buffer: dropped at its end
};

}  // namespace kobiran
