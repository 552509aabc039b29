#pragma once
// The system calls the terminal host makes on its terminal, behind an
// interface, so that tests can put faults in their way (a hang-up, EAGAIN, a
// write cut short, a resize in the middle of a frame, a stop) without a
// pseudo-terminal. The calls keep their system's meaning: -1 with errno set
// on a failure.
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/types.h>
#include <termios.h>

#include <cstddef>
#include <cstdint>

namespace kobiran {

class TerminalIo {
  public:
    virtual ~TerminalIo() = default;

    /// The descriptors the restore on the ways out writes to and sets the
    /// modes of (a signal handler can reach no object); -1 for none.
    virtual int input_fd() const = 0;
    virtual int output_fd() const = 0;

    /// tcgetattr of the input.
    virtual int get_modes(termios& modes) = 0;
    /// tcsetattr of the input.
    virtual int set_modes(int when, const termios& modes) = 0;
    /// ioctl TIOCGWINSZ of the output.
    virtual int window_size(winsize& size) = 0;

    /// poll of the input for POLLIN without waiting: the revents, 0 when
    /// nothing is there, -1 on a failure.
    virtual int input_events() = 0;
    /// read(2) of the input.
    virtual ssize_t read(char* buffer, std::size_t size) = 0;
    /// ppoll of the input for POLLIN with `mask` as the signal mask while it
    /// waits; timeout_ms negative: no limit.
    virtual void wait_input(int timeout_ms, const sigset_t& mask) = 0;

    /// write(2) to the output.
    virtual ssize_t write(const char* bytes, std::size_t size) = 0;
    /// ppoll of the output for POLLOUT with `mask` as the signal mask while it
    /// waits, at most timeout_ms: true when the output takes bytes again.
    virtual bool wait_output(int timeout_ms, const sigset_t& mask) = 0;

    /// Stops the process as SIGTSTP's default action does and returns once it
    /// has been continued.
    virtual void stop_process() = 0;
    /// Milliseconds of a monotonic clock.
    virtual std::int64_t now_ms() = 0;
};

/// The calls on real descriptors (a terminal: normally 0 and 1).
class SystemTerminalIo final : public TerminalIo {
  public:
    SystemTerminalIo(int input_fd, int output_fd) : input_fd_(input_fd), output_fd_(output_fd) {}

    int input_fd() const override { return input_fd_; }
    int output_fd() const override { return output_fd_; }
    int get_modes(termios& modes) override;
    int set_modes(int when, const termios& modes) override;
    int window_size(winsize& size) override;
    int input_events() override;
    ssize_t read(char* buffer, std::size_t size) override;
    void wait_input(int timeout_ms, const sigset_t& mask) override;
    ssize_t write(const char* bytes, std::size_t size) override;
    bool wait_output(int timeout_ms, const sigset_t& mask) override;
    void stop_process() override;
    std::int64_t now_ms() override;

  private:
    int input_fd_;
    int output_fd_;
};

}  // namespace kobiran
