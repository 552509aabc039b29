#pragma once
// The mouse as a second keyboard: motion makes the four arrow codes, the
// buttons make Space, Enter and Home. One read_key call runs mouse_step once
// per mouse report (and once more when its settle window closes, see below).
#include <cstdint>

#include "console/console.h"

namespace kobiran {

/// Where the pointer is put back whenever a motion code is made.
inline constexpr int MOUSE_HOME_X = 100;
inline constexpr int MOUSE_HOME_Y = 100;
/// The settle window at the start of every read_key call: motion reported
/// before read_key started, or within this many milliseconds after, is thrown
/// away, so that motion made while a handler worked, or before the user
/// reached for the mouse, does not turn into codes.
inline constexpr std::int64_t MOUSE_SETTLE_MS = 20;

/// The mouse state of one read_key call: thresholds, motion sums and the
/// settle window.
struct MouseRead {
    std::int16_t x_threshold = 0;  // mickeys a horizontal code needs to exceed
    std::int16_t y_threshold = 0;  // mickeys a vertical code needs to exceed
    std::int16_t x_sum = 0;
    std::int16_t y_sum = 0;
    std::int64_t settle_until_ms = 0;  // motion read before this time is thrown away
    /// A report was taken while settling; its buttons have not been looked at.
    bool set_aside = false;
};

/// Starts the mouse state of one read_key call: thresholds from the steps
/// (5 * x step + 5, doubled while the focus is on column 6; 2 * y step + 2)
/// and the settle window from now. Steps outside 0..9 count as the nearest
/// of these.
MouseRead start_mouse_read(Console& con);
/// One pass of mouse polling: takes at most one mouse report, then the
/// settle rule, the motion tests and the button latches; a code made here
/// goes into current_key with key_from_mouse set to 1.
void mouse_step(Console& con, MouseRead& read);
/// True when the settle window has closed on a report whose buttons have not
/// been looked at: one more pass is due even without a new report.
bool mouse_pass_due(Console& con, const MouseRead& read);
/// The pointer back to (100, 100).
void reset_mouse_position(Console& con);

}  // namespace kobiran
