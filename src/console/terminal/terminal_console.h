#pragma once
// The console on the terminal the program was started in, for whichever
// platform this is built for.
#include <memory>
#include <string>

#include "console/console_device.h"

namespace kobiran {

/// The console on the program's own terminal (standard input and output).
/// Returns nullptr, with a message for the user in *error, when standard
/// input or output is not a terminal.
std::unique_ptr<ConsoleDevice> open_terminal_console(std::string* error);

}  // namespace kobiran
