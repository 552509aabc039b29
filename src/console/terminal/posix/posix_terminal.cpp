#include "console/terminal/posix/posix_terminal.h"

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "console/terminal/posix/terminal_restore.h"
#include "dos/posix/process_signals.h"

namespace kobiran {
namespace {

// Alternate screen, numeric keypad, bracketed paste; then the queries: does
// the terminal know synchronized output and SGR-pixel mouse reports, how
// large is a cell in pixels, and the device attributes, whose answer every
// terminal gives, last; then mouse reports: any motion, SGR form (in cells
// until pixels are known to work). No one waits for the answers: they are
// taken whenever they come.
constexpr std::string_view ENTER_BYTES =
    "\x1b[?1049h\x1b>\x1b[?2004h\x1b[?2026$p\x1b[?1016$p\x1b[16t\x1b[c\x1b[?1003h\x1b[?1006h";
// The same split where the renderer's wide-glyph probe goes in: on the
// program's screen, before the queries (its answer before theirs).
constexpr std::size_t PROBE_AT = ENTER_BYTES.find("\x1b[?2026$p");
constexpr std::string_view ENTER_BEFORE_PROBE = ENTER_BYTES.substr(0, PROBE_AT);
constexpr std::string_view ENTER_AFTER_PROBE = ENTER_BYTES.substr(PROBE_AT);
// Entering the state again after a stop: the modes of ENTER_BYTES without
// the queries, whose answers are known.
constexpr std::string_view RESUME_BYTES = "\x1b[?1049h\x1b>\x1b[?2004h\x1b[?1003h\x1b[?1006h";
// The switch to pixel reports while cell reports may be on their way: reports
// off, pixels on, a device-attributes query, reports on again. Every report
// that comes before the answer to the query is in cells, every one after it
// in pixels.
constexpr std::string_view PIXEL_REPORTS_SWITCH_BYTES = "\x1b[?1003l\x1b[?1016h\x1b[c\x1b[?1003h";
constexpr std::string_view PIXEL_REPORTS_ON_BYTES = "\x1b[?1016h";
constexpr std::string_view CELL_SIZE_QUERY = "\x1b[16t";

constexpr cc_t CTRL_C = 0x03;
constexpr int MAX_READS_PER_PUMP = 16;
constexpr int SGR_PIXEL_MODE = 1016;

termios raw_modes(const termios& saved) {
    termios raw = saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_cflag |= CS8;
    // ISIG stays: Ctrl+C cancels the run (SIGINT, taken where the program
    // waits) and Ctrl+\ ends it (SIGQUIT, whose handler puts the terminal
    // back). Ctrl+C is the interrupt key whatever the user's modes say (the
    // notice of a small window names it, and a DEL interrupt key would make
    // BS end the run). The console has no suspend key.
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
    raw.c_lflag |= ISIG;
    raw.c_cc[VINTR] = CTRL_C;
    // A read never waits: it gives what is there, or nothing. The interrupt
    // key throws away the input not yet read, so a byte that poll saw may be
    // gone by the time of the read; a read that waited for the next one would
    // hold the cancel (and every other signal's request) until another key.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    return raw;
}

// The request signals blocked for the life of a scope, so that a wait can
// look at the request flags and then wait with them let through only inside
// the wait: a resize, a stop or a cancel can never slip in unnoticed.
class RequestsBlocked {
  public:
    RequestsBlocked() {
        sigset_t requests;
        sigemptyset(&requests);
        posix::add_request_signals(requests);
        ::pthread_sigmask(SIG_BLOCK, &requests, &previous_);
        during_ = previous_;
        posix::remove_request_signals(during_);
        ::pthread_sigmask(SIG_BLOCK, nullptr, &blocked_);
    }
    ~RequestsBlocked() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    RequestsBlocked(const RequestsBlocked&) = delete;
    RequestsBlocked& operator=(const RequestsBlocked&) = delete;

    /// The mask of a wait that the requests end.
    const sigset_t& requests_let_through() const { return during_; }
    /// The mask of a wait that no request ends.
    const sigset_t& requests_held() const { return blocked_; }

  private:
    sigset_t previous_;
    sigset_t during_;
    sigset_t blocked_;
};

const ConsoleModeBytes POSIX_MODE_BYTES{ENTER_BEFORE_PROBE, RESUME_BYTES, PosixTerminal::RESTORE_BYTES,
                                        true, ENTER_AFTER_PROBE};

}  // namespace

PosixTerminalHost::PosixTerminalHost(std::unique_ptr<TerminalIo> io) : io_(std::move(io)) {}

PosixTerminalHost::~PosixTerminalHost() {
    restore_modes();
    if (cancels_caught_) posix::release_cancel_signals();
}

bool PosixTerminalHost::enter_program_modes(std::string_view restore_bytes) {
    if (entered_) return true;
    // Nothing of the state is entered unless its restore is armed: without
    // the user's modes nothing could put the terminal back.
    if (io_->get_modes(saved_) != 0) return false;
    if (!posix::arm_terminal_restore(io_->input_fd(), io_->output_fd(), saved_, restore_bytes))
        return false;
    cancels_caught_ = true;
    const termios raw = raw_modes(saved_);
    if (io_->set_modes(TCSANOW, raw) != 0) {
        posix::disarm_terminal_restore();
        return false;
    }
    restore_bytes_ = restore_bytes;
    entered_ = true;
    // The queries go out with the bytes written next.
    queries_sent_ms_ = io_->now_ms();
    answers_complete_ = false;
    pixel_reports_known_ = false;
    pixel_marker_pending_ = false;
    return true;
}

void PosixTerminalHost::restore_modes() {
    if (!entered_) return;
    entered_ = false;
    pixel_reports_on_ = false;
    pixel_marker_pending_ = false;
    pixels_taken_ = false;
    write(restore_bytes_);
    io_->set_modes(TCSADRAIN, saved_);
    // The ways out have nothing left to do; a stop asked for meanwhile is
    // taken now, with the terminal in the user's modes.
    posix::disarm_terminal_restore();
}

void PosixTerminalHost::leave_modes() {
    if (!entered_) return;
    write(restore_bytes_);
    io_->set_modes(TCSADRAIN, saved_);
}

bool PosixTerminalHost::resume_modes(std::string_view) {
    if (!entered_) return false;
    const termios raw = raw_modes(saved_);
    io_->set_modes(TCSANOW, raw);
    // Pixels before the mouse reports: every report after the stop is pixels.
    if (pixel_reports_on_) write(PIXEL_REPORTS_ON_BYTES);
    return true;
}

bool PosixTerminalHost::read_input(HostInput& in) {
    char buffer[4096];
    for (int i = 0; i < MAX_READS_PER_PUMP; ++i) {
        const int ready = io_->input_events();
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return true;
        if (!(ready & POLLIN)) return (ready & (POLLHUP | POLLERR | POLLNVAL)) == 0;
        const ssize_t n = io_->read(buffer, sizeof buffer);
        if (n > 0) {
            in.bytes.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // Nothing to read on a terminal that is still there: what poll saw
        // was thrown away meanwhile (the interrupt key flushes the input).
        if (n == 0 && (ready & (POLLHUP | POLLERR | POLLNVAL)) == 0) return true;
        return false;  // end of input, or the terminal has gone
    }
    return true;
}

void PosixTerminalHost::wait(int timeout_ms) {
    const RequestsBlocked blocked;
    if (!posix::request_waiting()) io_->wait_input(timeout_ms, blocked.requests_let_through());
}

void PosixTerminalHost::take_answer(const InputEvent& answer, bool leaving) {
    switch (answer.kind) {
        case InputEvent::Kind::mode_report:
            // DECRPM: 1 set, 2 reset, 3 permanently set; 0 and 4 mean unusable.
            if (answer.first == SGR_PIXEL_MODE)
                pixel_reports_known_ = answer.second >= 1 && answer.second <= 3;
            break;
        case InputEvent::Kind::cell_size:
            if (answer.first > 0 && answer.second > 0) {
                cell_height_ = answer.first;
                cell_width_ = answer.second;
            }
            break;
        case InputEvent::Kind::device_attributes:
            if (pixel_marker_pending_) {
                // The mark of the switch: reports from here on are pixels.
                pixel_marker_pending_ = false;
                pixels_taken_ = true;
            } else {
                answers_complete_ = true;  // the last answer to the queries
                enable_pixel_reports_if_possible(leaving);
            }
            break;
        default:
            break;
    }
}

std::int64_t PosixTerminalHost::answers_deadline() {
    if (!entered_ || (answers_complete_ && !pixel_marker_pending_)) return -1;
    return queries_sent_ms_ + QUERY_TIMEOUT_MS;
}

MouseUnits PosixTerminalHost::mouse_units() {
    if (!pixels_taken_) return {};
    return {true, cell_width_, cell_height_};
}

bool PosixTerminalHost::write(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = io_->write(bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            // A terminal that takes nothing for a whole wait while a cancel
            // or a stop waits is given up on: the request is taken, and
            // whatever was not written is drawn again by the next frame.
            const RequestsBlocked blocked;
            const bool request = posix::request_waiting();
            const bool takes = io_->wait_output(
                WRITE_WAIT_MS,
                request ? blocked.requests_held() : blocked.requests_let_through());
            if (!takes && request) return false;
            continue;
        }
        return false;  // the terminal has gone; nothing to show it on
    }
    return true;
}

ConsoleWindowSize PosixTerminalHost::window_size() {
    winsize ws{};
    if (io_->window_size(ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return {0, 0};
    if (ws.ws_xpixel > 0 && ws.ws_ypixel > 0) {
        cell_width_ = ws.ws_xpixel / ws.ws_col;
        cell_height_ = ws.ws_ypixel / ws.ws_row;
    }
    return {ws.ws_col, ws.ws_row};
}

int PosixTerminalHost::cancel_signal() {
    return posix::cancel_signal();
}

void PosixTerminalHost::request_cancel(int sig) {
    posix::request_cancel(sig);
}

int PosixTerminalHost::gone_signal() const {
    // The terminal has gone: nothing more can be read or shown. The run is
    // cancelled as on a hangup.
    return SIGHUP;
}

bool PosixTerminalHost::take_stop_request() {
    return posix::take_stop_request();
}

bool PosixTerminalHost::take_continued() {
    return posix::take_continued();
}

bool PosixTerminalHost::take_window_resized() {
    if (!posix::take_window_resized()) return false;
    // The cell size in pixels may have changed with the window.
    if (pixel_reports_on_ && entered_) write(CELL_SIZE_QUERY);
    return true;
}

bool PosixTerminalHost::request_waiting() {
    return posix::request_waiting();
}

void PosixTerminalHost::stop() {
    io_->stop_process();
}

void PosixTerminalHost::enable_pixel_reports_if_possible(bool leaving) {
    if (!entered_ || leaving || pixel_reports_on_ || !pixel_reports_known_ || !answers_complete_)
        return;
    if (cell_width_ <= 0 || cell_height_ <= 0) return;
    write(PIXEL_REPORTS_SWITCH_BYTES);
    queries_sent_ms_ = io_->now_ms();
    pixel_reports_on_ = true;
    pixel_marker_pending_ = true;
}

PosixTerminal::PosixTerminal(int input_fd, int output_fd, TerminalFlavour flavour,
                             TextEncoding encoding)
    : PosixTerminal(std::make_unique<SystemTerminalIo>(input_fd, output_fd), flavour, encoding) {}

PosixTerminal::PosixTerminal(std::unique_ptr<TerminalIo> io, TerminalFlavour flavour,
                             TextEncoding encoding)
    : ConsoleCore(std::make_unique<PosixTerminalHost>(std::move(io)), POSIX_MODE_BYTES, flavour,
                  encoding) {}

}  // namespace kobiran
