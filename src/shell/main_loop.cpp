#include "shell/main_loop.h"

#include <cstdint>

#include "compose/input_line.h"
#include "compose/word_pick.h"
#include "console/keys.h"
#include "navigation/arrow_keys.h"
#include "navigation/line_editing.h"

namespace kobiran {
namespace {

/// The typed flag: 1 lets the key be typed into the text, 0 consumes it.
using Typed = std::int16_t;

/// One row of the dispatch table: the codes it takes and what it does; the
/// result is the typed flag after the row.
struct DispatchRow {
    KeyCode first;
    KeyCode last;
    Typed (*handle)(Program& p, Typed typed);
};

constexpr KeyCode KEY_EDIT_LOWER = 0x65;  // e
constexpr KeyCode KEY_EDIT_UPPER = 0x45;  // E

// The handlers as table entries, each giving the typed flag after it.
Typed ctrl_up_row(Program& p, Typed) {
    on_ctrl_up(p);
    return 0;
}
Typed edit_key_row(Program& p, Typed) {
    return static_cast<Typed>(on_edit_key(p));
}
Typed delete_row(Program& p, Typed) {
    delete_at_caret(p);
    return 0;
}
Typed backspace_row(Program& p, Typed) {
    backspace_at_caret(p);
    return 0;
}
Typed home_row(Program& p, Typed) {
    on_home(p);
    return 0;
}
Typed space_row(Program& p, Typed) {
    return static_cast<Typed>(on_space(p));
}
Typed left_row(Program& p, Typed) {
    on_left(p);
    return 0;
}
Typed right_row(Program& p, Typed) {
    on_right(p);
    return 0;
}
Typed down_row(Program& p, Typed) {
    on_down(p);
    return 0;
}
Typed up_row(Program& p, Typed) {
    on_up(p);
    return 0;
}
Typed not_typed_row(Program&, Typed) {
    return 0;
}

/// The rows from 0x18D downwards; the first row that holds the code applies.
/// The last two rows keep control codes and the codes of the function,
/// editing and CTRL keys from being typed.
constexpr DispatchRow DISPATCH_TABLE[] = {
    {KEY_CTRL_UP, KEY_CTRL_UP, ctrl_up_row},
    {KEY_EDIT_LOWER, KEY_EDIT_LOWER, edit_key_row},
    {KEY_EDIT_UPPER, KEY_EDIT_UPPER, edit_key_row},
    {KEY_DEL, KEY_DEL, delete_row},
    {KEY_BS, KEY_BS, backspace_row},
    {KEY_HOME, KEY_HOME, home_row},
    {KEY_SPACE, KEY_SPACE, space_row},
    {KEY_WIDE_SPACE, KEY_WIDE_SPACE, space_row},
    {KEY_LEFT, KEY_LEFT, left_row},
    {KEY_RIGHT, KEY_RIGHT, right_row},
    {KEY_DOWN, KEY_DOWN, down_row},
    {KEY_UP, KEY_UP, up_row},
    {0x08, 0x20, not_typed_row},
    {0x13B, 0x1F8, not_typed_row},
};

/// Step 7: the table row that holds current_key; codes of no row keep the flag.
Typed dispatch_key(Program& p, Typed typed) {
    const KeyCode key = p.con.current_key;
    for (const DispatchRow& row : DISPATCH_TABLE) {
        if (key >= row.first && key <= row.last) return row.handle(p, typed);
    }
    return typed;
}

}  // namespace

void run_main_loop(Program& p) {
    for (;;) {
        Typed typed = 1;
        read_key(p);
        // A search may end with another key, left in current_key for the
        // steps below to dispatch as if it had just been read.
        if (p.con.current_key == KEY_CTRL_DOWN) {
            on_ctrl_down(p, SEARCH_ALL);
            typed = 0;
        }
        if (p.con.current_key == KEY_CTRL_PGDN) {
            on_ctrl_down(p, SEARCH_COUNTED);
            typed = 0;
        }
        if (p.con.current_key == KEY_ESC) return;
        if (p.con.current_key == KEY_ENTER) {
            if (on_enter(p) != 0) return;
            typed = 0;
        }
        typed = dispatch_key(p, typed);
        // The focus row is looked at after the handler has run.
        if (typed != 0 && p.con.cursor.row == INPUT_ROW) {
            insert_char_at_caret(p, p.con.current_key);
            draw_input_line(p);
        }
    }
}

}  // namespace kobiran
