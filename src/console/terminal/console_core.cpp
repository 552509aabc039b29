#include "console/terminal/console_core.h"

#include <algorithm>
#include <climits>
#include <csignal>

namespace kobiran {
namespace {

constexpr int MIN_COLUMNS = 80;
constexpr int MIN_ROWS = 24;
// During long work a read that finds nothing queued reads the clock only
// every so many times (a clock reading costs more than the rest of it).
constexpr unsigned CLOCK_READ_EVERY = 16;
// The DEC private mode of synchronized output.
constexpr int SYNCHRONIZED_OUTPUT_MODE = 2026;

}  // namespace

ConsoleCore::ConsoleCore(std::unique_ptr<ConsoleHost> host, const ConsoleModeBytes& mode_bytes,
                         TerminalFlavour flavour, TextEncoding encoding, int line_limit)
    : host_(std::move(host)),
      mode_bytes_(mode_bytes),
      // The linux console has drawn every character one column wide; what
      // it does now its answer to the probe tells.
      renderer_(encoding,
                flavour == TerminalFlavour::linux_console ? WideGlyphs::not_known
                                                          : WideGlyphs::two_columns,
                line_limit),
      key_decoder_(flavour, encoding) {
    update_size();
}

ConsoleCore::~ConsoleCore() {
    restore_function_keys();
}

bool ConsoleCore::redefine_function_keys() {
    if (active_) return true;
    if (!host_->enter_program_modes(mode_bytes_.restore)) return false;
    if (mode_bytes_.enter_after_probe.empty()) {
        host_->write(mode_bytes_.enter);
    } else {
        // The probe draws on the program's screen, which the first frame
        // clears, and is answered before the queries.
        host_->write(std::string(mode_bytes_.enter) + renderer_.wide_glyph_probe() +
                     std::string(mode_bytes_.enter_after_probe));
    }
    active_ = true;
    synchronized_output_ = mode_bytes_.asks_synchronized_output ? Answer::unknown : Answer::no;
    entered_ms_ = host_->now_ms();
    apply_mouse_units();
    update_size();
    renderer_.invalidate();
    notice_shown_ = false;
    // The first screen goes whole at the first flush point (the program's
    // first wait for a key): one frame, not a clear before it.
    return true;
}

void ConsoleCore::restore_function_keys() {
    if (!active_) return;
    flush();
    await_outstanding_answers();
    active_ = false;
    host_->restore_modes();  // writes the restore bytes, puts the modes back
    apply_mouse_units();
}

void ConsoleCore::leave_for_child() {
    leave_state();
}

void ConsoleCore::enter_after_child() {
    resume();
}

std::uint8_t ConsoleCore::read_console_byte() {
    // During long work, with nothing queued and the host looked at a moment
    // ago: nothing waits. The clock itself is read every few reads.
    if (long_work_ && bytes_.empty() &&
        (++quick_reads_ % CLOCK_READ_EVERY != 0 || !input_pacer_.due(host_->now_ms()))) {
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

void ConsoleCore::flush_type_ahead() {
    pump();
    bytes_.clear();
    lone_first_byte_ = false;
    mouse_.discard_queued();
    key_decoder_.reset();
    record_decoder_.reset();
}

MouseMotion ConsoleCore::read_mouse_motion() {
    pump();
    const MouseMotion motion = mouse_.read_motion();
    if (mouse_.taken_report()) shift_ = mouse_.shift();
    return motion;
}

bool ConsoleCore::mouse_event_waiting() {
    pump();
    return mouse_.report_waiting();
}

bool ConsoleCore::wait_for_input(int timeout_ms) {
    long_work_ = false;
    flush();
    const std::int64_t deadline = timeout_ms < 0 ? -1 : host_->now_ms() + timeout_ms;
    for (;;) {
        pump();
        if (host_->cancel_signal() != 0) return false;
        if (host_->take_stop_request()) {
            leave_state();
            host_->stop();
            resume();
            continue;
        }
        if (host_->take_continued()) {
            // Continued after a stop the program could not see coming
            // (SIGSTOP): the terminal may have been used meanwhile.
            resume();
            continue;
        }
        if (input_ready()) return true;
        if (!pending_bells_.empty()) flush();  // input thrown away rings at once
        const std::int64_t now = host_->now_ms();
        if (deadline >= 0 && now >= deadline) return false;
        std::int64_t wait = deadline < 0 ? -1 : deadline - now;
        const std::int64_t timer = key_decoder_.deadline();
        if (timer >= 0) {
            const std::int64_t until_timer = std::max<std::int64_t>(timer - now, 0);
            wait = wait < 0 ? until_timer : std::min(wait, until_timer);
        }
        host_->wait(static_cast<int>(std::min<std::int64_t>(wait, INT_MAX)));
    }
}

void ConsoleCore::show_progress() {
    long_work_ = true;
    if (frame_due()) flush();
}

bool ConsoleCore::frame_due() {
    return active_ && frame_pacer_.due(host_->now_ms());
}

void ConsoleCore::flush() {
    if (!active_) return;
    frame_pacer_.happened(host_->now_ms());
    frame_.clear();
    frame_ += pending_bells_;
    pending_bells_.clear();
    bool in_place = false;
    if (too_small_) {
        if (!notice_shown_) renderer_.render_size_notice(columns_, rows_, frame_);
        notice_shown_ = true;
    } else {
        renderer_.render(model_, rows_, frame_);
        in_place = renderer_.frame_in_place();
    }
    if (frame_.empty()) return;  // nothing changed
    if (!in_place && marks_frames()) {
        frame_.insert(0, FRAME_BEGIN);
        frame_ += FRAME_END;
    }
    if (!host_->write(frame_)) {
        // Part of the frame may be missing on the terminal: what it shows is
        // not known, so the next frame draws everything.
        renderer_.invalidate();
        notice_shown_ = false;
    }
}

bool ConsoleCore::marks_frames() {
    if (synchronized_output_ == Answer::unknown &&
        host_->now_ms() - entered_ms_ >= SYNCHRONIZED_OUTPUT_WAIT_MS)
        synchronized_output_ = Answer::no;  // a terminal that answers nothing
    return synchronized_output_ != Answer::no;
}

void ConsoleCore::pump() {
    input_pacer_.happened(host_->now_ms());
    input_.clear();
    if (!host_->read_input(input_)) host_->request_cancel(host_->gone_signal());
    if (!input_.bytes.empty()) key_decoder_.feed(input_.bytes, host_->now_ms(), events_);
    bool resized = false;
    decode_records(resized);
    const std::int64_t timer = key_decoder_.deadline();
    if (timer >= 0 && host_->now_ms() >= timer) key_decoder_.expire(host_->now_ms(), events_);
    take_events();
    if (host_->take_window_resized()) resized = true;
    if (resized) window_resized();
}

void ConsoleCore::decode_records(bool& resized) {
    for (const ConsoleRecord& record : input_.records) {
        switch (record.kind) {
            case ConsoleRecord::Kind::resize:
                resized = true;
                break;
            case ConsoleRecord::Kind::key:
                if (record_decoder_.key(record.key, events_))
                    host_->request_cancel(SIGINT);  // Ctrl+C, read as a key
                break;
            case ConsoleRecord::Kind::mouse:
                reports_.clear();
                record_decoder_.mouse(record.mouse, reports_);
                for (const MouseReport& report : reports_) {
                    InputEvent e;
                    e.kind = InputEvent::Kind::mouse;
                    e.mouse = report;
                    events_.push_back(e);
                }
                break;
            case ConsoleRecord::Kind::other:
                break;
        }
    }
}

void ConsoleCore::take_events() {
    const bool discard_input = active_ && too_small_;
    for (const InputEvent& e : events_) {
        switch (e.kind) {
            case InputEvent::Kind::console_bytes:
                queue_key(e, discard_input);
                break;
            case InputEvent::Kind::mouse:
                if (!discard_input) mouse_.queue(e.mouse);
                break;
            case InputEvent::Kind::beep:
                ring_bell();
                break;
            case InputEvent::Kind::mode_report:
            case InputEvent::Kind::cell_size:
            case InputEvent::Kind::device_attributes:
                take_answer(e);
                break;
            case InputEvent::Kind::cursor_position:
                // The answer to the wide-glyph probe: a change is shown at once.
                if (renderer_.take_cursor_report(e.first, e.second) && active_ && !leaving_) flush();
                break;
        }
    }
    events_.clear();
}

void ConsoleCore::queue_key(const InputEvent& e, bool discard_input) {
    // A key thrown away (the notice says why) or beyond the type-ahead rings.
    if (discard_input || bytes_.size() + e.length > MAX_TYPE_AHEAD) {
        ring_bell();
        return;
    }
    for (std::uint8_t i = 0; i < e.length; ++i) bytes_.push_back({e.bytes[i], e.shift, i == 0});
}

void ConsoleCore::take_answer(const InputEvent& e) {
    // DECRPM: 1 set, 2 reset (the marks work); 3 permanently set (no marks
    // needed); 0 and 4 mean unusable. The answer to the mode query comes
    // before that to the device attributes, which every terminal gives.
    if (e.kind == InputEvent::Kind::mode_report && e.first == SYNCHRONIZED_OUTPUT_MODE &&
        synchronized_output_ == Answer::unknown)
        synchronized_output_ = e.second == 1 || e.second == 2 ? Answer::yes : Answer::no;
    if (e.kind == InputEvent::Kind::device_attributes && synchronized_output_ == Answer::unknown)
        synchronized_output_ = Answer::no;
    host_->take_answer(e, leaving_ || !active_);
    apply_mouse_units();
}

void ConsoleCore::apply_mouse_units() {
    const MouseUnits units = host_->mouse_units();
    if (units == mouse_units_) return;
    mouse_units_ = units;
    mouse_.set_pixel_mode(units.pixels, units.cell_width, units.cell_height);
}

void ConsoleCore::window_resized() {
    update_size();
    renderer_.invalidate();
    notice_shown_ = false;
    flush();
}

void ConsoleCore::await_outstanding_answers() {
    // Answers still on their way would reach the shell as typed text once the
    // user's modes are back: they are waited for until the host's deadline
    // (a terminal that answers nothing costs at most that, and only a run
    // that short). Nothing is switched on meanwhile, and a request waiting
    // (a cancel, a stop) ends the wait: it is taken at once.
    if (leaving_) return;
    leaving_ = true;
    for (;;) {
        pump();
        const std::int64_t deadline = host_->answers_deadline();
        const std::int64_t now = host_->now_ms();
        if (deadline < 0 || now >= deadline || host_->request_waiting()) break;
        host_->wait(static_cast<int>(std::min<std::int64_t>(deadline - now, INT_MAX)));
    }
    leaving_ = false;
}

void ConsoleCore::leave_state() {
    if (!active_) return;
    flush();
    await_outstanding_answers();
    host_->leave_modes();
}

void ConsoleCore::resume() {
    host_->take_continued();  // the continue that ended the stop
    if (!active_) return;
    if (!host_->resume_modes(mode_bytes_.restore)) {
        active_ = false;  // the modes cannot be taken again: nothing is drawn
        return;
    }
    host_->write(mode_bytes_.resume);
    apply_mouse_units();
    update_size();
    renderer_.invalidate();
    notice_shown_ = false;
    flush();
}

void ConsoleCore::update_size() {
    const ConsoleWindowSize size = host_->window_size();
    if (size.columns <= 0 || size.rows <= 0) {
        columns_ = ScreenModel::COLUMNS;  // size unknown: take the PC-98 screen's
        rows_ = ScreenModel::ROWS;
    } else {
        columns_ = size.columns;
        rows_ = size.rows;
    }
    too_small_ = columns_ < MIN_COLUMNS || rows_ < MIN_ROWS;
    apply_mouse_units();  // a new cell size in pixels
}

}  // namespace kobiran
