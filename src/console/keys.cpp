#include "console/keys.h"

#include "console/mouse.h"

namespace kobiran {
namespace {

/// CTRL held alone turns ROLL DOWN, ROLL UP and the vertical cursor codes
/// (also those made by the mouse) into their CTRL codes.
KeyCode apply_ctrl_rule(KeyCode code, std::uint8_t shift) {
    if (shift != MOD_CTRL) return code;
    switch (code) {
        case KEY_PGDN:
            return KEY_CTRL_PGDN;
        case KEY_PGUP:
            return KEY_CTRL_PGUP;
        case KEY_UP:
            return KEY_CTRL_UP;
        case KEY_DOWN:
            return KEY_CTRL_DOWN;
        default:
            return code;
    }
}

/// Sleeps until the next input, or until the settle window closes when a
/// report taken inside it still needs its buttons looked at.
void wait_for_next_input(Program& p, const MouseRead& mouse) {
    if (p.console.mouse_event_waiting()) return;
    if (mouse.set_aside) {
        const std::int64_t left_ms = mouse.settle_until_ms - p.console.now_ms();
        if (left_ms > 0) p.console.wait_for_input(static_cast<int>(left_ms));
        return;
    }
    p.console.wait_for_input(-1);
}

}  // namespace

KeyCode poll_key(Program& p) {
    ConsoleDevice& console = p.console;
    KeyCode code = console.read_console_byte();
    if (code == REDEFINED_KEY_PREFIX)
        code = static_cast<KeyCode>(0x100 + console.read_console_byte());
    if (code == KEY_NONE) return KEY_NONE;
    if (code > 0x80 && code < 0x100) {
        // A first byte of a pair; alone when its partner has not arrived.
        const std::uint8_t trail = console.read_console_byte();
        if (trail != 0) code = static_cast<KeyCode>(code * 256 + trail);
    }
    return code;
}

KeyCode read_key(Program& p) {
    p.con.key_from_mouse = 0;
    MouseRead mouse = start_mouse_read(p);
    for (;;) {
        // One input event per pass: a keyboard code, else one mouse report
        // (or the pass that closes the settle window). A key and a mouse
        // report never share a pass, so neither is lost to the other.
        p.con.current_key = poll_key(p);
        if (p.con.current_key != KEY_NONE) break;
        if (p.console.mouse_event_waiting() || mouse_pass_due(p, mouse)) mouse_step(p, mouse);
        if (p.con.current_key != KEY_NONE) break;
        wait_for_next_input(p, mouse);
    }
    // The shift state is the one that belongs to the event just delivered.
    p.con.current_key = apply_ctrl_rule(p.con.current_key, shift_state(p));
    return p.con.current_key;
}

void flush_keyboard(Program& p) {
    p.console.flush_type_ahead();
}

std::uint8_t shift_state(Program& p) {
    return p.console.shift_state();
}

void redefine_function_keys(Program& p) {
    p.console.redefine_function_keys();
}

void restore_function_keys(Program& p) {
    p.console.restore_function_keys();
}

}  // namespace kobiran
