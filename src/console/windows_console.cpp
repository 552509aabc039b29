/*
 * Turns waiting console records into queued key bytes and mouse reports, and draws the screen
 * model to the host. Each method that reads input calls pump() first, which takes all waiting
 * records through the decoder, so input moves only when the program asks for it. Output gathers in
 * the model until flush() builds one frame from the pending bell and the picture, or the size
 * notice. The active flag gates all drawing, and a resize found by pump() repaints from there.
 */
#include "console/windows_console.h"

#include <algorithm>
#include <climits>
#include <csignal>

namespace kobiran {
namespace {

// The alternate screen buffer: the user's screen comes back as it was.
constexpr std::string_view ENTER_BYTES = "\x1b[?1049h";

constexpr int MIN_COLUMNS = 80;
constexpr int MIN_ROWS = 24;

}  // namespace

// The host must not be null, as its window size is read here.
WindowsConsole::WindowsConsole(std::unique_ptr<ConsoleHost> host) : host_(std::move(host)) {
    update_size();
}

WindowsConsole::~WindowsConsole() {
    restore_function_keys();
}

bool WindowsConsole::redefine_function_keys() {
    if (active_) return true;
    if (!host_->enter_program_modes(RESTORE_BYTES)) return false;
    // The host already holds the restore bytes at this point, so the screen is not switched before
    // the way back is known.
    host_->write(ENTER_BYTES);
    // Must come before flush(), which draws nothing while this is false.
    active_ = true;
    update_size();
    renderer_.invalidate();
    notice_shown_ = false;
    flush();
    return true;
}

void WindowsConsole::restore_function_keys() {
    if (!active_) return;
    // Draws the last output while the console is still active; after the next line flush() would
    // do nothing.
    flush();
    active_ = false;
    host_->restore_modes();  // writes RESTORE_BYTES, puts the modes back
}

std::uint8_t WindowsConsole::read_console_byte() {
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
    // shift_state() thus belongs to the byte last read, not to the newest key in the queue.
    shift_ = next.shift;
    const bool key_ends = bytes_.empty() || bytes_.front().starts_key;
    // Example: 0xB1 queued alone is returned and sets the flag, the next read gives 0 and clears
    // it, and the read after that takes the next key. A two-byte key has its second byte in front,
    // so key_ends is false.
    lone_first_byte_ = next.starts_key && key_ends && next.byte > 0x80 && next.byte < 0xFF;
    return next.byte;
}

void WindowsConsole::flush_type_ahead() {
    // Fetches what the host still holds, so that it is thrown away too.
    pump();
    bytes_.clear();
    lone_first_byte_ = false;
    mouse_.discard_queued();
    decoder_.reset();
}

MouseMotion WindowsConsole::read_mouse_motion() {
    pump();
    const MouseMotion motion = mouse_.read_motion();
    if (mouse_.taken_report()) shift_ = mouse_.shift();
    return motion;
}

bool WindowsConsole::mouse_event_waiting() {
    pump();
    return mouse_.report_waiting();
}

bool WindowsConsole::wait_for_input(int timeout_ms) {
    flush();
    const std::int64_t deadline = timeout_ms < 0 ? -1 : host_->now_ms() + timeout_ms;
    for (;;) {
        pump();
        // Checked after pump(), which may itself have requested the cancel, and before input, so a
        // cancel wins over waiting keys.
        if (host_->cancel_signal() != 0) return false;
        if (input_ready()) return true;
        if (!pending_bells_.empty()) flush();  // input thrown away rings at once
        const std::int64_t now = host_->now_ms();
        if (deadline >= 0 && now >= deadline) return false;
        const std::int64_t wait =
            deadline < 0 ? -1 : std::min<std::int64_t>(deadline - now, INT_MAX);
        host_->wait(static_cast<int>(wait));
    }
}

void WindowsConsole::show_progress() {
    if (active_ && frame_pacer_.due(host_->now_ms())) flush();
}

void WindowsConsole::flush() {
    if (!active_) return;
    frame_pacer_.happened(host_->now_ms());
    frame_.clear();
    frame_ += pending_bells_;
    pending_bells_.clear();
    if (too_small_) {
        if (!notice_shown_) renderer_.render_size_notice(columns_, rows_, frame_);
        notice_shown_ = true;
    } else {
        renderer_.render(model_, rows_, frame_);
    }
    if (!frame_.empty()) host_->write(frame_);
}

void WindowsConsole::pump() {
    records_.clear();
    if (!host_->read_records(records_)) {
        host_->request_cancel(SIGTERM);  // the console has gone: as a closed window
        return;
    }
    bool resized = false;
    for (const ConsoleRecord& record : records_) {
        if (record.kind == ConsoleRecord::Kind::resize) {
            resized = true;
        } else {
            take(record);
        }
    }
    // Several resize records in a batch cost one repaint. The size is updated first because
    // flush() chooses between notice and picture by it.
    if (resized) {
        update_size();
        renderer_.invalidate();
        notice_shown_ = false;
        flush();
    }
}

void WindowsConsole::take(const ConsoleRecord& record) {
    const bool discard_input = active_ && too_small_;
    if (record.kind == ConsoleRecord::Kind::key) {
        events_.clear();
        // Tested before any discarding, so Ctrl+C also cancels while the size notice is shown.
        if (decoder_.key(record.key, events_)) {
            host_->request_cancel(SIGINT);  // Ctrl+C, read as a key
            return;
        }
        for (const InputEvent& e : events_) {
            if (e.kind == InputEvent::Kind::beep || discard_input) {
                pending_bells_ = "\x07";  // dropped, or thrown away: the notice says why
                continue;
            }
            queue_key(e);
        }
        return;
    }
    if (record.kind == ConsoleRecord::Kind::mouse) {
        reports_.clear();
        decoder_.mouse(record.mouse, reports_);
        if (discard_input) return;
        for (const MouseReport& report : reports_) mouse_.queue(report);
    }
}

void WindowsConsole::queue_key(const InputEvent& e) {
    // A key goes in whole or not at all: with 65535 bytes waiting a one-byte key still fits, a
    // two-byte key is dropped with a bell.
    if (bytes_.size() + e.length > MAX_TYPE_AHEAD) {
        pending_bells_ = "\x07";
        return;
    }
    for (std::uint8_t i = 0; i < e.length; ++i) bytes_.push_back({e.bytes[i], e.shift, i == 0});
}

void WindowsConsole::update_size() {
    const ConsoleWindowSize size = host_->window_size();
    if (size.columns <= 0 || size.rows <= 0) {
        columns_ = ScreenModel::COLUMNS;  // size unknown: take the PC-98 screen's
        rows_ = ScreenModel::ROWS;
    } else {
        columns_ = size.columns;
        rows_ = size.rows;
    }
    too_small_ = columns_ < MIN_COLUMNS || rows_ < MIN_ROWS;
}

}  // namespace kobiran
