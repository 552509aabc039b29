#pragma once
// The signals of a run on a terminal, in two kinds.
//
// The ways out: the normal end (atexit), SIGQUIT and, as far as possible, a
// crash (SIGSEGV, SIGBUS, SIGABRT, SIGFPE). The handler puts the terminal
// back and the signal then takes its course. A signal handler can reach no
// object, so what it needs (the saved terminal modes and the bytes that undo
// the program's terminal modes) is recorded beforehand in one fixed record,
// written only while no handler is armed; the handlers use only
// async-signal-safe calls.
//
// The requests, taken where the program waits for input, after the handler
// has returned: SIGINT, SIGTERM and SIGHUP ask the run to end (a cancel),
// SIGTSTP asks the program to stop, SIGCONT says it was continued, SIGWINCH
// that the window size changed. Their handlers only set a flag.
#include <signal.h>
#include <termios.h>

#include <string_view>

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

/// Installs (once, until release_cancel_signals) the handlers of SIGINT,
/// SIGTERM and SIGHUP, leaving an ignored one ignored; each records its
/// signal as the cancel when none has been recorded yet. A new installation
/// starts with no cancel recorded.
void catch_cancel_signals();
/// Puts back the previous handlers of the cancel signals and forgets the
/// cancel recorded.
void release_cancel_signals();
/// The signal recorded as the cancel, 0 while there is none.
int cancel_signal();
/// Records `sig` as the cancel when none has been recorded yet (for a
/// hangup the program finds itself: the terminal gone).
void request_cancel(int sig);

/// True (once) when SIGTSTP asked the program to stop since the last call.
bool take_stop_request();
/// True (once) when the program was continued (SIGCONT) since the last call.
bool take_continued();
/// True (once) when the window size changed since the last call.
bool take_window_resized();
/// True while a request is waiting to be taken (a cancel stays waiting).
bool request_waiting();
/// Adds the request signals to `set`, so that a wait can block them between
/// looking at request_waiting() and waiting, and let them through only
/// inside the wait.
void add_request_signals(sigset_t& set);
/// Takes the request signals out of `set`.
void remove_request_signals(sigset_t& set);

/// Stops the process as SIGTSTP's default action does, so that a job-control
/// shell sees it stopped by SIGTSTP, and returns once it has been continued
/// (at once, when the kernel does not stop an orphaned process group). The
/// SIGTSTP handler is in place again afterwards.
void stop_process();

}  // namespace kobiran::posix
