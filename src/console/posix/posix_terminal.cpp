#include "console/posix/posix_terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>

#include "console/posix/terminal_restore.h"

namespace kobiran {
namespace {

// Alternate screen, numeric keypad, bracketed paste; then the queries: does
// the terminal know SGR-pixel mouse reports, how large is a cell in pixels,
// and the device attributes, whose answer every terminal gives, last. No one
// waits for the answers: they are taken whenever they come.
constexpr std::string_view ENTER_BYTES = "\x1b[?1049h\x1b>\x1b[?2004h\x1b[?1016$p\x1b[16t\x1b[c";
// Mouse reports: any motion, SGR form (in cells until pixels are known to work).
constexpr std::string_view MOUSE_ON_BYTES = "\x1b[?1003h\x1b[?1006h";
// The switch to pixel reports while cell reports may be on their way: reports
// off, pixels on, a device-attributes query, reports on again. Every report
// that comes before the answer to the query is in cells, every one after it
// in pixels.
constexpr std::string_view PIXEL_REPORTS_SWITCH_BYTES = "\x1b[?1003l\x1b[?1016h\x1b[c\x1b[?1003h";
constexpr std::string_view PIXEL_REPORTS_ON_BYTES = "\x1b[?1016h";
constexpr std::string_view CELL_SIZE_QUERY = "\x1b[16t";
// Entering the state again after a stop: the modes of ENTER_BYTES and
// MOUSE_ON_BYTES, without the queries, whose answers are known.
constexpr std::string_view RESUME_BYTES = "\x1b[?1049h\x1b>\x1b[?2004h\x1b[?1003h\x1b[?1006h";

constexpr cc_t CTRL_C = 0x03;
constexpr int MIN_COLUMNS = 80;
constexpr int MIN_ROWS = 24;
constexpr int MAX_READS_PER_PUMP = 16;
// During long work a read that finds nothing queued reads the clock only
// every so many times (a clock reading costs more than the rest of it).
constexpr unsigned CLOCK_READ_EVERY = 16;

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
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    return raw;
}

}  // namespace

PosixTerminal::PosixTerminal(int input_fd, int output_fd, TerminalFlavour flavour,
                             TerminalEncoding encoding)
    : input_fd_(input_fd), output_fd_(output_fd), renderer_(encoding), decoder_(flavour, encoding) {
    update_size();
}

PosixTerminal::~PosixTerminal() {
    restore_function_keys();
    if (cancels_caught_) posix::release_cancel_signals();
}

bool PosixTerminal::redefine_function_keys() {
    if (active_) return true;
    // Nothing of the state is entered unless its restore is armed: without
    // the user's modes nothing could put the terminal back.
    if (::tcgetattr(input_fd_, &saved_) != 0) return false;
    if (!posix::arm_terminal_restore(input_fd_, output_fd_, saved_, RESTORE_BYTES)) return false;
    cancels_caught_ = true;
    const termios raw = raw_modes(saved_);
    if (::tcsetattr(input_fd_, TCSANOW, &raw) != 0) {
        posix::disarm_terminal_restore();
        return false;
    }
    write_all(ENTER_BYTES);
    write_all(MOUSE_ON_BYTES);
    active_ = true;
    // The first screen is drawn at once; the answers are taken as they come.
    queries_sent_ms_ = now_ms();
    answers_complete_ = false;
    pixel_reports_known_ = false;
    pixel_marker_pending_ = false;
    update_size();
    renderer_.invalidate();
    notice_shown_ = false;
    flush();
    return true;
}

void PosixTerminal::restore_function_keys() {
    if (!active_) return;
    flush();
    await_outstanding_answers();
    active_ = false;
    pixel_reports_on_ = false;
    pixel_marker_pending_ = false;
    mouse_.set_pixel_mode(false, 0, 0);
    if (posix::terminal_restore_armed()) {
        posix::restore_terminal_now();  // writes RESTORE_BYTES, puts the modes back
    } else {
        write_all(RESTORE_BYTES);
        ::tcsetattr(input_fd_, TCSADRAIN, &saved_);
    }
}

std::uint8_t PosixTerminal::read_console_byte() {
    // During long work, with nothing queued and the terminal looked at a
    // moment ago: nothing waits. The clock itself is read every few reads.
    if (long_work_ && bytes_.empty() &&
        (++quick_reads_ % CLOCK_READ_EVERY != 0 || !input_pacer_.due(now_ms()))) {
        lone_first_byte_ = false;
        return 0;
    }
    pump();
    if (lone_first_byte_) {
        // The read for the partner of a one-byte key: the key behind it is a
        // key of its own and has not arrived yet.
        lone_first_byte_ = false;
        if (bytes_.empty() || bytes_.front().starts_key) return 0;
    }
    if (bytes_.empty()) return 0;
    const QueuedByte next = bytes_.front();
    bytes_.pop_front();
    shift_ = next.shift;
    const bool key_ends = bytes_.empty() || bytes_.front().starts_key;
    lone_first_byte_ = next.starts_key && key_ends && next.byte > 0x80 && next.byte < 0xFF;
    return next.byte;
}

void PosixTerminal::flush_type_ahead() {
    pump();
    bytes_.clear();
    lone_first_byte_ = false;
    mouse_.discard_queued();
    decoder_.reset();
}

MouseMotion PosixTerminal::read_mouse_motion() {
    pump();
    const MouseMotion motion = mouse_.read_motion();
    if (mouse_.taken_report()) shift_ = mouse_.shift();
    return motion;
}

bool PosixTerminal::mouse_event_waiting() {
    pump();
    return mouse_.report_waiting();
}

bool PosixTerminal::wait_for_input(int timeout_ms) {
    long_work_ = false;
    flush();
    const std::int64_t deadline = timeout_ms < 0 ? -1 : now_ms() + timeout_ms;
    for (;;) {
        pump();
        if (posix::cancel_signal() != 0) return false;
        if (posix::take_stop_request()) {
            suspend();
            continue;
        }
        if (posix::take_continued()) {
            // Continued after a stop the program could not see coming
            // (SIGSTOP): the terminal may have been used meanwhile.
            resume();
            continue;
        }
        if (posix::take_window_resized()) {
            update_size();
            renderer_.invalidate();
            notice_shown_ = false;
            if (pixel_reports_on_ && active_) write_all(CELL_SIZE_QUERY);
            flush();
            continue;
        }
        if (input_ready()) return true;
        if (!pending_bells_.empty()) flush();  // input thrown away rings at once
        const std::int64_t now = now_ms();
        if (deadline >= 0 && now >= deadline) return false;
        std::int64_t wait = deadline < 0 ? INT_MAX : deadline - now;
        const std::int64_t timer = decoder_.deadline();
        if (timer >= 0) wait = std::min<std::int64_t>(wait, std::max<std::int64_t>(timer - now, 0));
        wait_readable(static_cast<int>(std::min<std::int64_t>(wait, INT_MAX)));
    }
}

int PosixTerminal::cancel_signal() {
    return posix::cancel_signal();
}

std::int64_t PosixTerminal::now_ms() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void PosixTerminal::show_progress() {
    long_work_ = true;
    if (active_ && frame_pacer_.due(now_ms())) flush();
}

void PosixTerminal::flush() {
    if (!active_) return;
    frame_pacer_.happened(now_ms());
    frame_.clear();
    frame_ += pending_bells_;
    pending_bells_.clear();
    if (too_small_) {
        if (!notice_shown_) renderer_.render_size_notice(columns_, rows_, frame_);
        notice_shown_ = true;
    } else {
        renderer_.render(model_, rows_, frame_);
    }
    write_all(frame_);
}

void PosixTerminal::pump() {
    input_pacer_.happened(now_ms());
    if (!read_available()) input_closed();
    const std::int64_t timer = decoder_.deadline();
    if (timer >= 0 && now_ms() >= timer) decoder_.expire(now_ms(), events_);
    take_events();
}

bool PosixTerminal::read_available() {
    char buffer[4096];
    for (int i = 0; i < MAX_READS_PER_PUMP; ++i) {
        pollfd p{input_fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, 0);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return true;
        if (!(p.revents & POLLIN)) return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
        const ssize_t n = ::read(input_fd_, buffer, sizeof buffer);
        if (n > 0) {
            decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), now_ms(), events_);
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        return false;  // end of input, or the terminal has gone
    }
    return true;
}

void PosixTerminal::take_events() {
    const bool discard_input = active_ && too_small_;
    for (const InputEvent& e : events_) {
        switch (e.kind) {
            case InputEvent::Kind::console_bytes:
                if (discard_input) {
                    pending_bells_ = "\x07";  // a key thrown away: the notice says why
                    break;
                }
                if (bytes_.size() + e.length > MAX_TYPE_AHEAD) {
                    pending_bells_ = "\x07";
                    break;
                }
                for (std::uint8_t i = 0; i < e.length; ++i)
                    bytes_.push_back({e.bytes[i], e.shift, i == 0});
                break;
            case InputEvent::Kind::mouse:
                if (!discard_input) mouse_.queue(e.mouse);
                break;
            case InputEvent::Kind::beep:
                pending_bells_ = "\x07";
                break;
            case InputEvent::Kind::mode_report:
                // DECRPM: 1 set, 2 reset, 3 permanently set; 0 and 4 mean unusable.
                if (e.first == 1016) pixel_reports_known_ = e.second >= 1 && e.second <= 3;
                break;
            case InputEvent::Kind::cell_size:
                if (e.first > 0 && e.second > 0) {
                    cell_height_ = e.first;
                    cell_width_ = e.second;
                    if (mouse_.pixel_mode()) mouse_.set_pixel_mode(true, cell_width_, cell_height_);
                }
                break;
            case InputEvent::Kind::device_attributes:
                if (pixel_marker_pending_) {
                    // The mark of the switch: reports from here on are pixels.
                    pixel_marker_pending_ = false;
                    mouse_.set_pixel_mode(true, cell_width_, cell_height_);
                } else {
                    answers_complete_ = true;  // the last answer to the queries
                    enable_pixel_reports_if_possible();
                }
                break;
        }
    }
    events_.clear();
}

void PosixTerminal::wait_readable(int timeout_ms) {
    // The request signals are blocked between the flag test and the wait,
    // and let through only inside ppoll, so that a resize, a stop or a cancel
    // can never slip in unnoticed.
    sigset_t requests, previous;
    sigemptyset(&requests);
    posix::add_request_signals(requests);
    ::pthread_sigmask(SIG_BLOCK, &requests, &previous);
    if (!posix::request_waiting()) {
        pollfd p{input_fd_, POLLIN, 0};
        timespec limit{timeout_ms / 1000, static_cast<long>(timeout_ms % 1000) * 1000000};
        sigset_t during = previous;
        posix::remove_request_signals(during);
        ::ppoll(&p, 1, timeout_ms < 0 ? nullptr : &limit, &during);
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void PosixTerminal::await_outstanding_answers() {
    // Answers still on their way would reach the shell as typed text once the
    // user's modes are back: they are waited for, but never longer than
    // QUERY_TIMEOUT_MS after the queries (a terminal that answers nothing
    // costs at most that, and only a run that short). Nothing is switched on
    // meanwhile. (A terminal found gone meanwhile leaves from inside the wait.)
    if (leaving_) return;
    leaving_ = true;
    const std::int64_t deadline = queries_sent_ms_ + QUERY_TIMEOUT_MS;
    for (;;) {
        pump();
        const std::int64_t now = now_ms();
        // A cancel or a stop waiting ends the wait: it is taken at once.
        if ((answers_complete_ && !pixel_marker_pending_) || now >= deadline ||
            posix::request_waiting())
            break;
        wait_readable(static_cast<int>(deadline - now));
    }
    leaving_ = false;
}

void PosixTerminal::leave_state() {
    if (!active_) return;
    flush();
    await_outstanding_answers();
    write_all(RESTORE_BYTES);
    ::tcsetattr(input_fd_, TCSADRAIN, &saved_);
}

void PosixTerminal::suspend() {
    leave_state();
    posix::stop_process();
    resume();
}

void PosixTerminal::leave_for_child() {
    leave_state();
}

void PosixTerminal::enter_after_child() {
    resume();
}

void PosixTerminal::resume() {
    posix::take_continued();  // the continue that ended the stop
    if (!active_) return;
    const termios raw = raw_modes(saved_);
    ::tcsetattr(input_fd_, TCSANOW, &raw);
    // Pixels before the mouse reports: every report after the stop is pixels.
    if (pixel_reports_on_) write_all(PIXEL_REPORTS_ON_BYTES);
    write_all(RESUME_BYTES);
    update_size();
    renderer_.invalidate();
    notice_shown_ = false;
    flush();
}

void PosixTerminal::enable_pixel_reports_if_possible() {
    if (!active_ || leaving_ || pixel_reports_on_ || !pixel_reports_known_ || !answers_complete_)
        return;
    if (cell_width_ <= 0 || cell_height_ <= 0) return;
    write_all(PIXEL_REPORTS_SWITCH_BYTES);
    queries_sent_ms_ = now_ms();
    pixel_reports_on_ = true;
    pixel_marker_pending_ = true;
}

void PosixTerminal::update_size() {
    winsize ws{};
    if (::ioctl(output_fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) {
        columns_ = ScreenModel::COLUMNS;  // size unknown: take the PC-98 screen's
        rows_ = ScreenModel::ROWS;
    } else {
        columns_ = ws.ws_col;
        rows_ = ws.ws_row;
        if (ws.ws_xpixel > 0 && ws.ws_ypixel > 0) {
            cell_width_ = ws.ws_xpixel / ws.ws_col;
            cell_height_ = ws.ws_ypixel / ws.ws_row;
            if (pixel_reports_on_) mouse_.set_pixel_mode(true, cell_width_, cell_height_);
        }
    }
    too_small_ = columns_ < MIN_COLUMNS || rows_ < MIN_ROWS;
}

void PosixTerminal::input_closed() {
    // The terminal has gone: nothing more can be read or shown. The run is
    // cancelled as on a hangup.
    posix::request_cancel(SIGHUP);
}

void PosixTerminal::write_all(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(output_fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{output_fd_, POLLOUT, 0};
            ::poll(&p, 1, 100);
        } else {
            return;  // the terminal has gone; nothing to show it on
        }
    }
}

}  // namespace kobiran
