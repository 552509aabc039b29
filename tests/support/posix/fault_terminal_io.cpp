/*
 * Plays a terminal in memory: Io answers the program's terminal calls from the state of a
 * FaultTerminal, which the test scripts and inspects. Bytes the terminal takes go through show to
 * the transcript and to libvterm, whose answers to queries join the typed bytes in input_. Time is
 * a counter that moves only when a wait finds nothing, so timeouts cost no real time. An Io holds
 * a reference to its FaultTerminal and must not outlive it.
 */
#include "fault_terminal_io.h"

#include <poll.h>
#include <pthread.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "vterm_text.h"

namespace kobiran {
namespace {

// libvterm's answer to a query for synchronized output: it knows no such mode.
constexpr std::string_view SYNCHRONIZED_OUTPUT_UNKNOWN = "\x1b[?2026;0$y";
// The 2 in place of the 0 reports the mode as known but switched off.
constexpr std::string_view SYNCHRONIZED_OUTPUT_KNOWN = "\x1b[?2026;2$y";

// A call made with `mask` as the signal mask, as ppoll waits: a signal
// raised meanwhile is handled inside it when the mask lets it through.
template <typename Call>
auto with_mask(const sigset_t& mask, Call call) {
    sigset_t previous;
    ::pthread_sigmask(SIG_SETMASK, &mask, &previous);
    auto result = call();
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return result;
}

}  // namespace

// It keeps no state of its own: a second Io from io() would share the same modes, input, faults
// and clock.
class FaultTerminal::Io final : public TerminalIo {
  public:
    explicit Io(FaultTerminal& t) : t_(t) {}

    int input_fd() const override { return -1; }
    int output_fd() const override { return -1; }

    int get_modes(termios& modes) override {
        modes = t_.modes_;
        return 0;
    }
    // The first argument is ignored; the new modes hold at once.
    int set_modes(int, const termios& modes) override {
        t_.modes_ = modes;
        return 0;
    }
    int window_size(winsize& size) override {
        size = {};
        size.ws_col = static_cast<unsigned short>(t_.columns_);
        size.ws_row = static_cast<unsigned short>(t_.rows_);
        return 0;
    }

    int input_events() override {
        // A hang-up hides bytes still queued in input_: read then returns 0, the end of input,
        // without delivering them.
        if (t_.hung_up_) return POLLHUP;
        return t_.input_.empty() ? 0 : POLLIN;
    }
    ssize_t read(char* buffer, std::size_t size) override {
        if (t_.hung_up_) return 0;
        if (t_.input_.empty()) {
            errno = EAGAIN;
            return -1;
        }
        // With "abc" queued and piece_ 1, three reads return one byte each. piece_ must be at
        // least 1, as a read of 0 bytes looks like the end of input.
        const std::size_t n = std::min({size, t_.piece_, t_.input_.size()});
        t_.input_.copy(buffer, n);
        t_.input_.erase(0, n);
        return static_cast<ssize_t>(n);
    }
    void wait_input(int timeout_ms, const sigset_t& mask) override {
        // Queued input ends the wait before a scripted action is taken, so the action stays for a
        // wait that finds no input.
        if (!t_.input_.empty() || t_.hung_up_) return;
        if (!t_.on_wait_.empty()) {
            // Taken off the queue before it runs, so that the action may itself call when_waiting.
            // The clock does not move for this wait.
            std::function<void()> action = std::move(t_.on_wait_.front());
            t_.on_wait_.pop_front();
            with_mask(mask, [&] {
                action();
                return 0;
            });
            return;
        }
        // A negative timeout means no limit, and with no input and no action left nothing could
        // end the wait.
        if (timeout_ms < 0) throw FaultTerminalExhausted();
        t_.now_ += timeout_ms;
    }

    ssize_t write(const char* bytes, std::size_t size) override {
        if (t_.hung_up_) {
            errno = EIO;
            return -1;
        }
        // Scripted faults come before output_drains_: a cut_short fault still takes bytes from a
        // terminal that is otherwise full.
        if (t_.write_faults_.empty()) {
            if (!t_.output_drains_) {
                errno = EAGAIN;  // the terminal takes no more
                return -1;
            }
            t_.show(std::string_view(bytes, size));
            return static_cast<ssize_t>(size);
        }
        WriteFault fault = std::move(t_.write_faults_.front());
        t_.write_faults_.pop_front();
        ssize_t result = -1;
        switch (fault.kind) {
            case WriteFault::Kind::cut_short: {
                // For a write of 3 bytes, a fault of 0 bytes takes 1 and a fault of 9 takes 3.
                const std::size_t n = std::clamp<std::size_t>(fault.bytes, 1, size);
                t_.show(std::string_view(bytes, n));
                result = static_cast<ssize_t>(n);
                break;
            }
            case WriteFault::Kind::eagain:
                errno = EAGAIN;
                break;
            case WriteFault::Kind::fail:
                errno = fault.error;
                break;
        }
        // The action may make calls that change errno, and the program must see the error of the
        // write.
        const int error = errno;
        if (fault.then) fault.then();
        errno = error;
        return result;
    }
    bool wait_output(int timeout_ms, const sigset_t& mask) override {
        return with_mask(mask, [&] {
            if (t_.output_drains_) return true;
            // The count is not reset when the output drains again, so it covers all such waits in
            // the terminal's life: 100 return false and the next one throws.
            if (++t_.output_waits_ > FaultTerminal::MAX_OUTPUT_WAITS) {
                t_.output_drains_ = true;  // the console can still be put back
                throw FaultTerminalExhausted();
            }
            t_.now_ += timeout_ms;
            return false;
        });
    }

    void stop_process() override {
        ++t_.stops_;
        if (t_.on_stop_) t_.on_stop_();
    }
    std::int64_t now_ms() override { return t_.now_; }

  private:
    FaultTerminal& t_;
};

FaultTerminal::FaultTerminal(int columns, int rows) : columns_(columns), rows_(rows) {
    // A terminal in the user's modes: line editing, echo, signals, output
    // processing.
    modes_.c_iflag = ICRNL | IXON;
    modes_.c_oflag = OPOST | ONLCR;
    modes_.c_cflag = CS8 | CREAD;
    modes_.c_lflag = ICANON | ECHO | ISIG | IEXTEN;
    modes_.c_cc[VINTR] = 0x03;
    modes_.c_cc[VSUSP] = 0x1A;
    modes_.c_cc[VMIN] = 1;
    // libvterm takes the rows first, the reverse of this constructor's order.
    vt_ = vterm_new(rows_, columns_);
    if (vt_ == nullptr) throw std::runtime_error("vterm_new failed");
    vterm_set_utf8(vt_, 1);
    // The terminal's answers (device attributes, mode reports) go back to the
    // program as input, as a terminal sends them.
    vterm_output_set_callback(
        vt_,
        [](const char* bytes, size_t length, void* user) {
            auto& t = *static_cast<FaultTerminal*>(user);
            const std::string_view answer(bytes, length);
            // The answer is exchanged only when libvterm delivers it whole in one call; other
            // answers pass unchanged.
            t.input_ += t.synchronized_output_ && answer == SYNCHRONIZED_OUTPUT_UNKNOWN
                            ? SYNCHRONIZED_OUTPUT_KNOWN
                            : answer;
        },
        this);
    VTermScreen* screen = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_reset(screen, 1);
}

FaultTerminal::~FaultTerminal() {
    vterm_free(vt_);
}

std::unique_ptr<TerminalIo> FaultTerminal::io() {
    return std::make_unique<Io>(*this);
}

void FaultTerminal::resize(int columns, int rows) {
    // The size is stored before SIGWINCH is raised, so that whoever reacts to the signal already
    // reads the new one.
    columns_ = columns;
    rows_ = rows;
    vterm_set_size(vt_, rows, columns);
    ::raise(SIGWINCH);
}

void FaultTerminal::hang_up() {
    hung_up_ = true;
}

std::string FaultTerminal::row_text(int row) const {
    std::string out = vterm_text(vterm_obtain_screen(vt_), columns_, rows_, 1, row, columns_);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is
    // erased.
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

bool FaultTerminal::raw() const {
    // Both flags must be off; the other modes are not looked at.
    return (modes_.c_lflag & (ICANON | ECHO)) == 0;
}

void FaultTerminal::show(std::string_view bytes) {
    transcript_ += bytes;
    vterm_input_write(vt_, bytes.data(), bytes.size());
}

}  // namespace kobiran
