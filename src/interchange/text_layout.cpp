/*
 * Turns a composed text or a multi-line pick into NUL-terminated rows with connector flags. The
 * entry point resets the layout, flags row 0 and prefers a pick that has rows. A pick is copied
 * and its leading plus and minus signs become flags; a text goes byte by byte through the
 * splitter, which writes straight into the layout. Both paths end in one pass that derives the
 * longest length and the last flagged row, so it has to run after rows and flags are final.
 */
#include "interchange/text_layout.h"

#include <algorithm>
#include <cstring>

namespace kobiran {
namespace {

constexpr std::size_t SCAN_LIMIT = 256;
constexpr std::size_t ROW_CAPACITY = TEXT_LINE_BYTES - 1;  // room left for the NUL

std::int16_t row_length(const std::array<char, TEXT_LINE_BYTES>& row) {
    return static_cast<std::int16_t>(strnlen(row.data(), row.size()));
}

void finish(TextLayout& layout, std::int16_t count) {
    layout.longest_line_length = 0;
    layout.last_flagged_line = -1;
    for (std::int16_t i = 0; i < count; ++i) {
        layout.longest_line_length =
            std::max(layout.longest_line_length, row_length(layout.rows[i]));
        if (layout.line_flags[i] == 1) layout.last_flagged_line = i;
    }
}

std::int16_t prepare_from_pick(const TextLines& pick, std::int16_t pick_count, TextLayout& layout) {
    const std::int16_t count = std::min<std::int16_t>(pick_count, TEXT_LINE_ROWS);
    layout.rows = pick;
    // Terminates each copied row before it is read; a row filled to the end loses its last byte.
    for (auto& row : layout.rows) row.back() = '\0';
    // Row 0 is skipped: its signs stay text, and a minus needs a row before it to take the flag
    // from.
    for (std::int16_t i = 1; i < count; ++i) {
        auto& row = layout.rows[i];
        if (row[0] == '\0') {
            row[0] = ' ';
            row[1] = '\0';
        } else if (row[0] == '+' || row[0] == '-') {
            if (row[0] == '-') layout.line_flags[i - 1] = 0;
            layout.line_flags[i] = 1;
            // The ranges overlap, hence memmove; the row's NUL moves down with the text.
            std::memmove(row.data(), row.data() + 1, row.size() - 1);
            row.back() = '\0';
        }
    }
    finish(layout, count);
    return count;
}

// The scan of a composed text, one byte at a time.
class LineSplitter {
  public:
    explicit LineSplitter(TextLayout& layout) : layout_(layout) {}

    // Takes one byte; false once the scan has stopped.
    bool take(char byte) {
        switch (byte) {
            case '/':
                if (!slash_pending_) {
                    slash_pending_ = true;
                } else {
                    // The second slash ends the line. The new row may be number ten, past the
                    // array, which set_flag ignores.
                    end_line();
                    set_flag(row_, 0);
                }
                break;
            case '+':
                if (!slash_pending_) return store_with_slash(byte);
                end_line();
                set_flag(row_, 1);
                break;
            case '-':
                if (!slash_pending_) return store_with_slash(byte);
                end_line();
                set_flag(row_ - 1, 0);
                set_flag(row_, 1);
                break;
            case '<':
                annotation_open_ = true;
                // A slash still pending here is not stored yet, so it lies after this start if a
                // later byte lets it out.
                annotation_start_ = col_;
                store(byte);
                break;
            case '>':
                if (annotation_open_) {
                    annotation_open_ = false;
                    // Rewinding makes later bytes overwrite the annotation, and the NUL of
                    // end_line cuts off what is left: "a<note>b" gives "ab".
                    col_ = annotation_start_;
                } else {
                    store(byte);
                }
                break;
            case '\r':
            case '\n':
            case '\0':
                end_line();
                return false;
            default:
                return store_with_slash(byte);
        }
        // False once the tenth line has ended; row_ is then out of range, so no further byte may
        // be taken.
        return row_ < TEXT_LINE_ROWS;
    }

    // Ends the line the scan stopped in, unless ten lines are already ended.
    void stop() {
        if (row_ < TEXT_LINE_ROWS) end_line();
    }

    std::int16_t lines_ended() const { return row_; }

  private:
    bool store_with_slash(char byte) {
        if (slash_pending_) {
            store('/');
            slash_pending_ = false;
        }
        store(byte);
        return true;
    }

    void store(char byte) {
        if (col_ < ROW_CAPACITY) layout_.rows[row_][col_] = byte;
        // The column stops at the capacity, so excess bytes are dropped and end_line still has a
        // place for its NUL.
        col_ = std::min(col_ + 1, ROW_CAPACITY);
    }

    void end_line() {
        layout_.rows[row_][col_] = '\0';
        annotation_open_ = false;
        slash_pending_ = false;
        ++row_;
        col_ = 0;
    }

    void set_flag(std::int16_t row, std::int16_t value) {
        if (row >= 0 && row < TEXT_LINE_ROWS) layout_.line_flags[row] = value;
    }

    TextLayout& layout_;
    std::int16_t row_ = 0;
    std::size_t col_ = 0;
    bool slash_pending_ = false;
    bool annotation_open_ = false;
    std::size_t annotation_start_ = 0;
};

std::int16_t prepare_from_text(std::string_view text, TextLayout& layout) {
    LineSplitter splitter(layout);
    const std::size_t scanned = std::min(text.size(), SCAN_LIMIT);
    bool running = true;
    for (std::size_t i = 0; i < scanned && running; ++i) running = splitter.take(text[i]);
    // The end of the text ends its last line as a NUL does.
    if (running) splitter.stop();
    const std::int16_t count = splitter.lines_ended();
    finish(layout, count);
    // An empty first row means nothing is placed, even when later rows hold text, as in "//ab".
    return layout.rows[0][0] == '\0' ? 0 : count;
}

}  // namespace

std::int16_t prepare_text_lines(std::string_view composed_text, const TextLines* pick,
                                std::int16_t pick_count, TextLayout& layout) {
    // Clears the rows before the pick is copied, so the pick must not be the layout's own rows.
    layout = TextLayout{};
    layout.line_flags[0] = 1;
    if (pick != nullptr && pick_count > 0) return prepare_from_pick(*pick, pick_count, layout);
    const std::size_t end = composed_text.find('\0');
    if (end != std::string_view::npos) composed_text = composed_text.substr(0, end);
    if (composed_text.empty()) return 0;
    return prepare_from_text(composed_text, layout);
}

}  // namespace kobiran
