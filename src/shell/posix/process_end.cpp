/*
 * Resets a signal's action to the default, then raises it.
 */
#include "shell/process_end.h"

#include <csignal>

namespace kobiran {

void end_by_signal_action(int sig) {
    // The call returns the action it replaces.
    if (std::signal(sig, SIG_DFL) == SIG_IGN) {
        std::signal(sig, SIG_IGN);
        return;
    }
    std::raise(sig);
}

}  // namespace kobiran
