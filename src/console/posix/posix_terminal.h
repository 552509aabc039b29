#pragma once
// The console on a real terminal (xterm and its relatives, the linux console,
// rxvt): raw input decoded into console bytes and mouse reports, output kept
// in the PC-98 screen model and drawn at each flush.
#include <termios.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "console/console_device.h"
#include "console/key_decoder.h"
#include "console/pacer.h"
#include "console/screen_model.h"
#include "console/terminal_renderer.h"
#include "console/virtual_mouse.h"

namespace kobiran {

/// A ConsoleDevice on a terminal given by its input and output descriptors.
///
/// redefine_function_keys enters the program's terminal state: raw mode (the
/// user's modes saved first, and their restore armed for signals and exit),
/// the alternate screen, bracketed paste, the numeric keypad, mouse reports
/// (any motion, SGR form, and SGR pixels where the terminal answers for
/// them). It enters nothing when the user's modes cannot be saved or raw
/// mode cannot be set. It draws the first screen at once: the answers to the
/// terminal queries are taken whenever they come, never typed, and SGR
/// pixels are switched on then. restore_function_keys and every way out
/// leave nothing of it behind. Output is drawn only while in that state;
/// before it (and after) it only goes into the screen model. While the
/// terminal is smaller than 80 x 24 a notice is shown instead and input is
/// discarded (not kept for later; each key thrown away rings the bell),
/// until the terminal is large enough again.
///
/// Ctrl+C, the interrupt key in the program's state, cancels: SIGINT,
/// SIGTERM and SIGHUP (and the terminal found gone) become the
/// cancel_signal. A stop (SIGTSTP) is taken while waiting for input: the
/// program's terminal state is left, the process stops, and once continued
/// it enters the state again and repaints the whole screen from the screen
/// model. The suspend key is off while in the state. A child process (an
/// editor) is handed the terminal the same way: leave_for_child and
/// enter_after_child leave and enter the state as a stop does.
///
/// Frames: every flush sends the cells changed since the last frame.
/// show_progress, called by long work, sends one only when
/// TerminalRenderer::FRAME_INTERVAL_MS have passed since the last, so the
/// terminal is never the pace of the work; the flush before the program
/// waits for input always sends the last.
///
/// During long work (from a show_progress until the program next waits for
/// input) reading without waiting costs next to nothing: a read that finds
/// no byte queued looks at the terminal itself only when
/// INPUT_CHECK_INTERVAL_MS have passed since it last did (no system call in
/// between, and the clock read only now and then), so work that asks for a
/// key between every small step is not slowed down by it. Otherwise every
/// read looks.
///
/// Console bytes come key by key, as from the PC-98 keyboard, where the
/// next key arrives only after the bytes of the one before: after a key that
/// is one byte from 0x81 to 0xFE (a half-width katakana) the next read says
/// that nothing is waiting yet, so the key that follows it is never read as
/// the second byte of a two-byte character.
class PosixTerminal final : public ConsoleDevice {
  public:
    /// Bytes that undo the program's terminal modes, in every way out.
    static constexpr std::string_view RESTORE_BYTES =
        "\x18\x1b[?2004l\x1b[?1016l\x1b[?1006l\x1b[?1003l\x1b[0m\x1b[?25h\x1b[?1049l";
    /// How long after its queries leaving the terminal state waits at most
    /// for answers still on their way (so none reaches the shell as text).
    static constexpr int QUERY_TIMEOUT_MS = 200;
    /// Console bytes kept waiting at most (a huge paste beyond it is dropped).
    static constexpr std::size_t MAX_TYPE_AHEAD = 1 << 16;
    /// A read that finds nothing queued looks at the terminal at most this often.
    static constexpr int INPUT_CHECK_INTERVAL_MS = 1;

    /// A console on the terminal at input_fd / output_fd (normally 0 and 1).
    PosixTerminal(int input_fd, int output_fd, TerminalFlavour flavour, TerminalEncoding encoding);
    /// Puts the terminal back if it is still in the program's state.
    ~PosixTerminal() override;
    PosixTerminal(const PosixTerminal&) = delete;
    PosixTerminal& operator=(const PosixTerminal&) = delete;

    bool redefine_function_keys() override;
    void restore_function_keys() override;
    /// Leaves the program's terminal state as a stop does (the user's modes,
    /// the normal screen, no mouse reports), without stopping.
    void leave_for_child() override;
    /// Enters the state again as after a stop: raw mode, the alternate
    /// screen, mouse reports, the size read anew and a full repaint.
    void enter_after_child() override;
    std::uint8_t read_console_byte() override;
    void flush_type_ahead() override;
    std::uint8_t shift_state() override { return shift_; }
    MouseMotion read_mouse_motion() override;
    std::uint8_t mouse_buttons() override { return mouse_.buttons(); }
    void set_mouse_position(int x, int y) override { mouse_.set_position(x, y); }
    bool mouse_event_waiting() override;
    bool wait_for_input(int timeout_ms) override;
    std::int64_t now_ms() override;
    int cancel_signal() override;
    void write(std::string_view bytes) override { model_.feed(bytes); }
    void flush() override;
    const ScreenModel* screen_model() const override { return &model_; }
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
    bool read_available();
    void take_events();
    void wait_readable(int timeout_ms);
    void await_outstanding_answers();
    void leave_state();
    void suspend();
    void resume();
    void enable_pixel_reports_if_possible();
    void update_size();
    void input_closed();
    void write_all(std::string_view bytes);

    int input_fd_;
    int output_fd_;
    ScreenModel model_;
    TerminalRenderer renderer_;
    KeyDecoder decoder_;
    VirtualMouse mouse_;
    std::deque<QueuedByte> bytes_;
    std::vector<InputEvent> events_;
    std::string frame_;
    std::string pending_bells_;
    std::uint8_t shift_ = 0;
    /// The byte read last was a one-byte key 0x81..0xFE: the next key has
    /// not arrived for the read that follows it.
    bool lone_first_byte_ = false;
    termios saved_{};
    bool active_ = false;
    bool cancels_caught_ = false;
    bool leaving_ = false;  // restore_function_keys waits for answers on their way
    int columns_ = 80;
    int rows_ = 25;
    bool too_small_ = false;
    bool notice_shown_ = false;
    std::int64_t queries_sent_ms_ = 0;  // when the last query whose answer counts went out
    bool answers_complete_ = false;     // the answers to the queries of entering are in
    bool pixel_reports_known_ = false;
    bool pixel_reports_on_ = false;      // switched on at the terminal
    bool pixel_marker_pending_ = false;  // the switch's mark has not come back yet
    int cell_width_ = 0;
    int cell_height_ = 0;
    Pacer frame_pacer_{TerminalRenderer::FRAME_INTERVAL_MS};  // the last frame sent
    Pacer input_pacer_{INPUT_CHECK_INTERVAL_MS};              // the last look at the input
    bool long_work_ = false;    // show_progress was called since the last wait for input
    unsigned quick_reads_ = 0;  // reads during long work that found nothing queued
};

}  // namespace kobiran
