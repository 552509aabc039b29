#include "keys/main_loop.h"

#include <cstdint>

#include "compose/input_line.h"
#include "keys/word_pick.h"
#include "console/keys.h"
#include "keys/arrow_keys.h"
#include "navigation/line_editing.h"
#include "keys/editor_command.h"
#include "keys/filter_keys.h"
#include "keys/key_guide.h"

namespace kobiran {
namespace {

/// The typed flag: 1 lets the key be typed into the text, 0 consumes it.
using Typed = std::int16_t;

constexpr KeyCode KEY_EDIT_LOWER = 0x65;  // e
constexpr KeyCode KEY_EDIT_UPPER = 0x45;  // E

/// One row of the dispatch table: the codes it takes and what it does; the
/// result is the typed flag after the row.
struct DispatchRow {
    KeyCode first;
    KeyCode last;
    Typed (*handle)(Program& p);
};

/// A handler that consumes its key: nothing is typed after it.
template <void (*Handler)(Program&)>
Typed consumes(Program& p) {
    Handler(p);
    return 0;
}

/// A handler whose answer is the typed flag.
template <int (*Handler)(Program&)>
Typed answers(Program& p) {
    return static_cast<Typed>(Handler(p));
}

/// Del, BS and f.1 work on a part of the state only; each consumes its key.
Typed on_delete(Program& p) {
    delete_at_caret(p.con, p.text);
    return 0;
}
Typed on_backspace(Program& p) {
    backspace_at_caret(p.con, p.text, p.map);
    return 0;
}
Typed on_key_guide(Program& p) {
    show_key_guide(p.con);
    return 0;
}

/// Codes that are never typed and have no handler.
Typed not_typed(Program&) { return 0; }

/// The rows from 0x18D downwards; the first row that holds the code applies.
/// f.1 shows the key guide. The last two rows keep control codes and the
/// codes of the function, editing and CTRL keys from being typed.
constexpr DispatchRow DISPATCH_TABLE[] = {
    {KEY_CTRL_UP, KEY_CTRL_UP, consumes<on_ctrl_up>},
    {KEY_EDIT_LOWER, KEY_EDIT_LOWER, answers<on_edit_key>},
    {KEY_EDIT_UPPER, KEY_EDIT_UPPER, answers<on_edit_key>},
    {KEY_DEL, KEY_DEL, on_delete},
    {KEY_BS, KEY_BS, on_backspace},
    {KEY_HOME, KEY_HOME, consumes<on_home>},
    {KEY_SPACE, KEY_SPACE, answers<on_space>},
    {KEY_WIDE_SPACE, KEY_WIDE_SPACE, answers<on_space>},
    {KEY_LEFT, KEY_LEFT, consumes<on_left>},
    {KEY_RIGHT, KEY_RIGHT, consumes<on_right>},
    {KEY_DOWN, KEY_DOWN, consumes<on_down>},
    {KEY_UP, KEY_UP, consumes<on_up>},
    {KEY_F1, KEY_F1, on_key_guide},
    {0x08, 0x20, not_typed},
    {0x13B, 0x1F8, not_typed},
};

/// The key goes to the table row that holds current_key; codes of no row
/// keep the flag.
Typed dispatch_key(Program& p, Typed typed) {
    const KeyCode key = p.con.current_key;
    for (const DispatchRow& row : DISPATCH_TABLE) {
        if (key >= row.first && key <= row.last) return row.handle(p);
    }
    return typed;
}

}  // namespace

/// The filter reads its files in the idle time from so long after the
/// first screen on.
constexpr std::int64_t FILTER_IDLE_DELAY_MS = 500;

int run_main_loop(Program& p) {
    // The filter panel lives as long as the run: its files are read once,
    // in the idle time while the program waits for the keys, so that the
    // first Tab finds them read.
    FilterPanel filter(*p.files);
    // The work begins once the first screen has been up half a second: the
    // keys of a user who types at once are not kept waiting by it.
    const std::int64_t idle_from = p.con.device.now_ms() + FILTER_IDLE_DELAY_MS;
    p.con.idle_work = [&p, &filter, idle_from]() -> int {
        if (filter.prepared) return -1;
        const std::int64_t now = p.con.device.now_ms();
        if (now < idle_from) return static_cast<int>(idle_from - now);
        prepare_filter(p, filter);
        return filter.prepared ? -1 : 0;
    };
    struct IdleWorkEnd {
        Console& con;
        ~IdleWorkEnd() { con.idle_work = nullptr; }
    } idle_work_end{p.con};
    for (;;) {
        Typed typed = 1;
        if (read_key_unless_cancelled(p.con) == KEY_NONE) return p.con.device.cancel_signal();
        // Tab and f.2 turn the filter on and off; while it is on it sees
        // every key first.
        const FilterStep step = filter_before_key(p, filter);
        if (step == FilterStep::ends_run) return 0;
        if (step == FilterStep::took_key) continue;
        // A search may end with another key, left in current_key for the
        // steps below to dispatch as if it had just been read.
        bool searched = false;
        if (p.con.current_key == KEY_CTRL_DOWN) {
            on_ctrl_down(p, SEARCH_ALL);
            typed = 0;
            searched = true;
        }
        if (p.con.current_key == KEY_CTRL_PGDN) {
            on_ctrl_down(p, SEARCH_COUNTED);
            typed = 0;
            searched = true;
        }
        // Tab or f.2 that ended a search at a find opens the filter there,
        // as it does on any item; the table below has no row for them.
        if (searched && !filter.on && filter_before_key(p, filter) == FilterStep::took_key)
            continue;
        if (p.con.current_key == KEY_ESC) return 0;
        if (p.con.current_key == KEY_ENTER) {
            if (on_enter(p) != 0) return 0;
            typed = 0;
        }
        typed = dispatch_key(p, typed);
        // An editor a handler asked for runs once its key has been
        // dispatched: asking is always a handler's last step, and such a key
        // is never typed.
        run_editor_request(p);
        // The focus row is looked at after the handler has run.
        if (typed != 0 && p.con.cursor.row == INPUT_ROW) {
            insert_char_at_caret(p.text, p.con.current_key);
            draw_input_line(p.con, p.text);
        }
        filter_after_key(p.con, filter, p.text);
    }
}

}  // namespace kobiran
