#include "dos/posix/process_signals.h"

#include <pthread.h>

#include <csignal>

namespace kobiran::posix {
namespace {

// The requests that matter only while the terminal is in the program's state:
// the stop, and the notices that the program was continued or the window
// size changed.
constexpr int STOP_REQUEST[] = {SIGTSTP};
constexpr int NOTICES[] = {SIGCONT, SIGWINCH};
// The requests to end the run.
constexpr int CANCEL_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int CANCEL_COUNT = sizeof CANCEL_SIGNALS / sizeof CANCEL_SIGNALS[0];

struct Handlers {
    InstalledHandlers<1> stop_request;
    InstalledHandlers<2> notices;
    InstalledHandlers<CANCEL_COUNT> cancels;
    bool cancels_caught = false;
};

Handlers& handlers() {
    static Handlers h;
    return h;
}

// The request flags.
volatile std::sig_atomic_t cancel_requested = 0;  // the signal, 0 for none
volatile std::sig_atomic_t stop_requested = 0;
volatile std::sig_atomic_t continued = 0;
volatile std::sig_atomic_t window_resized = 0;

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

// Installs on_request for each signal; an ignored one stays ignored unless
// `even_ignored` (SIGCONT and SIGWINCH, whose handlers only take notice).
template <int COUNT>
void install(const int (&signals)[COUNT], InstalledHandlers<COUNT>& into,
             bool even_ignored = false) {
    sigset_t none;
    sigemptyset(&none);
    install_handlers(signals, into, on_request, none, SA_RESTART, even_ignored);
}

}  // namespace

void catch_cancel_signals() {
    Handlers& h = handlers();
    if (h.cancels_caught) return;
    cancel_requested = 0;
    install(CANCEL_SIGNALS, h.cancels);
    h.cancels_caught = true;
}

void release_cancel_signals() {
    Handlers& h = handlers();
    if (!h.cancels_caught) return;
    uninstall_handlers(CANCEL_SIGNALS, h.cancels);
    h.cancels_caught = false;
    cancel_requested = 0;
}

int cancel_signal() {
    return cancel_requested;
}

void request_cancel(int sig) {
    if (cancel_requested == 0) cancel_requested = sig;
}

void catch_job_signals() {
    Handlers& h = handlers();
    stop_requested = 0;
    continued = 0;
    install(STOP_REQUEST, h.stop_request);
    install(NOTICES, h.notices, true);
}

void release_job_signals() {
    Handlers& h = handlers();
    uninstall_handlers(STOP_REQUEST, h.stop_request);
    uninstall_handlers(NOTICES, h.notices);
    continued = 0;
    window_resized = 0;
    // A stop asked for and not yet taken is taken now, with the terminal
    // already back in the user's modes.
    if (stop_requested) {
        stop_requested = 0;
        ::raise(SIGTSTP);
    }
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
