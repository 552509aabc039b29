#pragma once
// The console as the core of the program sees it: the PC-98 console with the
// DOS direct console I/O, the keyboard shift-state byte and the mouse driver.
// One implementation drives a real terminal (console/posix), one drives the
// Windows console, and the tests use a scripted fake (tests/support).
#include <cstdint>
#include <string_view>

namespace kobiran {

class ScreenModel;

/// Motion counters of the mouse driver: mickeys moved since the last reading.
struct MouseMotion {
    std::int16_t dx = 0;
    std::int16_t dy = 0;  // positive = towards the user (down)
};

/// Mouse button bits as the driver reports them.
inline constexpr std::uint8_t MOUSE_LEFT = 1;
inline constexpr std::uint8_t MOUSE_RIGHT = 2;

class ConsoleDevice {
public:
    virtual ~ConsoleDevice() = default;

    /// Enters the program's console state: the user's state saved, keys made to
    /// send their codes, mouse reports on. Called once at start-up. Returns
    /// false, with nothing changed, when the state cannot be entered because
    /// the user's state cannot be saved and put back afterwards.
    virtual bool redefine_function_keys() = 0;
    /// Puts back what redefine_function_keys saved. Safe to call more than
    /// once and without a previous redefine.
    virtual void restore_function_keys() = 0;

    /// Hands the terminal to a child process that runs in its foreground (an
    /// editor): what was written so far is shown, then the program's console
    /// state is left completely, as at the end of a run, so that the child
    /// finds the screen, the modes and the mouse as the user had them. The
    /// output written meanwhile is kept, and shown once the state is entered
    /// again. By default restore_function_keys.
    virtual void leave_for_child() {
        flush();
        restore_function_keys();
    }
    /// Takes the terminal back once the child has ended: the program's
    /// console state entered again (with the window's size as it is now) and
    /// the whole screen repainted from what the program wrote. By default
    /// redefine_function_keys.
    virtual void enter_after_child() { redefine_function_keys(); }

    /// DOS function 06h with DL = 0FFh: the next console byte, or 0 when no
    /// byte is waiting. Never blocks. A redefined key arrives as 0xFF followed
    /// by its code byte; text arrives as Shift-JIS bytes.
    virtual std::uint8_t read_console_byte() = 0;
    /// DOS function 0Ch: discards every byte and mouse event typed ahead.
    virtual void flush_type_ahead() = 0;
    /// Keyboard shift state (MOD_* bits) that belongs to the key or mouse
    /// event delivered last.
    virtual std::uint8_t shift_state() = 0;

    /// Mouse driver function 0Bh: motion since the last reading. Each call
    /// first takes at most one waiting mouse report into the driver, so a
    /// press and its release are seen by two separate readings.
    virtual MouseMotion read_mouse_motion() = 0;
    /// Mouse driver function 3: MOUSE_LEFT / MOUSE_RIGHT bits held now.
    virtual std::uint8_t mouse_buttons() = 0;
    /// Mouse driver function 4. A terminal pointer cannot be moved, so this
    /// resets the driver's own position only.
    virtual void set_mouse_position(int x, int y) = 0;
    /// True while a mouse report waits that read_mouse_motion has not taken.
    virtual bool mouse_event_waiting() = 0;

    /// Waits, without using the processor, until a console byte or a mouse
    /// report may be waiting, or until timeout_ms has passed (negative: no
    /// limit). Output written so far is shown on the screen first.
    /// Returns true when input arrived.
    virtual bool wait_for_input(int timeout_ms) = 0;
    /// Milliseconds of a monotonic clock (the fake's clock in tests).
    virtual std::int64_t now_ms() = 0;
    /// The number of the signal (<csignal>) by which the user or the system
    /// asked the run to end: SIGINT for Ctrl+C, SIGTERM, SIGHUP when the
    /// terminal closed; 0 while none has. Once set it stays set, and
    /// wait_for_input returns at once.
    virtual int cancel_signal() = 0;

    /// Console output: bytes as the PC-98 console takes them (the program's
    /// escape sequences and Shift-JIS text).
    virtual void write(std::string_view bytes) = 0;
    /// Shows everything written so far on the screen.
    virtual void flush() = 0;
    /// The screen as the output written so far has left it, when this
    /// console keeps one (a panel drawn over the screen is taken away again
    /// from it); nullptr otherwise.
    virtual const ScreenModel* screen_model() const { return nullptr; }
    /// Called by long work that waits for nothing (a search scanning page
    /// after page) after each step the user may watch: what has been written
    /// is shown when a display refresh has passed since the last frame, and
    /// otherwise waits for a later one. Whatever waits is shown at the latest
    /// by the next flush, which comes before the program waits for input.
    /// By default nothing is shown early.
    virtual void show_progress() {}
    /// Asked by long work before it draws a step for the user to watch: true
    /// when show_progress would show a frame now, so that a step drawn now
    /// reaches the screen; false when it would only wait for a later one (the
    /// work may then pass over drawing the step). A console that shows every
    /// step, without frame pacing, always answers true. By default true.
    virtual bool frame_due() { return true; }
};

}  // namespace kobiran
