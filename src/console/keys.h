#pragma once
// Key codes from the console: the keyboard through the direct console input
// (with the redefined function and editing keys) and the mouse as a second
// keyboard.
#include <cstdint>

#include "console/console.h"
#include "console/key_codes.h"

namespace kobiran {

/// Thrown by read_key when the run has been cancelled (Ctrl+C, the window
/// closed, a request to end): the key that would have come never will.
struct RunCancelled {
    int signal;  ///< the signal that asked for it (ConsoleDevice::cancel_signal)
};

/// One read without waiting; 0 when nothing is waiting. A byte 0x81..0xFE is
/// joined with the next waiting byte into one two-byte code.
KeyCode poll_key(Console& con);
/// Waits (without using the processor) for a key or a mouse action; stores
/// the code in current_key, sets key_from_mouse, applies the CTRL rule and
/// returns the code, never 0. Throws RunCancelled once the run has been
/// cancelled.
KeyCode read_key(Console& con);
/// The same, for the main loop, whose end ends the run: returns KEY_NONE
/// (current_key left as it was) once the run has been cancelled instead of
/// throwing, so that the commonest cancel, at the main screen, needs no
/// unwinding.
KeyCode read_key_unless_cancelled(Console& con);
/// Discards every key typed ahead.
void flush_keyboard(Console& con);
/// MOD_* bits of the key delivered last.
std::uint8_t shift_state(Console& con);
/// Enters the program's console state (saved and restored as a pair); false
/// when it cannot be entered (nothing has changed).
bool redefine_function_keys(Console& con);
/// Puts the user's console state back.
void restore_function_keys(Console& con);

}  // namespace kobiran
