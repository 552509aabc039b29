#pragma once
// A console without a terminal: the keys of a script go in as the PC-98
// console delivers them, the program's output goes into the screen model,
// and the screen is kept at the moment the program waits for a key that the
// script no longer has. The run is then cancelled, so it ends cleanly.
#include <csignal>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/console_device.h"
#include "console/terminal/screen_model.h"

namespace kobiran {

/// One key of a script: its console bytes (0xFF and the code byte for a
/// redefined key, one or two Shift-JIS bytes for a character) and the shift
/// state held with it.
struct ScriptedKey {
    std::string bytes;
    std::uint8_t shift = 0;
};

/// A ConsoleDevice that plays a list of keys (see the top of this file).
/// The mouse never moves; the clock moves only when the program waits with
/// a timeout.
class ScriptedConsole final : public ConsoleDevice {
  public:
    /// The signal the run is cancelled with once the script is over.
    static constexpr int END_OF_SCRIPT_SIGNAL = SIGINT;

    explicit ScriptedConsole(std::vector<ScriptedKey> keys);

    /// The screen at the moment the program first waited for a key after the
    /// last one was read; empty when that never happened (the keys ended the
    /// run, or the run ended before it read them all).
    const std::optional<ScreenModel>& final_screen() const { return final_screen_; }
    /// Keys of the script not read by the program.
    std::size_t keys_left() const { return keys_.size(); }
    /// Keys of the script read so far.
    std::size_t keys_read() const { return keys_read_; }

    bool redefine_function_keys() override { return true; }
    void restore_function_keys() override {}
    std::uint8_t read_console_byte() override;
    void flush_type_ahead() override;
    std::uint8_t shift_state() override { return shift_; }
    MouseMotion read_mouse_motion() override { return {}; }
    std::uint8_t mouse_buttons() override { return 0; }
    void set_mouse_position(int, int) override {}
    bool mouse_event_waiting() override { return false; }
    bool wait_for_input(int timeout_ms) override;
    std::int64_t now_ms() override { return now_ms_; }
    int cancel_signal() override { return cancelled_ ? END_OF_SCRIPT_SIGNAL : 0; }
    void write(std::string_view bytes) override { screen_.feed(bytes); }
    void flush() override {}
    const ScreenModel* screen_model() const override { return &screen_; }

  private:
    std::deque<ScriptedKey> keys_;
    std::size_t position_ = 0;  // bytes of keys_.front() read
    std::size_t keys_read_ = 0;
    std::uint8_t shift_ = 0;
    /// The key read last was one byte 0x81..0xFE (a half-width katakana):
    /// the next read finds nothing waiting, as on the PC-98, where the next
    /// key comes only after it, so it never becomes the second byte of a pair.
    bool lone_first_byte_ = false;
    std::int64_t now_ms_ = 0;
    bool cancelled_ = false;
    ScreenModel screen_;
    std::optional<ScreenModel> final_screen_;
};

/// Reads a list of keys given by name (each argument one entry):
/// Up Down Left Right Home End PgUp PgDn Ins Del BS Tab Enter Esc Space,
/// F1 to F10, Shift+F1 to Shift+F10, Ctrl+Up Ctrl+Down Ctrl+PgUp Ctrl+PgDn
/// Ctrl+Home; "NAME*N" repeats a key N times; any other entry is text, typed
/// character by character (UTF-8, as from the input method), and "text:WORD"
/// types WORD even when it is a key name. False, with the offending entry in
/// *error, for text that Shift-JIS cannot hold, a bad count, or an empty entry.
bool parse_key_names(const std::vector<std::string>& names, std::vector<ScriptedKey>& keys,
                     std::string* error);

}  // namespace kobiran
