#pragma once
// The requests that reach the process as signals, taken where the program
// waits, after the handler has returned: SIGINT, SIGTERM and SIGHUP ask the
// run to end (a cancel), SIGTSTP asks the program to stop, SIGCONT says it
// was continued, SIGWINCH that the window size changed. Their handlers only
// set a flag.
#include <signal.h>

namespace kobiran::posix {

/// Handlers put in place over the previous ones of COUNT signals, and how to
/// put those back.
template <int COUNT>
struct InstalledHandlers {
    struct sigaction previous[COUNT] = {};
    bool installed[COUNT] = {};
};

/// Installs `handler` (with `mask` blocked in it and `flags`) for each
/// signal; an ignored one stays ignored unless `even_ignored`.
template <int COUNT>
void install_handlers(const int (&signals)[COUNT], InstalledHandlers<COUNT>& into,
                      void (*handler)(int), const sigset_t& mask, int flags,
                      bool even_ignored = false) {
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

/// Puts back the handlers that install_handlers replaced.
template <int COUNT>
void uninstall_handlers(const int (&signals)[COUNT], InstalledHandlers<COUNT>& from) {
    for (int i = 0; i < COUNT; ++i) {
        if (from.installed[i]) ::sigaction(signals[i], &from.previous[i], nullptr);
        from.installed[i] = false;
    }
}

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

/// Installs the handlers of the stop (SIGTSTP, unless it was ignored), the
/// continue and the window-size requests (SIGCONT, SIGWINCH), with none of
/// them waiting. They matter only while the terminal is in the program's
/// state.
void catch_job_signals();
/// Puts back the previous handlers of catch_job_signals and forgets the
/// continue and the window size; a stop asked for and not yet taken is taken
/// now (the process stops by SIGTSTP as the user asked).
void release_job_signals();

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
