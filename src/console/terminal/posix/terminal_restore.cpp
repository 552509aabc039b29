#include "console/terminal/posix/terminal_restore.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace kobiran::posix {
namespace {

// The ways out: the terminal is put back in the handler.
constexpr int RESTORED_SIGNALS[] = {SIGQUIT, SIGSEGV, SIGBUS, SIGABRT, SIGFPE};
constexpr int RESTORED_COUNT = sizeof RESTORED_SIGNALS / sizeof RESTORED_SIGNALS[0];
// The one record the handlers read. It is filled while `armed` is 0 and the
// handlers are not yet installed; afterwards only `armed` changes.
struct RestoreRecord {
    volatile std::sig_atomic_t armed = 0;
    int input_fd = -1;
    int output_fd = -1;
    termios saved{};
    char bytes[MAX_RESTORE_BYTES] = {};
    std::size_t length = 0;
    InstalledHandlers<RESTORED_COUNT> ways_out;
    bool atexit_registered = false;
};

RestoreRecord& record() {
    static RestoreRecord r;
    return r;
}

// Async-signal-safe: write(2) and tcsetattr(3) only.
void put_terminal_back() {
    RestoreRecord& r = record();
    if (!r.armed) return;
    r.armed = 0;
    std::size_t done = 0;
    while (done < r.length) {
        const ssize_t n = ::write(r.output_fd, r.bytes + done, r.length - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    ::tcsetattr(r.input_fd, TCSADRAIN, &r.saved);
}

extern "C" void on_terminating_signal(int sig) {
    const int saved_errno = errno;
    put_terminal_back();
    // Hand the signal on to what was there before (normally the default
    // action, so the process ends by this signal and its status is not 0).
    RestoreRecord& r = record();
    for (int i = 0; i < RESTORED_COUNT; ++i) {
        if (RESTORED_SIGNALS[i] == sig && r.ways_out.installed[i])
            ::sigaction(sig, &r.ways_out.previous[i], nullptr);
    }
    ::raise(sig);  // delivered when this handler returns (the signal is blocked in it)
    errno = saved_errno;
}

extern "C" void on_exit_restore() {
    put_terminal_back();
}

void install_restore_handlers(RestoreRecord& r) {
    sigset_t ways_out;
    sigemptyset(&ways_out);
    for (const int sig : RESTORED_SIGNALS) sigaddset(&ways_out, sig);
    install_handlers(RESTORED_SIGNALS, r.ways_out, on_terminating_signal, ways_out, 0);
    catch_job_signals();
}

void uninstall_restore_handlers(RestoreRecord& r) {
    uninstall_handlers(RESTORED_SIGNALS, r.ways_out);
    release_job_signals();
}

}  // namespace

bool arm_terminal_restore(int input_fd, int output_fd, const termios& saved,
                          std::string_view restore_bytes) {
    RestoreRecord& r = record();
    if (restore_bytes.size() > MAX_RESTORE_BYTES) return false;
    if (r.armed) restore_terminal_now();
    r.input_fd = input_fd;
    r.output_fd = output_fd;
    r.saved = saved;
    std::memcpy(r.bytes, restore_bytes.data(), restore_bytes.size());
    r.length = restore_bytes.size();
    install_restore_handlers(r);
    catch_cancel_signals();
    if (!r.atexit_registered) r.atexit_registered = std::atexit(on_exit_restore) == 0;
    r.armed = 1;
    return true;
}

void restore_terminal_now() {
    RestoreRecord& r = record();
    if (!r.armed) return;
    put_terminal_back();
    uninstall_restore_handlers(r);
}

void disarm_terminal_restore() {
    RestoreRecord& r = record();
    if (!r.armed) return;
    r.armed = 0;
    uninstall_restore_handlers(r);
}

bool terminal_restore_armed() {
    return record().armed != 0;
}

}  // namespace kobiran::posix
