// Editing the composed text on the input line: caret moves, Del, BS,
// unfolding a hidden group.
//
// A Shift-JIS second byte can itself look like a first byte, so the text is
// never read backwards: the character before a position is found by walking
// forward from the start, one or two bytes at a time.
#include "navigation/line_editing.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "compose/input_line.h"
#include "console/screen_output.h"
#include "dos/cp932.h"

namespace kobiran {
namespace {

bool lead_at(const ComposedText& t, int index) {
    return is_sjis_lead(static_cast<unsigned char>(t.compose_buffer[static_cast<std::size_t>(index)]));
}

/// Walks forward from the start, a character at a time, while the walk
/// position is below `limit`; returns where the walk ended.
int walk_forward(const ComposedText& t, int limit) {
    int pos = 0;
    while (pos < limit) pos += lead_at(t, pos) ? 2 : 1;
    return pos;
}

bool focus_on_input_line(const Console& con) {
    return con.cursor.col >= TEXT_COLUMN && con.cursor.row == INPUT_ROW;
}

void move_caret(Console& con, ComposedText& t, int bytes) {
    t.caret_index = static_cast<std::int16_t>(t.caret_index + bytes);
    con.cursor.col = static_cast<std::int16_t>(con.cursor.col + bytes);
}

}  // namespace

void caret_right(Console& con, ComposedText& t) {
    if (t.caret_index == -1) return;
    move_caret(con, t, lead_at(t, t.caret_index) ? 2 : 1);
    if (t.caret_index >= t.compose_length) t.caret_index = -1;
}

void caret_left(Console& con, ComposedText& t) {
    if (t.caret_index == -1) t.caret_index = t.compose_length;
    if (t.caret_index == 0) return;
    if (t.caret_index == 1) {
        move_caret(con, t, -1);
        return;
    }
    const bool two_bytes = walk_forward(t, t.caret_index - 1) == t.caret_index;
    move_caret(con, t, two_bytes ? -2 : -1);
}

void delete_at_caret(Console& con, ComposedText& t) {
    if (t.caret_index == -1 || t.compose_length < 1) return;
    if (focus_on_input_line(con) && t.caret_index < t.compose_length) {
        const int caret = t.caret_index;
        // A first byte left alone at the very end of the text goes by itself:
        // never move bytes from beyond the terminator.
        const int width = std::min(lead_at(t, caret) ? 2 : 1, t.compose_length - caret);
        char* at = t.compose_buffer.data() + caret;
        std::memmove(at, at + width, static_cast<std::size_t>(t.compose_length - caret - width + 1));
        t.compose_length = static_cast<std::int16_t>(t.compose_length - width);
        if (t.caret_index == t.compose_length) t.caret_index = -1;
    }
    draw_input_line(con, t);
}

void backspace_at_caret(Console& con, ComposedText& t, ScreenMap& map) {
    map.text_line_count = 0;
    if (!(con.cursor.row == INPUT_ROW && con.cursor.col > TEXT_COLUMN)) return;
    if (t.caret_index == -1) {
        const int length = t.compose_length;
        if (walk_forward(t, length - 1) == length && length > 1)
            t.compose_length = static_cast<std::int16_t>(length - 2);
        else if (length > 0)
            t.compose_length = static_cast<std::int16_t>(length - 1);
        t.compose_buffer[static_cast<std::size_t>(t.compose_length)] = '\0';
    } else {
        const int caret = t.caret_index;
        std::array<char, 256> kept{};
        const int kept_length = std::max(0, t.compose_length - caret);
        std::memcpy(kept.data(), t.compose_buffer.data() + caret, static_cast<std::size_t>(kept_length));
        int width = 0;
        if (walk_forward(t, caret - 1) == caret && caret > 1)
            width = 2;
        else if (caret > 0)
            width = 1;
        t.compose_length = static_cast<std::int16_t>(t.compose_length - width);
        t.caret_index = static_cast<std::int16_t>(caret - width);
        std::memcpy(t.compose_buffer.data() + t.caret_index, kept.data(), static_cast<std::size_t>(kept_length));
        t.compose_buffer[static_cast<std::size_t>(t.caret_index + kept_length)] = '\0';
    }
    draw_input_line(con, t);
}

namespace {

enum class GroupState { none, open, complete };

struct GroupScan {
    GroupState state = GroupState::none;
    int open_at = 0;   // the "<"
    int close_at = 0;  // the ">"
};

/// Finds the first "<...>" group that closes before the next line separator
/// ("//", "/-" or "/+"); a second "<" cancels an open group.
GroupScan scan_for_group(const ComposedText& t) {
    GroupScan scan;
    bool slash = false;
    for (int i = 0; i < t.compose_length; ++i) {
        const char c = t.compose_buffer[static_cast<std::size_t>(i)];
        if (c == '<') {
            if (scan.state == GroupState::open) {
                scan.state = GroupState::none;
            } else {
                scan.state = GroupState::open;
                scan.open_at = i;
            }
        } else if (c == '>') {
            if (scan.state == GroupState::open) {
                scan.state = GroupState::complete;
                scan.close_at = i;
                break;
            }
        } else if (c == '/') {
            if (slash) {
                slash = false;
                scan.state = GroupState::none;
            } else {
                slash = true;
            }
        } else if (c == '-' || c == '+') {
            if (slash) {
                slash = false;
                scan.state = GroupState::none;
            }
        } else {
            slash = false;
        }
    }
    return scan;
}

/// The caret after the group from `open_at` to `close_at` has become a
/// line: it stays before the character it stood before, which has moved
/// with the group's bytes; before "<" or ">", which are gone, it stands
/// where the text that followed them now begins. A caret at the end stays
/// there. The group's bytes move by one whole character, so the caret stays
/// on a character boundary.
int caret_after_unfold(int caret, int open_at, int close_at, int mode) {
    if (caret <= open_at || caret > close_at) return caret;
    // x<abc>y -> xabc//y: the group one place left, "//" in place of ">";
    // x<abc>y -> x//abcy: "//" in place of "<", the group one place right
    return mode == 0 ? caret - 1 : caret + 1;
}

}  // namespace

void unfold_group(Console& con, ComposedText& t, int mode) {
    beep(con);
    const GroupScan scan = scan_for_group(t);
    if (scan.state == GroupState::none) return;
    if (scan.state == GroupState::complete) {
        char* text = t.compose_buffer.data();
        const int open_at = scan.open_at;
        const int close_at = scan.close_at;
        const auto inner = static_cast<std::size_t>(close_at - open_at - 1);
        if (mode == 0) {
            // x<abc>y becomes xabc//y
            std::memmove(text + open_at, text + open_at + 1, inner);
            text[close_at - 1] = '/';
            text[close_at] = '/';
        } else {
            // x<abc>y becomes x//abcy
            std::memmove(text + open_at + 2, text + open_at + 1, inner);
            text[open_at] = '/';
            text[open_at + 1] = '/';
        }
        t.caret_index =
            static_cast<std::int16_t>(caret_after_unfold(t.caret_index, open_at, close_at, mode));
    }
    draw_input_line(con, t);
}

}  // namespace kobiran
