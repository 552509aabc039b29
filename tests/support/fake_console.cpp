/*
 * Plays a scripted session to the program: the scripting methods fill queues and the device
 * methods empty them. Bytes and mouse reports can be read at once, while the keys in when_waiting_
 * pass into bytes_ one at a time through wait_for_input. Reading a byte or a mouse report also
 * sets the shift state that shift_state() gives. Output goes both to a raw string and to the
 * screen model.
 */
#include "fake_console.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "dos/cp932.h"

namespace kobiran {
namespace {

// Holds a sum of motions within the 16-bit range: 40000 becomes 32767.
std::int16_t clamp_to_int16(int value) {
    return static_cast<std::int16_t>(std::clamp<int>(
        value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

}  // namespace

FakeConsole::FakeConsole() = default;

void FakeConsole::type_bytes(std::string_view console_bytes, std::uint8_t shift) {
    for (const char c : console_bytes) bytes_.push_back({static_cast<std::uint8_t>(c), shift});
}

void FakeConsole::press(KeyCode code, std::uint8_t shift) {
    if (code == KEY_NONE) throw std::invalid_argument("FakeConsole::press: 0 is not a key");
    // 0x13B is queued as the prefix and 0x3B; a larger code goes high byte first, so 0x82A0 gives
    // 0x82 and 0xA0. Both bytes carry the same shift state.
    if (code >= 0x100 && code <= 0x1FF) {
        bytes_.push_back({REDEFINED_KEY_PREFIX, shift});
        bytes_.push_back({static_cast<std::uint8_t>(code & 0xFF), shift});
    } else if (code > 0x1FF) {
        bytes_.push_back({static_cast<std::uint8_t>(code >> 8), shift});
        bytes_.push_back({static_cast<std::uint8_t>(code & 0xFF), shift});
    } else {
        bytes_.push_back({static_cast<std::uint8_t>(code), shift});
    }
}

void FakeConsole::press_when_waiting(KeyCode code, std::uint8_t shift) {
    if (code == KEY_NONE)
        throw std::invalid_argument("FakeConsole::press_when_waiting: 0 is not a key");
    when_waiting_.push_back({code, shift});
}

void FakeConsole::type_utf8(std::string_view utf8) {
    int dropped = 0;
    const std::string sjis = utf8_to_cp932(utf8, &dropped);
    // A test that types what CP932 cannot hold has a mistake in it: say so.
    if (dropped != 0) throw std::invalid_argument("FakeConsole::type_utf8: text outside CP932");
    type_bytes(sjis);
}

void FakeConsole::mouse(int dx, int dy, std::uint8_t buttons, std::uint8_t shift) {
    mouse_.push_back({dx, dy, buttons, shift});
}

std::string FakeConsole::take_output() {
    return std::exchange(output_, std::string());
}

bool FakeConsole::redefine_function_keys() {
    if (refuse_redefine_) return false;
    redefined_ = true;
    if (state_hook_) state_hook_(true);
    return true;
}

void FakeConsole::restore_function_keys() {
    const bool was = redefined_;
    redefined_ = false;
    // The hook hears only of a real change, so restoring twice calls it once.
    if (was && state_hook_) state_hook_(false);
}

void FakeConsole::leave_for_child() {
    ++flush_count_;
    handed_to_child_ = true;
}

void FakeConsole::enter_after_child() {
    handed_to_child_ = false;
    ++child_handovers_;
}

std::uint8_t FakeConsole::read_console_byte() {
    // An empty queue gives 0 and leaves the shift state as it was; that is why press refuses code
    // 0.
    if (bytes_.empty()) return 0;
    const QueuedByte next = bytes_.front();
    bytes_.pop_front();
    shift_ = next.shift;
    return next.byte;
}

void FakeConsole::flush_type_ahead() {
    // Keys in when_waiting_ stay, because they count as not pressed yet.
    bytes_.clear();
    mouse_.clear();
}

std::uint8_t FakeConsole::shift_state() {
    return shift_;
}

MouseMotion FakeConsole::read_mouse_motion() {
    // One report is taken per call. With none queued the motion is zero and the buttons keep their
    // last state.
    if (!mouse_.empty()) {
        const QueuedMouse report = mouse_.front();
        mouse_.pop_front();
        pending_dx_ += report.dx;
        pending_dy_ += report.dy;
        buttons_ = report.buttons;
        shift_ = report.shift;
    }
    const MouseMotion motion{clamp_to_int16(pending_dx_), clamp_to_int16(pending_dy_)};
    pending_dx_ = 0;
    pending_dy_ = 0;
    return motion;
}

std::uint8_t FakeConsole::mouse_buttons() {
    return buttons_;
}

void FakeConsole::set_mouse_position(int, int) {
    ++mouse_resets_;
}

bool FakeConsole::mouse_event_waiting() {
    return !mouse_.empty();
}

int FakeConsole::cancel_signal() {
    return input_left() ? 0 : cancel_after_script_;
}

bool FakeConsole::wait_for_input(int timeout_ms) {
    if (!bytes_.empty() || !mouse_.empty()) return true;
    if (!when_waiting_.empty()) {
        const QueuedKey key = when_waiting_.front();
        when_waiting_.pop_front();
        press(key.code, key.shift);
        return true;
    }
    // Comes before the throw, so that a wait without limit returns and the caller can find the
    // signal through cancel_signal(). The clock stands still here.
    if (cancel_after_script_ != 0) return false;
    if (timeout_ms < 0) throw ScriptExhausted();
    now_ += timeout_ms;
    return false;
}

void FakeConsole::show_progress() {
    ++progress_count_;
    if (progress_watcher_) progress_watcher_();
}

void FakeConsole::write(std::string_view bytes) {
    output_.append(bytes);
    screen_.feed(bytes);
}

}  // namespace kobiran
