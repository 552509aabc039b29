#pragma once
// Putting the terminal back on every way out of the program: the normal end
// (atexit), the terminating signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT) and,
// as far as possible, a crash (SIGSEGV, SIGBUS, SIGABRT, SIGFPE). A signal
// handler can reach no object, so what it needs (the saved terminal modes and
// the bytes that undo the program's terminal modes) is recorded beforehand in
// one fixed record, written only while no handler is armed; the handlers use
// only async-signal-safe calls. The window-size signal sets a flag.
#include <termios.h>

#include <string_view>

namespace kobiran::posix {

/// Longest restore byte string that can be recorded.
inline constexpr std::size_t MAX_RESTORE_BYTES = 256;

/// Records the terminal modes to put back on input_fd and the bytes to write
/// to output_fd, installs the handlers (leaving alone a signal that was
/// ignored) and, once per process, the atexit hook. Call before entering raw
/// mode. Returns false when the bytes do not fit.
bool arm_terminal_restore(int input_fd, int output_fd, const termios& saved,
                          std::string_view restore_bytes);
/// Puts the terminal back now when armed, then disarms and puts back the
/// previous signal handlers.
void restore_terminal_now();
/// True while a restore is armed.
bool terminal_restore_armed();
/// True (once) when the window size changed since the last call.
bool take_window_resized();
/// True when the window size changed and take_window_resized() has not yet
/// been called (the flag stays set).
bool window_resize_pending();

}  // namespace kobiran::posix
