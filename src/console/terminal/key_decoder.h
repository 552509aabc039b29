#pragma once
// Terminal input to console input: the bytes a terminal sends for keys, text,
// mouse reports and replies, turned into what the PC-98 console delivers (a
// redefined key as 0xFF + its code byte, text as Shift-JIS bytes), each with
// the shift state that belongs to it. Pure code: the caller supplies the bytes
// and the clock.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dos/text_encoding.h"

namespace kobiran {

/// The key forms a terminal family sends beyond the xterm ones every
/// terminal shares.
enum class TerminalFlavour : std::uint8_t { xterm, rxvt, linux_console };

/// The family named by a TERM value: "rxvt..." (and "...rxvt...") is rxvt,
/// "linux..." the linux console, everything else xterm.
TerminalFlavour terminal_flavour(std::string_view term);

/// The bits of a mouse report's button byte.
inline constexpr int REPORT_BUTTON_BITS = 3;  ///< the button: 0 left, 1 middle, 2 right
inline constexpr int REPORT_LEFT = 0;
inline constexpr int REPORT_RIGHT = 2;
inline constexpr int REPORT_NO_BUTTON = 3;  ///< motion without a button; the old form's release
inline constexpr int REPORT_SHIFT = 4;
inline constexpr int REPORT_ALT = 8;
inline constexpr int REPORT_CTRL = 16;
inline constexpr int REPORT_MOTION = 32;
inline constexpr int REPORT_WHEEL = 64;
inline constexpr int REPORT_EXTRA_BUTTON = 128;  ///< buttons 8 to 11

/// A mouse report as the terminal sends it (SGR "CSI < b;x;y M/m", or the
/// older "CSI M" form).
struct MouseReport {
    int button = 0;  ///< button byte: bits 0-1 button, 4 Shift, 8 Alt, 16 Ctrl, 32 motion, 64 wheel
    int x = 0;       ///< 1-based column (pixels in SGR-pixel mode)
    int y = 0;       ///< 1-based row (pixels in SGR-pixel mode)
    bool release = false;  ///< "m" final, or the old form's release code
    bool operator==(const MouseReport&) const = default;
};

/// One decoded piece of terminal input.
struct InputEvent {
    enum class Kind : std::uint8_t {
        console_bytes,      ///< bytes for the console input (a key or one character)
        mouse,              ///< a mouse report
        beep,               ///< input was dropped: ring the terminal's bell
        mode_report,        ///< reply to a mode query: first = mode, second = state
        cell_size,          ///< reply with the cell size: first = height, second = width (pixels)
        device_attributes,  ///< reply to the device-attributes query (answers come in order)
        cursor_position,    ///< cursor position report off row 1: first = row, second = column
    };
    Kind kind = Kind::console_bytes;
    std::array<std::uint8_t, 2> bytes{};  ///< console bytes (console_bytes)
    std::uint8_t length = 0;              ///< how many of bytes are used (1 or 2)
    std::uint8_t shift = 0;               ///< MOD_* bits of the key (console_bytes, mouse)
    MouseReport mouse;                    ///< the report (mouse)
    int first = 0;                        ///< see Kind
    int second = 0;                       ///< see Kind
    bool operator==(const InputEvent&) const = default;
};

/// The console bytes of one UTF-8 character typed as text (a character with
/// no CP932 form, or one whose single byte the console cannot deliver, gives
/// false: it is dropped with a beep).
bool console_text_event(std::string_view utf8_char, InputEvent& event);

/// Decodes terminal bytes as tmux does: a table of sequences, a parser that
/// answers complete / partial / not mine, and a timer for what stays partial
/// (a lone ESC, part of a sequence, part of a character).
class KeyDecoder {
  public:
    /// How long, in milliseconds after the last byte, a partial input waits.
    static constexpr int PARTIAL_TIMEOUT_MS = 35;
    /// How long, in milliseconds after the last byte, a paste whose end mark
    /// has not come stays a paste: then its end mark is taken as lost.
    static constexpr int PASTE_TIMEOUT_MS = 500;
    /// Longest sequence kept; a longer one is swallowed in pieces, up to and
    /// including its final byte, however long it is.
    static constexpr std::size_t MAX_SEQUENCE = 64;

    /// A decoder for one terminal.
    KeyDecoder(TerminalFlavour flavour, TextEncoding encoding);

    /// Takes bytes read from the terminal at now_ms and appends what they
    /// complete to `out`; a partial rest is kept for the next call.
    void feed(std::string_view bytes, std::int64_t now_ms, std::vector<InputEvent>& out);
    /// When the kept bytes are decided without more input (now_ms of the last
    /// byte + PARTIAL_TIMEOUT_MS), or else when a paste in progress is taken
    /// as over (the last byte + PASTE_TIMEOUT_MS); -1 when neither waits.
    std::int64_t deadline() const;
    /// Decides the kept bytes once now_ms has reached their time: a lone ESC
    /// is the ESC key, a partial sequence is swallowed, a partial character
    /// is dropped with a beep (a lone Shift-JIS first byte is delivered).
    /// A paste quiet for PASTE_TIMEOUT_MS is over.
    void expire(std::int64_t now_ms, std::vector<InputEvent>& out);
    /// Forgets kept bytes and any paste in progress.
    void reset();

  private:
    void decode(bool timed_out, std::vector<InputEvent>& out);
    std::size_t decode_one(std::string_view s, bool timed_out, std::vector<InputEvent>& out);
    std::size_t decode_escape(std::string_view s, bool timed_out, std::vector<InputEvent>& out);
    std::size_t decode_text(std::string_view s, bool timed_out, std::vector<InputEvent>& out);

    TerminalFlavour flavour_;
    TextEncoding encoding_;
    std::string pending_;
    bool in_long_sequence_ = false;  // the rest of a sequence cut at MAX_SEQUENCE is swallowed
    std::int64_t last_byte_ms_ = 0;
    bool in_paste_ = false;
};

}  // namespace kobiran
