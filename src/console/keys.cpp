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
void wait_for_next_input(Console& con, const MouseRead& mouse) {
    if (con.device.mouse_event_waiting()) return;
    if (mouse.set_aside) {
        const std::int64_t left_ms = mouse.settle_until_ms - con.device.now_ms();
        if (left_ms > 0) con.device.wait_for_input(static_cast<int>(left_ms));
        return;
    }
    // Idle: the work waiting for such a time, a step at a time, as long as
    // no input comes and the run is not cancelled (a hang-up, a signal:
    // the wait then returns at once, and read_key ends the run).
    while (con.idle_work && con.device.cancel_signal() == 0) {
        const int next = con.idle_work();
        if (next < 0) break;
        if (con.device.wait_for_input(next)) return;
    }
    if (con.device.cancel_signal() != 0) return;
    con.device.wait_for_input(-1);
}

}  // namespace

KeyCode poll_key(Console& con) {
    ConsoleDevice& console = con.device;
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

KeyCode read_key(Console& con) {
    if (read_key_unless_cancelled(con) == KEY_NONE) throw RunCancelled{con.device.cancel_signal()};
    return con.current_key;
}

KeyCode read_key_unless_cancelled(Console& con) {
    con.key_from_mouse = 0;
    MouseRead mouse = start_mouse_read(con);
    for (;;) {
        if (con.device.cancel_signal() != 0) return KEY_NONE;
        // One input event per pass: a keyboard code, else one mouse report
        // (or the pass that closes the settle window). A key and a mouse
        // report never share a pass, so neither is lost to the other.
        con.current_key = poll_key(con);
        if (con.current_key != KEY_NONE) break;
        if (con.device.mouse_event_waiting() || mouse_pass_due(con, mouse)) mouse_step(con, mouse);
        if (con.current_key != KEY_NONE) break;
        wait_for_next_input(con, mouse);
    }
    // The shift state is the one that belongs to the event just delivered.
    con.current_key = apply_ctrl_rule(con.current_key, shift_state(con));
    return con.current_key;
}

void flush_keyboard(Console& con) {
    con.device.flush_type_ahead();
}

std::uint8_t shift_state(Console& con) {
    return con.device.shift_state();
}

bool redefine_function_keys(Console& con) {
    return con.device.redefine_function_keys();
}

void restore_function_keys(Console& con) {
    con.device.restore_function_keys();
}

}  // namespace kobiran
