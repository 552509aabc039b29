#pragma once
// A scripted console for tests: console bytes, shift states, mouse reports
// and the passing of time go in; the screen model and the raw output come out.
#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "console/console_device.h"
#include "console/key_codes.h"
#include "console/terminal/screen_model.h"

namespace kobiran {

/// Thrown by FakeConsole::wait_for_input when a test waits without limit
/// and nothing more is scripted, so a test can never hang.
struct ScriptExhausted : std::runtime_error {
    ScriptExhausted() : std::runtime_error("fake console: waited for input with none scripted") {}
};

class FakeConsole : public ConsoleDevice {
public:
    FakeConsole();

    // --- scripting -------------------------------------------------------
    /// Queues console bytes as DOS function 06h would deliver them, with the
    /// shift state that shift_state() reports once the first of them is read.
    void type_bytes(std::string_view console_bytes, std::uint8_t shift = 0);
    /// Queues one key code: 0xFF + code byte for 0x100..0x1FF, two bytes for
    /// a Shift-JIS character, one byte otherwise.
    void press(KeyCode code, std::uint8_t shift = 0);
    /// Queues a key that arrives only while the program waits for input
    /// (wait_for_input), one key per wait, after everything queued before it
    /// has been read: a program that looks for keys without waiting (poll_key)
    /// does not see it before then. This is a key pressed once the program
    /// shows that it waits, as at a stop of the search.
    void press_when_waiting(KeyCode code, std::uint8_t shift = 0);
    /// Queues UTF-8 text as the Shift-JIS bytes the input method delivers.
    void type_utf8(std::string_view utf8);
    /// Queues one mouse report: motion in mickeys and the buttons held after it.
    void mouse(int dx, int dy, std::uint8_t buttons, std::uint8_t shift = 0);
    /// Moves the fake clock on.
    void advance_time(std::int64_t ms) { now_ += ms; }
    /// The run is cancelled by `sig` once everything scripted before has
    /// been read: from then on cancel_signal() reports it.
    void cancel_after_script(int sig) { cancel_after_script_ = sig; }
    /// redefine_function_keys fails (the console state cannot be entered).
    void refuse_redefine() { refuse_redefine_ = true; }
    /// Called at every show_progress, as a terminal would be shown a frame
    /// there (for tests that look at what long work lets the user see).
    void on_progress(std::function<void()> watcher) { progress_watcher_ = std::move(watcher); }
    /// Called with the new state whenever the console enters or leaves the
    /// program's state.
    void on_state_change(std::function<void(bool redefined)> hook) { state_hook_ = std::move(hook); }

    // --- observation -----------------------------------------------------
    ScreenModel& screen() { return screen_; }
    const ScreenModel& screen() const { return screen_; }
    /// Every byte written since the last take_output().
    std::string take_output();
    const std::string& output() const { return output_; }
    bool redefined() const { return redefined_; }
    int flush_count() const { return flush_count_; }
    /// True while scripted input has not all been read.
    bool input_left() const { return !bytes_.empty() || !mouse_.empty() || !when_waiting_.empty(); }
    int progress_count() const { return progress_count_; }
    int mouse_resets() const { return mouse_resets_; }
    /// True between leave_for_child and enter_after_child.
    bool handed_to_child() const { return handed_to_child_; }
    /// How often the console was handed to a child and taken back.
    int child_handovers() const { return child_handovers_; }

    // --- ConsoleDevice ---------------------------------------------------
    bool redefine_function_keys() override;
    void restore_function_keys() override;
    void leave_for_child() override;
    void enter_after_child() override;
    std::uint8_t read_console_byte() override;
    void flush_type_ahead() override;
    std::uint8_t shift_state() override;
    MouseMotion read_mouse_motion() override;
    std::uint8_t mouse_buttons() override;
    void set_mouse_position(int x, int y) override;
    bool mouse_event_waiting() override;
    /// Returns at once when input is queued; otherwise advances the clock by
    /// the timeout and returns false, or throws ScriptExhausted when the
    /// timeout is negative.
    bool wait_for_input(int timeout_ms) override;
    std::int64_t now_ms() override { return now_; }
    int cancel_signal() override;
    void write(std::string_view bytes) override;
    void flush() override { ++flush_count_; }
    const ScreenModel* screen_model() const override { return &screen_; }
    void show_progress() override;

private:
    struct QueuedByte {
        std::uint8_t byte;
        std::uint8_t shift;
    };
    struct QueuedKey {
        KeyCode code;
        std::uint8_t shift;
    };
    struct QueuedMouse {
        int dx, dy;
        std::uint8_t buttons, shift;
    };
    std::deque<QueuedByte> bytes_;
    std::deque<QueuedMouse> mouse_;
    std::deque<QueuedKey> when_waiting_;
    ScreenModel screen_;
    std::string output_;
    std::int64_t now_ = 0;
    std::uint8_t shift_ = 0;
    std::uint8_t buttons_ = 0;
    int pending_dx_ = 0;
    int pending_dy_ = 0;
    bool redefined_ = false;
    bool refuse_redefine_ = false;
    int cancel_after_script_ = 0;
    std::function<void(bool)> state_hook_;
    int flush_count_ = 0;
    int progress_count_ = 0;
    std::function<void()> progress_watcher_;
    int mouse_resets_ = 0;
    bool handed_to_child_ = false;
    int child_handovers_ = 0;
};

}  // namespace kobiran
