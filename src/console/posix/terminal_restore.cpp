#include "console/posix/terminal_restore.h"

#include <pthread.h>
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
// The requests that matter only while the terminal is in the program's state:
// the stop, and the notices that the program was continued or the window
// size changed.
constexpr int STOP_REQUEST[] = {SIGTSTP};
constexpr int NOTICES[] = {SIGCONT, SIGWINCH};
// The requests to end the run.
constexpr int CANCEL_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int CANCEL_COUNT = sizeof CANCEL_SIGNALS / sizeof CANCEL_SIGNALS[0];

// Handlers put in place over the previous ones, and how to put those back.
template <int COUNT>
struct Installed {
    struct sigaction previous[COUNT] = {};
    bool installed[COUNT] = {};
};

// The one record the handlers read. It is filled while `armed` is 0 and the
// handlers are not yet installed; afterwards only `armed` changes.
struct RestoreRecord {
    volatile std::sig_atomic_t armed = 0;
    int input_fd = -1;
    int output_fd = -1;
    termios saved{};
    char bytes[MAX_RESTORE_BYTES] = {};
    std::size_t length = 0;
    Installed<RESTORED_COUNT> ways_out;
    Installed<1> stop_request;
    Installed<2> notices;
    Installed<CANCEL_COUNT> cancels;
    bool cancels_caught = false;
    bool atexit_registered = false;
};

RestoreRecord& record() {
    static RestoreRecord r;
    return r;
}

// The request flags.
volatile std::sig_atomic_t cancel_requested = 0;  // the signal, 0 for none
volatile std::sig_atomic_t stop_requested = 0;
volatile std::sig_atomic_t continued = 0;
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
    for (int i = 0; i < RESTORED_COUNT; ++i) {
        if (RESTORED_SIGNALS[i] == sig && r.ways_out.installed[i])
            ::sigaction(sig, &r.ways_out.previous[i], nullptr);
    }
    ::raise(sig);  // delivered when this handler returns (the signal is blocked in it)
    errno = saved_errno;
}

extern "C" void on_request(int sig) {
    switch (sig) {
        case SIGTSTP:
            stop_requested = 1;
            break;
        case SIGCONT:
            continued = 1;
            break;
        case SIGWINCH:
            window_resized = 1;
            break;
        default:
            if (cancel_requested == 0) cancel_requested = sig;
            break;
    }
}

extern "C" void on_exit_restore() {
    put_terminal_back();
}

// Installs `handler` for each signal; an ignored one stays ignored unless
// `even_ignored` (SIGCONT and SIGWINCH, whose handlers only take notice).
template <int COUNT>
void install(const int (&signals)[COUNT], Installed<COUNT>& into, void (*handler)(int),
             const sigset_t& mask, int flags, bool even_ignored = false) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = mask;
    action.sa_flags = flags;
    for (int i = 0; i < COUNT; ++i) {
        struct sigaction old {};
        ::sigaction(signals[i], nullptr, &old);
        into.installed[i] = even_ignored || old.sa_handler != SIG_IGN;
        if (!into.installed[i]) continue;
        into.previous[i] = old;
        ::sigaction(signals[i], &action, nullptr);
    }
}

template <int COUNT>
void uninstall(const int (&signals)[COUNT], Installed<COUNT>& from) {
    for (int i = 0; i < COUNT; ++i) {
        if (from.installed[i]) ::sigaction(signals[i], &from.previous[i], nullptr);
        from.installed[i] = false;
    }
}

void install_handlers(RestoreRecord& r) {
    sigset_t ways_out;
    sigemptyset(&ways_out);
    for (const int sig : RESTORED_SIGNALS) sigaddset(&ways_out, sig);
    install(RESTORED_SIGNALS, r.ways_out, on_terminating_signal, ways_out, 0);
    sigset_t none;
    sigemptyset(&none);
    install(STOP_REQUEST, r.stop_request, on_request, none, SA_RESTART);
    install(NOTICES, r.notices, on_request, none, SA_RESTART, true);
}

void uninstall_handlers(RestoreRecord& r) {
    uninstall(RESTORED_SIGNALS, r.ways_out);
    uninstall(STOP_REQUEST, r.stop_request);
    uninstall(NOTICES, r.notices);
    continued = 0;
    window_resized = 0;
    // A stop asked for and not yet taken is taken now, with the terminal
    // already back in the user's modes.
    if (stop_requested) {
        stop_requested = 0;
        ::raise(SIGTSTP);
    }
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
    stop_requested = 0;
    continued = 0;
    install_handlers(r);
    catch_cancel_signals();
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

void disarm_terminal_restore() {
    RestoreRecord& r = record();
    if (!r.armed) return;
    r.armed = 0;
    uninstall_handlers(r);
}

bool terminal_restore_armed() {
    return record().armed != 0;
}

void catch_cancel_signals() {
    RestoreRecord& r = record();
    if (r.cancels_caught) return;
    cancel_requested = 0;
    sigset_t none;
    sigemptyset(&none);
    install(CANCEL_SIGNALS, r.cancels, on_request, none, SA_RESTART);
    r.cancels_caught = true;
}

void release_cancel_signals() {
    RestoreRecord& r = record();
    if (!r.cancels_caught) return;
    uninstall(CANCEL_SIGNALS, r.cancels);
    r.cancels_caught = false;
    cancel_requested = 0;
}

int cancel_signal() {
    return cancel_requested;
}

void request_cancel(int sig) {
    if (cancel_requested == 0) cancel_requested = sig;
}

bool take_stop_request() {
    if (!stop_requested) return false;
    stop_requested = 0;
    return true;
}

bool take_continued() {
    if (!continued) return false;
    continued = 0;
    return true;
}

bool take_window_resized() {
    if (!window_resized) return false;
    window_resized = 0;
    return true;
}

bool request_waiting() {
    return cancel_requested != 0 || stop_requested != 0 || continued != 0 || window_resized != 0;
}

void add_request_signals(sigset_t& set) {
    for (const int sig : CANCEL_SIGNALS) sigaddset(&set, sig);
    sigaddset(&set, SIGTSTP);
    for (const int sig : NOTICES) sigaddset(&set, sig);
}

void remove_request_signals(sigset_t& set) {
    for (const int sig : CANCEL_SIGNALS) sigdelset(&set, sig);
    sigdelset(&set, SIGTSTP);
    for (const int sig : NOTICES) sigdelset(&set, sig);
}

void stop_process() {
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction ours {};
    ::sigaction(SIGTSTP, &stop, &ours);
    sigset_t tstp, previous;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    ::pthread_sigmask(SIG_UNBLOCK, &tstp, &previous);
    ::raise(SIGTSTP);  // the process stops here until SIGCONT
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ::sigaction(SIGTSTP, &ours, nullptr);
}

}  // namespace kobiran::posix
