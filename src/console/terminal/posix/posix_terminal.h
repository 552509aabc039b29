#pragma once
// The console on a real terminal (xterm and its relatives, the linux console,
// rxvt): the console core over a host of file descriptors, termios, ppoll,
// the signal flags and the terminal's answers to the pixel-report queries.
#include <termios.h>

#include <cstdint>
#include <memory>
#include <string_view>

#include "console/terminal/console_core.h"
#include "console/terminal/console_host.h"
#include "console/terminal/posix/terminal_io.h"

namespace kobiran {

/// The host of a terminal reached through TerminalIo.
///
/// Its modes: raw mode (the user's modes saved first, and their restore
/// armed for signals and exit), with Ctrl+C as the interrupt key and no
/// suspend key. Entering sends the queries (SGR-pixel mouse reports,
/// synchronized output, the cell size in pixels, and the device attributes,
/// whose answer every terminal gives, last); no one waits for the answers:
/// they are taken whenever they come, never typed, and SGR pixels are
/// switched on then. SIGINT, SIGTERM and SIGHUP (and the terminal found
/// gone) become the cancel; SIGTSTP the stop request, SIGCONT and SIGWINCH
/// the continue and the new size.
///
/// A write that the terminal does not take at once (EAGAIN, on a terminal
/// set non-blocking) waits until it takes bytes again; while a cancel or a
/// stop waits it gives up on a terminal that takes nothing, so that no stuck
/// terminal can keep the run from ending.
class PosixTerminalHost final : public ConsoleHost {
  public:
    /// How long after its queries leaving the terminal state waits at most
    /// for answers still on their way (so none reaches the shell as text).
    static constexpr int QUERY_TIMEOUT_MS = 200;
    /// How long one wait for a terminal that takes no bytes lasts.
    static constexpr int WRITE_WAIT_MS = 100;

    explicit PosixTerminalHost(std::unique_ptr<TerminalIo> io);
    /// Puts back the handlers of the cancel signals if it installed them.
    ~PosixTerminalHost() override;
    PosixTerminalHost(const PosixTerminalHost&) = delete;
    PosixTerminalHost& operator=(const PosixTerminalHost&) = delete;

    bool enter_program_modes(std::string_view restore_bytes) override;
    void restore_modes() override;
    void leave_modes() override;
    bool resume_modes(std::string_view restore_bytes) override;
    bool read_input(HostInput& in) override;
    void wait(int timeout_ms) override;
    void take_answer(const InputEvent& answer, bool leaving) override;
    std::int64_t answers_deadline() override;
    MouseUnits mouse_units() override;
    bool write(std::string_view bytes) override;
    ConsoleWindowSize window_size() override;
    int cancel_signal() override;
    void request_cancel(int sig) override;
    int gone_signal() const override;
    bool take_stop_request() override;
    bool take_continued() override;
    bool take_window_resized() override;
    bool request_waiting() override;
    void stop() override;
    std::int64_t now_ms() override { return io_->now_ms(); }

  private:
    void enable_pixel_reports_if_possible(bool leaving);

    std::unique_ptr<TerminalIo> io_;
    termios saved_{};
    std::string_view restore_bytes_;
    bool entered_ = false;
    bool cancels_caught_ = false;
    std::int64_t queries_sent_ms_ = 0;  // when the last query whose answer counts went out
    bool answers_complete_ = false;     // the answers to the queries of entering are in
    bool pixel_reports_known_ = false;
    bool pixel_reports_on_ = false;      // switched on at the terminal
    bool pixel_marker_pending_ = false;  // the switch's mark has not come back yet
    bool pixels_taken_ = false;          // reports from here on are pixels
    int cell_width_ = 0;
    int cell_height_ = 0;
};

/// A ConsoleDevice on a terminal given by its input and output descriptors
/// (or by the calls on them): the console core (console_core.h) over a
/// PosixTerminalHost.
class PosixTerminal final : public ConsoleCore {
  public:
    /// Bytes that undo the program's terminal modes, in every way out.
    static constexpr std::string_view RESTORE_BYTES =
        "\x18\x1b[?2026l\x1b[?2004l\x1b[?1016l\x1b[?1006l\x1b[?1003l\x1b[0m\x1b[?25h\x1b[?1049l";
    static constexpr int QUERY_TIMEOUT_MS = PosixTerminalHost::QUERY_TIMEOUT_MS;

    /// A console on the terminal at input_fd / output_fd (normally 0 and 1).
    PosixTerminal(int input_fd, int output_fd, TerminalFlavour flavour, TextEncoding encoding);
    /// A console on the terminal reached through `io`.
    PosixTerminal(std::unique_ptr<TerminalIo> io, TerminalFlavour flavour, TextEncoding encoding);
};

}  // namespace kobiran
