#include "console/posix/terminal_restore.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace kobiran::posix {
namespace {

constexpr int RESTORED_SIGNALS[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,
                                    SIGSEGV, SIGBUS,  SIGABRT, SIGFPE};
constexpr int SIGNAL_COUNT = sizeof RESTORED_SIGNALS / sizeof RESTORED_SIGNALS[0];

// The one record the handlers read. It is filled while `armed` is 0 and the
// handlers are not yet installed; afterwards only `armed` changes.
struct RestoreRecord {
    volatile std::sig_atomic_t armed = 0;
    int input_fd = -1;
    int output_fd = -1;
    termios saved{};
    char bytes[MAX_RESTORE_BYTES] = {};
    std::size_t length = 0;
    struct sigaction previous[SIGNAL_COUNT] = {};
    bool installed[SIGNAL_COUNT] = {};
    struct sigaction previous_winch {};
    bool atexit_registered = false;
};

RestoreRecord& record() {
    static RestoreRecord r;
    return r;
}

volatile std::sig_atomic_t window_resized = 0;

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
    for (int i = 0; i < SIGNAL_COUNT; ++i) {
        if (RESTORED_SIGNALS[i] == sig && r.installed[i]) ::sigaction(sig, &r.previous[i], nullptr);
    }
    ::raise(sig);  // delivered when this handler returns (the signal is blocked in it)
    errno = saved_errno;
}

extern "C" void on_window_change(int) {
    window_resized = 1;
}

extern "C" void on_exit_restore() {
    put_terminal_back();
}

void install_handlers(RestoreRecord& r) {
    struct sigaction action {};
    action.sa_handler = on_terminating_signal;
    sigemptyset(&action.sa_mask);
    for (const int sig : RESTORED_SIGNALS) sigaddset(&action.sa_mask, sig);
    action.sa_flags = 0;
    for (int i = 0; i < SIGNAL_COUNT; ++i) {
        struct sigaction old {};
        ::sigaction(RESTORED_SIGNALS[i], nullptr, &old);
        r.installed[i] = old.sa_handler != SIG_IGN;  // an ignored signal stays ignored
        if (!r.installed[i]) continue;
        r.previous[i] = old;
        ::sigaction(RESTORED_SIGNALS[i], &action, nullptr);
    }
    struct sigaction winch {};
    winch.sa_handler = on_window_change;
    sigemptyset(&winch.sa_mask);
    winch.sa_flags = SA_RESTART;
    ::sigaction(SIGWINCH, &winch, &r.previous_winch);
}

void uninstall_handlers(RestoreRecord& r) {
    for (int i = 0; i < SIGNAL_COUNT; ++i) {
        if (r.installed[i]) ::sigaction(RESTORED_SIGNALS[i], &r.previous[i], nullptr);
        r.installed[i] = false;
    }
    ::sigaction(SIGWINCH, &r.previous_winch, nullptr);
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
    install_handlers(r);
    if (!r.atexit_registered) r.atexit_registered = std::atexit(on_exit_restore) == 0;
    r.armed = 1;
    return true;
}

void restore_terminal_now() {
    RestoreRecord& r = record();
    if (!r.armed) return;
    put_terminal_back();
    uninstall_handlers(r);
}

bool terminal_restore_armed() {
    return record().armed != 0;
}

bool window_resize_pending() {
    return window_resized != 0;
}

bool take_window_resized() {
    if (!window_resized) return false;
    window_resized = 0;
    return true;
}

}  // namespace kobiran::posix
