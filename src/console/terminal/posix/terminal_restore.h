#pragma once
// What puts the terminal back on every way out: the normal end (atexit),
// SIGQUIT and, as far as possible, a crash (SIGSEGV, SIGBUS, SIGABRT,
// SIGFPE). The handler puts the terminal back and the signal then takes its
// course. A signal handler can reach no
// object, so what it needs (the saved terminal modes and the bytes that undo
// the program's terminal modes) is recorded beforehand in one fixed record,
// written only while no handler is armed; the handlers use only
// async-signal-safe calls.
//
// The requests (a cancel, a stop, a continue, a new window size) are the
// process's signal service (dos/posix/process_signals.h); arming the restore
// installs them too.
#include <signal.h>
#include <termios.h>

#include <string_view>

#include "dos/posix/process_signals.h"

namespace kobiran::posix {

/// Longest restore byte string that can be recorded.
inline constexpr std::size_t MAX_RESTORE_BYTES = 256;

/// Records the terminal modes to put back on input_fd and the bytes to write
/// to output_fd, installs the handlers of the ways out and of the stop, the
/// continue and the window-size requests (leaving alone a signal that was
/// ignored), the cancel handlers (see catch_cancel_signals) and, once per
/// process, the atexit hook. Call before entering raw mode. Returns false,
/// with nothing installed, when the bytes do not fit.
bool arm_terminal_restore(int input_fd, int output_fd, const termios& saved,
                          std::string_view restore_bytes);
/// Puts the terminal back now when armed, then disarms and puts back the
/// previous handlers of the ways out and of the stop, continue and
/// window-size requests. The cancel handlers stay.
void restore_terminal_now();
/// Disarms without touching the terminal (it was never put into the
/// program's state), as restore_terminal_now does otherwise.
void disarm_terminal_restore();
/// True while a restore is armed.
bool terminal_restore_armed();

}  // namespace kobiran::posix
