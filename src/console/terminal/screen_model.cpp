#include "console/terminal/screen_model.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "dos/cp932.h"

// How this screen behaves where a console could do several things:
//  - LF moves to column 1 of the next row (the DOS console's new line); at
//    row 25 the screen scrolls up one row.
//  - Writing column 80 wraps at once: the cursor goes to column 1 of the next
//    row (scrolling at the bottom), as the DOS console does.
//  - A two-byte character that would start in column 80 wraps whole: column
//    80 becomes a blank in the current attributes and the character takes
//    columns 1-2 of the next row.
//  - Writing over either half of a two-byte character turns its other half
//    into a blank that keeps the old character's attributes.
//  - A lead byte followed by a byte that cannot end a pair (below 0x40 or
//    0x7F) shows alone in one cell; the second byte is then taken on its own.
//  - "ESC[2J" fills the screen with blanks in the current attributes and
//    homes the cursor; new rows from scrolling are blank the same way.
//  - ESC, BEL, BS, CR and LF act; every other byte is text and takes one
//    cell, control codes (0x01, a tab, 0x7F) included, since every text byte
//    takes one column (the renderer shows those as a placeholder); NUL
//    shows nothing.
//  - A control byte inside a sequence cancels the sequence and acts on its
//    own; other escape sequences ("ESC ( B", "ESC =") are swallowed whole; a
//    sequence that grows beyond MAX_SEQUENCE bytes is swallowed up to its end.
//    Sequences the program does not use are swallowed without effect.

namespace kobiran {
namespace {

constexpr char ESC = '\x1b';
constexpr std::size_t MAX_SEQUENCE = 40;
constexpr int MAX_PARAMS = 16;
constexpr int MAX_PARAM_VALUE = 10000;

bool can_end_pair(unsigned char byte) {
    return byte >= 0x40 && byte != 0x7F;
}

}  // namespace

ScreenModel::ScreenModel() = default;

void ScreenModel::feed(std::string_view bytes) {
    std::size_t k = 0;
    while (k < bytes.size()) {
        if (pending_.empty()) {
            k = feed_text_run(bytes, k);
            // A control sequence whole in these bytes is run at once.
            if (const std::size_t n = whole_sequence_length(bytes, k); n > 0) {
                pending_.assign(bytes.data() + k, n);
                run_sequence();
                pending_.clear();
                k += n;
                continue;
            }
        }
        if (k < bytes.size()) feed_byte(static_cast<unsigned char>(bytes[k++]));
    }
}

std::size_t ScreenModel::whole_sequence_length(std::string_view bytes, std::size_t k) {
    // "ESC [", parameters and intermediates 0x20-0x3F, a final 0x40-0x7E; no
    // longer than a sequence feed_byte would run. Anything else (a control
    // byte inside, a sequence split across calls) is left to feed_byte.
    if (k + 1 >= bytes.size() || bytes[k] != ESC || bytes[k + 1] != '[') return 0;
    for (std::size_t j = k + 2; j < bytes.size() && j - k < MAX_SEQUENCE; ++j) {
        const auto byte = static_cast<unsigned char>(bytes[j]);
        if (byte < 0x20 || byte >= 0x7F) return 0;
        if (byte >= 0x40) return j - k + 1;
    }
    return 0;
}

std::size_t ScreenModel::feed_text_run(std::string_view bytes, std::size_t k) {
    // Plain characters, one or two bytes, straight into the cells; anything
    // that acts (ESC, BEL, BS, CR, LF, NUL) or a first byte whose partner is
    // not in these bytes is left to feed_byte.
    while (k < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[k]);
        if (byte == 0x1B || byte == 0x07 || byte == '\r' || byte == '\n' || byte == 0x08 ||
            byte == 0x00)
            return k;
        if (!is_sjis_lead(byte)) {
            if (const std::size_t n = put_one_byte_run(bytes, k); n > 0) {
                k += n;
                continue;
            }
            if (!put_over_plain_cells(byte, 0, 1)) put_character(byte, 0, 1);
            ++k;
            continue;
        }
        if (k + 1 >= bytes.size()) return k;
        const auto trail = static_cast<unsigned char>(bytes[k + 1]);
        if (!can_end_pair(trail)) return k;
        if (!put_over_plain_cells(byte, trail, 2)) put_character(byte, trail, 2);
        k += 2;
    }
    return k;
}

std::size_t ScreenModel::put_one_byte_run(std::string_view bytes, std::size_t k) {
    // The commonest text of all, kept shortest: one-byte characters over
    // one-byte cells, none reaching column 80, written as one run.
    const int column = cursor_column_;
    ScreenCell* cell = &cells_[cursor_row_ - 1][column - 1];
    const std::size_t room = static_cast<std::size_t>(COLUMNS - column);
    const std::size_t end = std::min(bytes.size(), k + room);
    ScreenCell written;
    written.bytes = {0, 0};
    written.attributes = current_;
    // The cell as a word, its first byte the character's.
    const auto word = std::bit_cast<std::uint64_t>(written);
    static_assert(offsetof(ScreenCell, bytes) == 0 && std::endian::native == std::endian::little);
    std::size_t j = k;
    for (; j < end; ++j) {
        const auto byte = static_cast<unsigned char>(bytes[j]);
        if (byte < 0x20 || byte == 0x7F || is_sjis_lead(byte)) break;  // acts, or not alone
        if (cell->length != 1) break;  // a half of a two-byte character
        const std::uint64_t filled = word | byte;
        std::memcpy(static_cast<void*>(cell++), &filled, sizeof filled);
    }
    const std::size_t n = j - k;
    if (n > 0) {
        cursor_column_ = column + static_cast<int>(n);
        ++generation_;
    }
    return n;
}

bool ScreenModel::put_over_plain_cells(unsigned char lead, unsigned char trail, int width) {
    // The common case of put_character, kept short: the character fits
    // before column 80 and covers no part of a two-byte character.
    const int column = cursor_column_;
    if (column + width > COLUMNS) return false;
    ScreenCell* cell = &cells_[cursor_row_ - 1][column - 1];
    for (int c = 0; c < width; ++c)
        if (cell[c].length != 1) return false;  // a half of a two-byte character
    cell[0].bytes = {static_cast<char>(lead), static_cast<char>(trail)};
    cell[0].length = static_cast<std::uint8_t>(width);
    cell[0].attributes = current_;
    if (width == 2) {
        cell[1].bytes = {0, 0};
        cell[1].length = 0;
        cell[1].wide_tail = true;
        cell[1].attributes = current_;
    }
    cursor_column_ = column + width;
    ++generation_;
    return true;
}

void ScreenModel::feed_byte(unsigned char byte) {
    if (pending_.empty()) {
        feed_text(byte);
        return;
    }
    if (pending_[0] != ESC) {  // a lead byte waits for its partner
        const auto lead = static_cast<unsigned char>(pending_[0]);
        pending_.clear();
        if (can_end_pair(byte)) {
            put_character(lead, byte, 2);
        } else {
            put_character(lead, 0, 1);
            feed_text(byte);
        }
        return;
    }
    if (byte < 0x20 || byte >= 0x7F) {  // a control or non-ASCII byte cancels the sequence
        pending_.clear();
        overlong_ = false;
        feed_text(byte);
        return;
    }
    if (pending_.size() == 1 && byte == '[') {
        pending_.push_back('[');
        return;
    }
    if (pending_.size() == 1 ||
        pending_[1] != '[') {  // ESC, intermediates 0x20-0x2F, then one final byte
        if (byte <= 0x2F && pending_.size() < MAX_SEQUENCE) {
            pending_.push_back(static_cast<char>(byte));
        } else if (byte > 0x2F) {
            pending_.clear();
        }
        return;
    }
    if (pending_.size() < MAX_SEQUENCE) {
        pending_.push_back(static_cast<char>(byte));
    } else {
        overlong_ = true;
    }
    if (byte >= 0x40) {  // final byte
        if (!overlong_) run_sequence();
        pending_.clear();
        overlong_ = false;
    }
}

void ScreenModel::feed_text(unsigned char byte) {
    switch (byte) {
        case 0x1B:
            pending_.assign(1, ESC);
            return;
        case 0x07:
            ++bell_count_;
            return;
        case '\r':
            move_cursor(1, cursor_row_);
            return;
        case '\n':
            new_line();
            return;
        case 0x08:
            if (cursor_column_ > 1) move_cursor(cursor_column_ - 1, cursor_row_);
            return;
        default:
            break;
    }
    if (byte == 0x00) return;  // NUL shows nothing
    if (is_sjis_lead(byte)) {
        pending_.assign(1, static_cast<char>(byte));
        return;
    }
    put_character(byte, 0, 1);
}

void ScreenModel::run_sequence() {
    // pending_ holds ESC '[' [marker] parameters final.
    const char final_byte = pending_.back();
    std::string_view body(pending_.data() + 2, pending_.size() - 3);
    char marker = 0;
    if (!body.empty() && body[0] >= '<' && body[0] <= '?') {
        marker = body[0];
        body.remove_prefix(1);
    }
    int params[MAX_PARAMS] = {};
    int count = 0;
    if (!body.empty()) {
        count = 1;
        for (const char c : body) {
            if (c == ';') {
                if (count == MAX_PARAMS) break;
                ++count;
            } else if (c >= '0' && c <= '9') {
                int& value = params[count - 1];
                value = std::min(value * 10 + (c - '0'), MAX_PARAM_VALUE);
            } else {
                return;  // intermediates or sub-parameters: not a form the program writes
            }
        }
    }
    if (marker == '>') {
        if (count == 1 && params[0] == 5 && (final_byte == 'l' || final_byte == 'h')) {
            const bool visible = final_byte == 'l';
            if (visible != cursor_visible_) {
                cursor_visible_ = visible;
                ++generation_;
            }
        }
        return;
    }
    if (marker != 0) return;
    switch (final_byte) {
        case 'm':
            apply_sgr(params, count);
            break;
        case 'H':
        case 'f': {
            const int row = count >= 1 && params[0] > 0 ? params[0] : 1;
            const int column = count >= 2 && params[1] > 0 ? params[1] : 1;
            move_cursor(std::min(column, COLUMNS), std::min(row, ROWS));
            break;
        }
        case 'J':
            if (count == 1 && params[0] == 2) clear_screen();
            break;
        default:
            break;
    }
}

void ScreenModel::apply_sgr(const int* params, int count) {
    if (count == 0) {
        current_ = CellAttributes{};
        return;
    }
    for (int i = 0; i < count; ++i) {
        const int p = params[i];
        if (p == 0) {
            current_ = CellAttributes{};
        } else if (p == 5) {
            current_.blink = true;
        } else if (p == 7) {
            current_.reverse = true;
        } else if (p >= 30 && p <= 37) {
            current_.foreground = static_cast<std::uint8_t>(p - 30);
        } else if (p >= 40 && p <= 47) {
            current_.background = static_cast<std::uint8_t>(p - 40);
        }
    }
}

void ScreenModel::put_character(unsigned char lead, unsigned char trail, int width) {
    if (width == 2 && cursor_column_ == COLUMNS) {
        break_wide_character_at(COLUMNS, cursor_row_);
        cells_[cursor_row_ - 1][COLUMNS - 1] = blank_cell();
        new_line();
    }
    const int row = cursor_row_;
    const int column = cursor_column_;
    auto& line = cells_[row - 1];
    auto part_of_wide = [&](int c) { return line[c - 1].wide_tail || line[c - 1].length == 2; };
    if (part_of_wide(column)) break_wide_character_at(column, row);
    if (width == 2 && part_of_wide(column + 1)) break_wide_character_at(column + 1, row);
    ScreenCell& cell = line[column - 1];
    cell.bytes = {static_cast<char>(lead), static_cast<char>(trail)};
    cell.length = static_cast<std::uint8_t>(width);
    cell.wide_tail = false;
    cell.attributes = current_;
    if (width == 2) {
        ScreenCell& tail = line[column];
        tail.bytes = {0, 0};
        tail.length = 0;
        tail.wide_tail = true;
        tail.attributes = current_;
    }
    ++generation_;
    if (column + width > COLUMNS) {
        new_line();
    } else {
        cursor_column_ = column + width;
    }
}

void ScreenModel::break_wide_character_at(int column, int row) {
    auto& line = cells_[row - 1];
    const ScreenCell& cell = line[column - 1];
    int partner = 0;
    if (cell.wide_tail) {
        partner = column - 1;
    } else if (cell.length == 2) {
        partner = column + 1;
    } else {
        return;
    }
    ScreenCell blank;
    blank.attributes = cell.attributes;
    line[column - 1] = blank;
    if (partner >= 1 && partner <= COLUMNS) line[partner - 1] = blank;
}

void ScreenModel::new_line() {
    cursor_column_ = 1;
    if (cursor_row_ < ROWS) {
        ++cursor_row_;
    } else {
        std::rotate(cells_.begin(), cells_.begin() + 1, cells_.end());
        fill_cells(cells_.back(), blank_cell());
    }
    ++generation_;
}

void ScreenModel::clear_screen() {
    const ScreenCell blank = blank_cell();
    for (auto& line : cells_) fill_cells(line, blank);
    cursor_column_ = 1;
    cursor_row_ = 1;
    ++generation_;
}

void ScreenModel::move_cursor(int column, int row) {
    if (column == cursor_column_ && row == cursor_row_) return;
    cursor_column_ = column;
    cursor_row_ = row;
    ++generation_;
}

ScreenCell ScreenModel::blank_cell() const {
    ScreenCell blank;
    blank.attributes = current_;
    return blank;
}

std::string ScreenModel::text(int column, int row, int width) const {
    std::string out;
    if (row < 1 || row > ROWS) return out;
    const int first = std::max(column, 1);
    // One past the last column, computed wide so that any width is safe.
    const int end =
        static_cast<int>(std::min<long long>(static_cast<long long>(column) + width, COLUMNS + 1));
    for (int c = first; c < end; ++c) {
        const ScreenCell& here = cells_[row - 1][c - 1];
        if (here.wide_tail) {
            if (c == first) out.push_back(' ');  // right half whose left half is outside
        } else if (here.length == 2) {
            if (c + 1 < end) {
                out.append(here.bytes.data(), 2);
            } else {
                out.push_back(' ');  // left half whose right half is outside
            }
        } else {
            out.push_back(here.bytes[0]);
        }
    }
    return out;
}

std::string ScreenModel::utf8(int column, int row, int width) const {
    return cp932_to_utf8(text(column, row, width));
}

CellAttributes ScreenModel::attributes(int column, int row) const {
    return cell(column, row).attributes;
}

}  // namespace kobiran
