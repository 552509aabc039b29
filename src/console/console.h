#pragma once
// The console handle the console primitives work on: the device and the
// console-side state of the run (the focus, the key being dispatched and the
// mouse latches). The subsystems hand it to the primitives; nothing here
// knows the rest of the program.
#include <cstdint>
#include <functional>

#include "console/console_device.h"
#include "console/console_state.h"
#include "console/key_codes.h"

namespace kobiran {

struct Console {
    explicit Console(ConsoleDevice& console_device) : device(console_device) {}
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    ConsoleDevice& device;
    CursorPos cursor;
    KeyCode current_key = KEY_NONE;
    std::int16_t key_from_mouse = 0;
    MouseState mouse;
    /// Work to do while the program waits for a key with nothing else to
    /// do: one step a call, which answers 0 to be called again as soon as
    /// no input has come, so many milliseconds to be called again after
    /// that long without input, or -1 when nothing is left to do. read_key
    /// runs it before it sleeps, looking for input between the steps.
    std::function<int()> idle_work;
};

}  // namespace kobiran
