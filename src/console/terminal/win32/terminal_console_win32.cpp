/*
 * Opens the terminal console on the process's standard handles, or returns null with a message if
 * the caller passed a string for it. Both checks come before the host is built, because its
 * constructor already hooks console cancels.
 */
#include <windows.h>

#include "console/terminal/terminal_console.h"
#include "console/terminal/win32/win32_console_host.h"
#include "console/terminal/windows_console.h"

namespace kobiran {

std::unique_ptr<ConsoleDevice> open_terminal_console(std::string* error) {
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode fails on a file or pipe, so it tells redirected handles apart; the mode
    // itself is not used.
    if (::GetConsoleMode(input, &mode) == 0 || ::GetConsoleMode(output, &mode) == 0) {
        if (error) *error = "KOBIRAN needs a console: standard input and output must both be one.";
        return nullptr;
    }
    if (!win32::supports_virtual_terminal(output)) {
        // Drawn without the sequences the screen would be garbage: the run
        // does not start.
        if (error)
            *error =
                "KOBIRAN needs the console of Windows 10 or later: this console does not "
                "take virtual-terminal sequences.";
        return nullptr;
    }
    return std::make_unique<WindowsConsole>(
        std::make_unique<win32::Win32ConsoleHost>(input, output));
}

}  // namespace kobiran
