#pragma once
// How the program ends once a cancelled run is over: as the cancel would
// have ended it without the program's own handlers.

namespace kobiran {

/// Ends the program by `signal` (ConsoleDevice::cancel_signal) with the
/// action it has without the program's handlers. On POSIX that is the
/// signal's default action, or nothing when the signal was ignored (then it
/// returns). On Windows a console program ended by Ctrl+C, Ctrl+Break or a
/// closed window exits with STATUS_CONTROL_C_EXIT.
void end_by_signal_action(int signal);

}  // namespace kobiran
