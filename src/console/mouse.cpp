/*
 * Turns mouse reports into key codes by adding up motion and noticing when buttons are let go.
 * start_mouse_read sets up the thresholds, sums and settle window of one read_key call, and
 * mouse_step then works on that MouseRead pass by pass. The sums end with the call, while the
 * button latches and the drag flag live in con.mouse, so a press seen in one call can be answered
 * by a release in a later one.
 */
#include "console/mouse.h"

#include <algorithm>
#include <limits>

namespace kobiran {
namespace {

constexpr int MOUSE_STEP_MAX = 9;

// Adds in int and clamps, so 32767 + 1 stays 32767 instead of wrapping to a large motion the other
// way.
std::int16_t saturating_add(std::int16_t sum, std::int16_t delta) {
    const int total = sum + delta;
    return static_cast<std::int16_t>(std::clamp<int>(
        total, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

int checked_step(std::int16_t step) {
    return std::clamp<int>(step, 0, MOUSE_STEP_MAX);
}

void deliver(Console& con, KeyCode code) {
    con.current_key = code;
    con.key_from_mouse = 1;
}

/// The motion codes: vertical before horizontal, at most one per pass.
void make_motion_code(Console& con, const MouseRead& read, bool left) {
    MouseState& m = con.mouse;
    if (read.y_sum > read.y_threshold) {
        // A vertical code made with the left button held marks a drag, which later swallows one
        // click.
        m.mouse_dragged = left ? 1 : 0;
        reset_mouse_position(con);
        deliver(con, KEY_DOWN);
    } else if (read.y_sum < -read.y_threshold) {
        m.mouse_dragged = left ? 1 : 0;
        reset_mouse_position(con);
        deliver(con, KEY_UP);
    } else if (read.x_sum > read.x_threshold) {
        reset_mouse_position(con);
        deliver(con, KEY_RIGHT);
    } else if (read.x_sum < -read.x_threshold) {
        reset_mouse_position(con);
        deliver(con, KEY_LEFT);
    }
}

/// The button codes: both buttons, left click, right click, in this order.
void make_button_code(Console& con, bool left, bool right) {
    MouseState& m = con.mouse;
    // Tested first, and both latches are cleared, so the same release cannot also make Space or
    // Enter below.
    if (m.mouse_left_seen && m.mouse_right_seen && !left) {
        if (m.mouse_dragged == 0)
            deliver(con, KEY_HOME);
        else
            m.mouse_dragged = 0;
        m.mouse_left_seen = 0;
        m.mouse_right_seen = 0;
    }
    if (m.mouse_left_seen && !left) {
        if (m.mouse_dragged == 0) {
            deliver(con, KEY_SPACE);
            m.mouse_right_seen = 0;
        } else {
            m.mouse_dragged = 0;
        }
        m.mouse_left_seen = 0;
    }
    if (m.mouse_right_seen && !right) {
        if (m.mouse_dragged == 0) {
            deliver(con, KEY_ENTER);
            // The left latch goes too, so letting go of the left in the next report makes no
            // Space.
            m.mouse_left_seen = 0;
        } else {
            m.mouse_dragged = 0;
        }
        m.mouse_right_seen = 0;
    }
}

}  // namespace

MouseRead start_mouse_read(Console& con) {
    MouseRead read;
    // Step 4 gives 25, or 50 on column 6; the vertical threshold for step 4 is 10.
    int x_threshold = 5 * checked_step(con.mouse.mouse_x_step) + 5;
    if (con.cursor.col == 6) x_threshold *= 2;  // the dictionary section column
    read.x_threshold = static_cast<std::int16_t>(x_threshold);
    read.y_threshold = static_cast<std::int16_t>(2 * checked_step(con.mouse.mouse_y_step) + 2);
    read.settle_until_ms = con.device.now_ms() + MOUSE_SETTLE_MS;
    return read;
}

void mouse_step(Console& con, MouseRead& read) {
    const MouseMotion motion = con.device.read_mouse_motion();
    read.x_sum = saturating_add(read.x_sum, motion.dx);
    read.y_sum = saturating_add(read.y_sum, motion.dy);

    // The motion has already been taken from the device, so it is lost for good; buttons are not
    // latched here either.
    if (con.device.now_ms() < read.settle_until_ms) {
        read.x_sum = 0;
        read.y_sum = 0;
        read.set_aside = true;
        return;
    }
    // Left set, this would keep mouse_pass_due true on every later pass of the call.
    read.set_aside = false;

    const std::uint8_t buttons = con.device.mouse_buttons();
    const bool left = (buttons & MOUSE_LEFT) != 0;
    const bool right = (buttons & MOUSE_RIGHT) != 0;
    // Motion goes first so that a click in the same report overwrites its code.
    make_motion_code(con, read, left);
    if (left) con.mouse.mouse_left_seen = 1;
    if (right) con.mouse.mouse_right_seen = 1;
    make_button_code(con, left, right);
}

bool mouse_pass_due(Console& con, const MouseRead& read) {
    return read.set_aside && con.device.now_ms() >= read.settle_until_ms;
}

void reset_mouse_position(Console& con) {
    con.device.set_mouse_position(MOUSE_HOME_X, MOUSE_HOME_Y);
}

}  // namespace kobiran
