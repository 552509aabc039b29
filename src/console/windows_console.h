#pragma once
// The console on a Windows console window: input records decoded into
// console bytes and mouse reports, output kept in the PC-98 screen model and
// drawn at each flush as virtual-terminal sequences. Pure code over the
// ConsoleHost interface, so that it is built and tested on every platform;
// console/win32 gives the host of a real console.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_device.h"
#include "console/console_records.h"
#include "console/pacer.h"
#include "console/screen_model.h"
#include "console/terminal_renderer.h"
#include "console/virtual_mouse.h"

namespace kobiran {

/// The size of the console window in cells.
struct ConsoleWindowSize {
    int columns = 80;
    int rows = 25;
};

/// The Windows console as the backend uses it.
class ConsoleHost {
  public:
    virtual ~ConsoleHost() = default;

    /// Saves the console's input and output modes and sets the program's:
    /// input as records (no line editing, no echo, Ctrl+C as a key, mouse
    /// and window records, no selection by the mouse), output with
    /// virtual-terminal processing and no automatic wrap. `restore_bytes`
    /// are written whenever the modes are put back, also at exit and after a
    /// crash. False, with nothing changed, when the modes cannot be saved or
    /// set.
    virtual bool enter_program_modes(std::string_view restore_bytes) = 0;
    /// Writes the restore bytes and puts the saved modes back (nothing when
    /// none are saved).
    virtual void restore_modes() = 0;
    /// Appends the records waiting now, without waiting; false when the
    /// console is gone.
    virtual bool read_records(std::vector<ConsoleRecord>& out) = 0;
    /// Waits, without using the processor, until records may be waiting, a
    /// cancel has come, or timeout_ms has passed (negative: no limit).
    virtual void wait(int timeout_ms) = 0;
    /// Writes UTF-8 text and sequences to the console (as UTF-16).
    virtual void write(std::string_view utf8) = 0;
    /// The size of the console window.
    virtual ConsoleWindowSize window_size() = 0;
    /// The signal number of the cancel that has come (Ctrl+C, Ctrl+Break,
    /// the window closed, the session ending); 0 while none has.
    virtual int cancel_signal() = 0;
    /// Records `sig` as the cancel when none has come yet (the interrupt key
    /// read as a record, the console found gone).
    virtual void request_cancel(int sig) = 0;
    /// Milliseconds of a monotonic clock.
    virtual std::int64_t now_ms() = 0;
};

/// A ConsoleDevice on a Windows console.
///
/// redefine_function_keys enters the program's console state: the console's
/// modes saved and the program's set (see ConsoleHost), the alternate screen
/// buffer, and the first screen drawn at once. restore_function_keys and
/// every way out leave nothing of it behind. Output is drawn only while in
/// that state; before it (and after) it only goes into the screen model.
/// While the window is smaller than 80 x 24 a notice is shown instead and
/// input is discarded (each key thrown away rings the bell), until the window
/// is large enough again; a new window size repaints the whole screen.
///
/// Ctrl+C (read as a key), Ctrl+Break and closing the window cancel the run:
/// cancel_signal reports SIGINT, SIGBREAK (Ctrl+Break) or SIGTERM (the window
/// closed, the user logging off), and a wait for input returns at once.
///
/// Console bytes come key by key as from the PC-98 keyboard: after a key that
/// is one byte from 0x81 to 0xFE (a half-width katakana) the next read says
/// that nothing is waiting yet, so the key that follows it is never read as
/// the second byte of a two-byte character.
class WindowsConsole final : public ConsoleDevice {
  public:
    /// Puts the console's modes back.
    static constexpr std::string_view RESTORE_BYTES = "\x1b[0m\x1b[?25h\x1b[?1049l";
    /// Console bytes kept waiting at most (a huge paste beyond it is dropped).
    static constexpr std::size_t MAX_TYPE_AHEAD = 1 << 16;

    /// A console on the host, whose records it decodes.
    explicit WindowsConsole(std::unique_ptr<ConsoleHost> host);
    /// Puts the console back if it is still in the program's state.
    ~WindowsConsole() override;
    WindowsConsole(const WindowsConsole&) = delete;
    WindowsConsole& operator=(const WindowsConsole&) = delete;

    bool redefine_function_keys() override;
    void restore_function_keys() override;
    std::uint8_t read_console_byte() override;
    void flush_type_ahead() override;
    std::uint8_t shift_state() override { return shift_; }
    MouseMotion read_mouse_motion() override;
    std::uint8_t mouse_buttons() override { return mouse_.buttons(); }
    void set_mouse_position(int x, int y) override { mouse_.set_position(x, y); }
    bool mouse_event_waiting() override;
    bool wait_for_input(int timeout_ms) override;
    std::int64_t now_ms() override { return host_->now_ms(); }
    int cancel_signal() override { return host_->cancel_signal(); }
    void write(std::string_view bytes) override { model_.feed(bytes); }
    void flush() override;
    /// The screen model, from which a passing panel (the key guide) is put
    /// back cell by cell.
    const ScreenModel* screen_model() const override { return &model_; }
    /// During long work (a search scanning pages) the console gets at most
    /// one frame per display refresh; the frame before the next wait for
    /// input is always drawn.
    void show_progress() override;

    /// The screen as the program's output left it.
    const ScreenModel& screen() const { return model_; }

  private:
    struct QueuedByte {
        std::uint8_t byte;
        std::uint8_t shift;
        bool starts_key;  // the first byte of a key (or of a character)
    };

    bool input_ready() const { return !bytes_.empty() || mouse_.report_waiting(); }
    void pump();
    void take(const ConsoleRecord& record);
    void queue_key(const InputEvent& event);
    void update_size();

    std::unique_ptr<ConsoleHost> host_;
    ScreenModel model_;
    TerminalRenderer renderer_{TerminalEncoding::utf8};
    ConsoleRecordDecoder decoder_;
    VirtualMouse mouse_;
    std::deque<QueuedByte> bytes_;
    std::vector<ConsoleRecord> records_;
    std::vector<InputEvent> events_;
    std::vector<MouseReport> reports_;
    std::string frame_;
    std::string pending_bells_;
    Pacer frame_pacer_{TerminalRenderer::FRAME_INTERVAL_MS};
    std::uint8_t shift_ = 0;
    bool lone_first_byte_ = false;
    bool active_ = false;
    int columns_ = 80;
    int rows_ = 25;
    bool too_small_ = false;
    bool notice_shown_ = false;
};

}  // namespace kobiran
