#pragma once
// The console on a Windows console window: the console core over a host of
// the console's input records, modes and control events (console/win32 gives
// the host of a real console; the tests give their own).
#include <memory>
#include <string_view>

#include "console/terminal/console_core.h"
#include "console/terminal/console_host.h"

namespace kobiran {

/// A ConsoleDevice on a Windows console: the console core (console_core.h)
/// over a ConsoleHost of input records.
///
/// The host's modes: input as records (no line editing, no echo, Ctrl+C as a
/// key, mouse and window records, no selection by the mouse), output with
/// virtual-terminal processing; the alternate screen buffer while in the
/// program's state. Ctrl+C (read as a key), Ctrl+Break and closing the
/// window cancel the run: cancel_signal reports SIGINT, SIGBREAK
/// (Ctrl+Break) or SIGTERM (the window closed, the user logging off, the
/// console gone), and a wait for input returns at once.
class WindowsConsole final : public ConsoleCore {
  public:
    /// Puts the console's modes back.
    static constexpr std::string_view RESTORE_BYTES = "\x1b[0m\x1b[?25h\x1b[?1049l";
    /// Characters at most between two carriage returns in a frame, and no
    /// line feed (TerminalRenderer's line limit). Wine's console in a
    /// terminal does not take the sequences: it keeps them with the text as
    /// characters of its own, passes them on when it draws its buffer, and
    /// starts a new line of that buffer after as many characters as the
    /// window has columns (80 at least), a line feed the terminal beneath
    /// takes too; so every cell is placed by a sequence of its own within
    /// the lines of 79 that it keeps, and the console of Windows, which
    /// takes the sequences, draws the same.
    static constexpr int LINE_LIMIT = 79;

    /// A console on the host, whose records it decodes.
    explicit WindowsConsole(std::unique_ptr<ConsoleHost> host);
};

}  // namespace kobiran
