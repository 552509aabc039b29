#include "dos/pause.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace kobiran {
namespace {

constexpr int TERMINATING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int SIGNAL_CHECK_MS = 100;  // how often the wait looks for a pending signal
constexpr int SEQUENCE_GAP_MS = 30;   // the bytes of one key arrive closer together

bool terminating_signal_pending() {
    sigset_t pending;
    sigemptyset(&pending);
    if (::sigpending(&pending) != 0) return false;
    for (const int sig : TERMINATING_SIGNALS) {
        if (sigismember(&pending, sig) == 1) return true;
    }
    return false;
}

// Waits up to timeout_ms for a byte on fd; the poll's revents, 0 when
// nothing came.
int readable(int fd, int timeout_ms) {
    pollfd entry{fd, POLLIN, 0};
    const int n = ::poll(&entry, 1, timeout_ms);
    return n > 0 ? entry.revents : 0;
}

// Reads one key: its first byte, then whatever follows at once (the rest of
// an escape sequence or of a multi-byte character). On a terminal a read
// never waits (the key mode's VMIN is 0): a byte that poll saw may have been
// thrown away by the interrupt key before the read, and a read that waited
// would hold the pending signal until the next key.
void read_one_key(int fd, bool terminal) {
    for (;;) {
        if (terminating_signal_pending()) return;
        const int ready = readable(fd, SIGNAL_CHECK_MS);
        if (ready == 0) continue;
        char byte = 0;
        const ssize_t n = ::read(fd, &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 && terminal && (ready & (POLLHUP | POLLERR | POLLNVAL)) == 0) continue;
        if (n <= 0) return;  // end of input or an error: nothing to wait for
        break;
    }
    char rest[64];
    while (readable(fd, SEQUENCE_GAP_MS)) {
        if (::read(fd, rest, sizeof rest) <= 0) return;
    }
}

}  // namespace

void pause_for_key(std::FILE* out) {
    // The terminating signals wait until the terminal's modes are back.
    sigset_t blocked;
    sigset_t previous;
    sigemptyset(&blocked);
    for (const int sig : TERMINATING_SIGNALS) sigaddset(&blocked, sig);
    ::sigprocmask(SIG_BLOCK, &blocked, &previous);

    const int fd = STDIN_FILENO;
    termios saved{};
    const bool terminal = ::isatty(fd) == 1 && ::tcgetattr(fd, &saved) == 0;
    if (terminal) {
        termios key_mode = saved;
        key_mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        key_mode.c_cc[VMIN] = 0;
        key_mode.c_cc[VTIME] = 0;
        ::tcsetattr(fd, TCSAFLUSH, &key_mode);  // keys typed before the prompt do not count
    }
    // Only now the prompt: a key pressed once it shows is never thrown away.
    std::fputs(PAUSE_PROMPT, out);
    std::fflush(out);
    read_one_key(fd, terminal);
    if (terminal) ::tcsetattr(fd, TCSADRAIN, &saved);

    std::fputs("\n", out);
    std::fflush(out);
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);  // a pending signal takes effect here
}

}  // namespace kobiran
