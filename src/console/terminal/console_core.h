#pragma once
// The console on a real screen, the same on every platform: the input a host
// hands over decoded into console bytes and mouse reports, output kept in
// the PC-98 screen model and drawn at each flush point. Pure code over the
// ConsoleHost interface (console_host.h), so that it is built and tested on
// every platform, also on a host that injects faults.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_device.h"
#include "console/terminal/console_host.h"
#include "console/terminal/console_records.h"
#include "console/terminal/key_decoder.h"
#include "console/terminal/pacer.h"
#include "console/terminal/screen_model.h"
#include "console/terminal/terminal_renderer.h"
#include "console/terminal/virtual_mouse.h"

namespace kobiran {

/// The bytes that switch a host's terminal into the program's modes and
/// out of them: written after the host has entered its modes, after it has
/// taken them again (a stop, a child), and whenever the modes are put back.
struct ConsoleModeBytes {
    std::string_view enter;
    std::string_view resume;
    std::string_view restore;
    /// The enter bytes ask the terminal whether it takes synchronized output
    /// (DEC mode 2026); its answer comes as a mode report.
    bool asks_synchronized_output = false;
    /// Where not empty, the terminal answers cursor position requests: the
    /// renderer's wide-glyph probe is sent after `enter`, and then these
    /// bytes (the queries, whose answers come after the probe's).
    std::string_view enter_after_probe = {};
};

/// A ConsoleDevice over a ConsoleHost.
///
/// redefine_function_keys enters the program's console state: the host's
/// modes (see ConsoleHost::enter_program_modes) and the mode bytes; the
/// first screen is drawn whole at the next flush point, as one frame.
/// restore_function_keys and every way out leave
/// nothing of it behind. Output is drawn only while in that state; before it
/// (and after) it only goes into the screen model. While the window is
/// smaller than 80 x 24 a notice is shown instead and input is discarded
/// (not kept for later; each key thrown away rings the bell), until the
/// window is large enough again; a new window size repaints the whole
/// screen.
///
/// A cancel (Ctrl+C, read as a key or as a signal, a hang-up, the window
/// closed) becomes the cancel_signal, and a wait for input then returns at
/// once. A stop is taken while waiting for input: the state is left, the
/// process stops, and once continued the state is entered again and the
/// whole screen repainted from the screen model. A child process (an editor)
/// is handed the terminal the same way: leave_for_child and
/// enter_after_child leave and enter the state as a stop does.
///
/// Frames: every flush sends the cells changed since the last frame, in one
/// write; a frame that did not all reach the terminal makes the next one a
/// full repaint. show_progress, called by long work, sends one only when
/// TerminalRenderer::FRAME_INTERVAL_MS have passed since the last, so the
/// terminal is never the pace of the work; the flush before the program
/// waits for input always sends the last. Where the terminal has said that
/// it takes synchronized output (DEC mode 2026), each frame is sent between
/// its begin and end marks, so that the terminal shows it whole (and anyone
/// who reads the terminal knows where a frame ends); a frame that only
/// writes on from the cursor (TerminalRenderer::frame_in_place: a typed
/// character) goes without them, as it cannot be seen half drawn. While the
/// answer is still on its way (the first screen) the marks are sent too: a
/// terminal that does not know the mode ignores them, as every terminal
/// ignores a private mode it does not know. Once the terminal has answered
/// otherwise, or has not answered within SYNCHRONIZED_OUTPUT_WAIT_MS, no
/// marks are sent. Where the terminal answers the renderer's wide-glyph
/// probe, the answer sets what the renderer assumes of wide characters (on
/// the linux console, until then, nothing); a change repaints the whole
/// screen.
///
/// During long work (from a show_progress until the program next waits for
/// input) reading without waiting costs next to nothing: a read that finds
/// no byte queued looks at the host only when INPUT_CHECK_INTERVAL_MS have
/// passed since it last did (the clock itself read only now and then).
///
/// Console bytes come key by key, as from the PC-98 keyboard, where the next
/// key arrives only after the bytes of the one before: after a key that is
/// one byte from 0x81 to 0xFE (a half-width katakana) the next read says that
/// nothing is waiting yet, so the key that follows it is never read as the
/// second byte of a two-byte character.
class ConsoleCore : public ConsoleDevice {
  public:
    /// Console bytes kept waiting at most (a huge paste beyond it is dropped).
    static constexpr std::size_t MAX_TYPE_AHEAD = 1 << 16;
    /// A read that finds nothing queued during long work looks at the host
    /// at most this often.
    static constexpr int INPUT_CHECK_INTERVAL_MS = 1;
    /// The marks around a frame on a terminal with synchronized output.
    static constexpr std::string_view FRAME_BEGIN = "\x1b[?2026h";
    static constexpr std::string_view FRAME_END = "\x1b[?2026l";
    /// How long after entering frames are marked while the terminal has not
    /// said whether it takes synchronized output.
    static constexpr int SYNCHRONIZED_OUTPUT_WAIT_MS = 200;

    /// A console on `host`, whose terminal bytes are of the given family and
    /// encoding (a host of console records: xterm and UTF-8); `line_limit`
    /// as TerminalRenderer takes it (0: none).
    ConsoleCore(std::unique_ptr<ConsoleHost> host, const ConsoleModeBytes& mode_bytes,
                TerminalFlavour flavour, TextEncoding encoding, int line_limit = 0);
    /// Puts the console back if it is still in the program's state.
    ~ConsoleCore() override;
    ConsoleCore(const ConsoleCore&) = delete;
    ConsoleCore& operator=(const ConsoleCore&) = delete;

    bool redefine_function_keys() override;
    void restore_function_keys() override;
    /// Leaves the program's state as a stop does (the user's modes, the
    /// normal screen, no mouse reports), without stopping.
    void leave_for_child() override;
    /// Enters the state again as after a stop: the program's modes, the size
    /// read anew and a full repaint.
    void enter_after_child() override;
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
    void show_progress() override;
    /// True while in the program's state when a refresh has passed since the
    /// last frame.
    bool frame_due() override;

    /// The screen as the program's output left it.
    const ScreenModel& screen() const { return model_; }
    /// True once the terminal has said that it takes synchronized output.
    bool synchronized_output() const { return synchronized_output_ == Answer::yes; }

  private:
    struct QueuedByte {
        std::uint8_t byte;
        std::uint8_t shift;
        bool starts_key;  // the first byte of a key (or of a character)
    };

    enum class Answer : std::uint8_t { unknown, yes, no };

    bool marks_frames();
    bool input_ready() const { return !bytes_.empty() || mouse_.report_waiting(); }
    void pump();
    void decode_records(bool& resized);
    void take_events();
    void queue_key(const InputEvent& e, bool discard_input);
    void take_answer(const InputEvent& e);
    void apply_mouse_units();
    void window_resized();
    void await_outstanding_answers();
    void leave_state();
    void resume();
    void update_size();
    void ring_bell() { pending_bells_ = "\x07"; }

    std::unique_ptr<ConsoleHost> host_;
    ConsoleModeBytes mode_bytes_;
    ScreenModel model_;
    TerminalRenderer renderer_;
    KeyDecoder key_decoder_;
    ConsoleRecordDecoder record_decoder_;
    VirtualMouse mouse_;
    MouseUnits mouse_units_;
    std::deque<QueuedByte> bytes_;
    HostInput input_;
    std::vector<InputEvent> events_;
    std::vector<MouseReport> reports_;
    std::string frame_;
    std::string pending_bells_;
    std::uint8_t shift_ = 0;
    /// The byte read last was a one-byte key 0x81..0xFE: the next key has
    /// not arrived for the read that follows it.
    bool lone_first_byte_ = false;
    bool active_ = false;
    bool leaving_ = false;  // waiting for answers on their way before leaving
    Answer synchronized_output_ = Answer::no;
    std::int64_t entered_ms_ = 0;
    int columns_ = 80;
    int rows_ = 25;
    bool too_small_ = false;
    bool notice_shown_ = false;
    Pacer frame_pacer_{TerminalRenderer::FRAME_INTERVAL_MS};  // the last frame sent
    Pacer input_pacer_{INPUT_CHECK_INTERVAL_MS};              // the last look at the input
    bool long_work_ = false;    // show_progress was called since the last wait for input
    unsigned quick_reads_ = 0;  // reads during long work that found nothing queued
};

}  // namespace kobiran
