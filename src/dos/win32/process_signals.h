#pragma once
// The process's signal service on Windows: the console's control events
// (Ctrl+C, Ctrl+Break, the window closed, the user logging off, the system
// shutting down) as the cancel of the run. The handler runs on a thread of its own that the system starts: it only records
// the cancel and wakes the program where it waits for input.
#include <windows.h>

namespace kobiran::win32 {

/// Installs the control handler once per process. Ctrl+C records SIGINT,
/// Ctrl+Break SIGBREAK, and the window closed, a log-off or a shutdown
/// SIGTERM; these last keep the system from ending the process until the
/// program has finished the cancelled run and ended itself.
void catch_console_cancels();
/// The signal recorded as the cancel, 0 while there is none.
int console_cancel_signal();
/// Records `sig` as the cancel when none has been recorded yet, and wakes the
/// program's wait.
void request_console_cancel(int sig);
/// While `on`, Ctrl+C and Ctrl+Break are left to a command the program runs
/// and waits for: they record no cancel (a closed window still does).
void leave_console_interrupts(bool on);
/// An event that is set once a cancel has been recorded (for waits).
HANDLE console_cancel_event();

}  // namespace kobiran::win32
