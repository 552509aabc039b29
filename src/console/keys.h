#pragma once
// Key codes from the console: the keyboard through the direct console input
// (with the redefined function and editing keys) and the mouse as a second
// keyboard.
#include <cstdint>

#include "console/key_codes.h"
#include "shell/program.h"

namespace kobiran {

/// One read without waiting; 0 when nothing is waiting. A byte 0x81..0xFE is
/// joined with the next waiting byte into one two-byte code.
KeyCode poll_key(Program& p);
/// Waits (without using the processor) for a key or a mouse action; stores
/// the code in current_key, sets key_from_mouse, applies the CTRL rule and
/// returns the code, never 0.
KeyCode read_key(Program& p);
/// Discards every key typed ahead.
void flush_keyboard(Program& p);
/// MOD_* bits of the key delivered last.
std::uint8_t shift_state(Program& p);
/// Enters the program's console state (saved and restored as a pair).
void redefine_function_keys(Program& p);
/// Puts the user's console state back.
void restore_function_keys(Program& p);

}  // namespace kobiran
