#pragma once
// A terminal for the tests that puts faults in the way of the terminal host's
// system calls, as a fault-injecting environment does for storage code: a
// hang-up, writes that fail, are cut short or meet EAGAIN, a resize in the
// middle of a frame, a stop and a continue, input that comes in one-byte
// pieces. No pseudo-terminal: what the program writes is shown by libvterm
// in memory, so a test can read the screen a terminal would show.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/terminal/posix/terminal_io.h"

struct VTerm;

namespace kobiran {

/// Thrown when the program waits without limit and nothing more is scripted,
/// or goes on waiting for a terminal that takes no bytes, so that a test can
/// never hang.
struct FaultTerminalExhausted : std::runtime_error {
    FaultTerminalExhausted() : std::runtime_error("fault terminal: waited for ever") {}
};

/// What the terminal does with the next write(2) of the program.
struct WriteFault {
    enum class Kind {
        cut_short,  ///< takes only `bytes` bytes of it (at least one)
        eagain,     ///< takes nothing: -1 with EAGAIN (the output then waits)
        fail,       ///< takes nothing: -1 with `error`
    };
    Kind kind = Kind::cut_short;
    std::size_t bytes = 1;
    int error = 0;
    /// Runs when the fault happens (a resize in the middle of a frame, a
    /// signal), after the bytes taken have reached the screen.
    std::function<void()> then;
};

/// The terminal's side, shared with the test (the TerminalIo is owned by the
/// console).
class FaultTerminal {
  public:
    /// Waits for a terminal that takes no bytes, at most: the program waits
    /// for ever when it goes on waiting beyond them.
    static constexpr int MAX_OUTPUT_WAITS = 100;

    FaultTerminal(int columns = 80, int rows = 25);
    ~FaultTerminal();
    FaultTerminal(const FaultTerminal&) = delete;
    FaultTerminal& operator=(const FaultTerminal&) = delete;

    /// The calls of a terminal host on this terminal.
    std::unique_ptr<TerminalIo> io();

    // --- scripting ---------------------------------------------------------
    /// Bytes the user types, delivered from now on at most `piece` bytes per
    /// read(2) (1: in one-byte pieces).
    void type(std::string_view bytes) { input_ += bytes; }
    void set_piece_size(std::size_t piece) { piece_ = piece; }
    /// Runs once, at the program's next wait for input (in order): a key
    /// typed once the program shows that it waits, a signal, a resize.
    void when_waiting(std::function<void()> action) { on_wait_.push_back(std::move(action)); }
    /// Faults of the program's next writes, one per write(2), in order.
    void fault_writes(WriteFault fault) { write_faults_.push_back(std::move(fault)); }
    /// While false, the terminal takes no bytes (EAGAIN), and a wait for it
    /// to take bytes again finds it still full.
    void set_output_drains(bool drains) { output_drains_ = drains; }
    /// Whether the terminal says that it takes synchronized output (DEC mode
    /// 2026) when asked; by default it knows no such mode, as xterm.
    void set_synchronized_output(bool takes) { synchronized_output_ = takes; }
    /// The window's new size (the program learns of it by SIGWINCH).
    void resize(int columns, int rows);
    /// The terminal closes: a poll of the input reports the hang-up, reads
    /// end and writes fail with EIO.
    void hang_up();
    /// Runs at the process's stop (instead of stopping it), before it is
    /// continued.
    void on_stop(std::function<void()> action) { on_stop_ = std::move(action); }

    // --- observation -------------------------------------------------------
    /// The row as the terminal shows it (UTF-8), trailing blanks removed.
    std::string row_text(int row) const;
    /// Every byte the terminal has taken.
    const std::string& transcript() const { return transcript_; }
    /// True while the terminal is in the modes the program sets (no echo,
    /// no line editing).
    bool raw() const;
    /// How often the process stopped.
    int stops() const { return stops_; }
    /// Bytes typed that the program has not read yet.
    std::size_t unread() const { return input_.size(); }
    std::int64_t now() const { return now_; }

  private:
    class Io;
    void show(std::string_view bytes);

    VTerm* vt_ = nullptr;
    int columns_;
    int rows_;
    termios modes_{};
    std::string input_;
    std::size_t piece_ = 4096;
    std::deque<std::function<void()>> on_wait_;
    std::deque<WriteFault> write_faults_;
    bool output_drains_ = true;
    int output_waits_ = 0;
    bool hung_up_ = false;
    bool synchronized_output_ = false;
    std::function<void()> on_stop_;
    int stops_ = 0;
    std::string transcript_;
    std::int64_t now_ = 0;
};

}  // namespace kobiran
