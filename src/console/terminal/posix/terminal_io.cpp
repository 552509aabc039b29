/*
 * Makes the terminal calls directly on two descriptors: modes and reading use the input, size and
 * writing the output. Both waits take a signal mask that ppoll swaps in atomically.
 */
#include "console/terminal/posix/terminal_io.h"

#include <poll.h>
#include <unistd.h>

#include <ctime>

#include "dos/posix/process_signals.h"

namespace kobiran {
namespace {

// For example, 1500 ms becomes 1 s and 500000000 ns.
timespec limit_of(int timeout_ms) {
    return {timeout_ms / 1000, static_cast<long>(timeout_ms % 1000) * 1000000};
}

}  // namespace

int SystemTerminalIo::get_modes(termios& modes) {
    return ::tcgetattr(input_fd_, &modes);
}

int SystemTerminalIo::set_modes(int when, const termios& modes) {
    return ::tcsetattr(input_fd_, when, &modes);
}

int SystemTerminalIo::window_size(winsize& size) {
    return ::ioctl(output_fd_, TIOCGWINSZ, &size);
}

int SystemTerminalIo::input_events() {
    pollfd p{input_fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, 0);
    // Hang-ups and errors are reported unasked, so the result can be nonzero without POLLIN.
    return ready <= 0 ? ready : p.revents;
}

ssize_t SystemTerminalIo::read(char* buffer, std::size_t size) {
    return ::read(input_fd_, buffer, size);
}

void SystemTerminalIo::wait_input(int timeout_ms, const sigset_t& mask) {
    pollfd p{input_fd_, POLLIN, 0};
    // Unused for a negative timeout: ppoll then gets null and waits without limit.
    const timespec limit = limit_of(timeout_ms);
    ::ppoll(&p, 1, timeout_ms < 0 ? nullptr : &limit, &mask);
}

ssize_t SystemTerminalIo::write(const char* bytes, std::size_t size) {
    return ::write(output_fd_, bytes, size);
}

bool SystemTerminalIo::wait_output(int timeout_ms, const sigset_t& mask) {
    pollfd p{output_fd_, POLLOUT, 0};
    const timespec limit = limit_of(timeout_ms);
    // A hang-up or error also ends the wait, hence the POLLOUT test; a timeout or signal gives
    // false.
    return ::ppoll(&p, 1, &limit, &mask) > 0 && (p.revents & POLLOUT) != 0;
}

void SystemTerminalIo::stop_process() {
    posix::stop_process();
}

std::int64_t SystemTerminalIo::now_ms() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace kobiran
