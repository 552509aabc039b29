#pragma once
// One whole run of the program on a console: start-up, the interactive
// phase and shut-down.
#include "console/console_device.h"

namespace kobiran {

/// Prepares the console and the screen, runs the main loop until the user
/// has finished, puts the console back and returns the exit status.
int run_kobiran(ConsoleDevice& console);

}  // namespace kobiran
