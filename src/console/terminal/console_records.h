#pragma once
// Windows console input records to console input: a key record (virtual-key
// code, control-key state, UTF-16 character) becomes what the PC-98 console
// delivers (a redefined key as 0xFF + its code byte, text as Shift-JIS
// bytes), a mouse record becomes a report for the virtual mouse driver. Pure
// code with the Windows values of the fields, so that it is built and tested
// on every platform; console/win32 copies the records into these structs.
#include <cstdint>
#include <vector>

#include "console/terminal/key_decoder.h"

namespace kobiran {

// The values of the console API (wincon.h, winuser.h) that the mapping uses,
// under names of their own (windows.h makes the originals macros).
inline constexpr std::uint16_t WIN_VK_BACK = 0x08;
inline constexpr std::uint16_t WIN_VK_TAB = 0x09;
inline constexpr std::uint16_t WIN_VK_RETURN = 0x0D;
inline constexpr std::uint16_t WIN_VK_MENU = 0x12;  // Alt
inline constexpr std::uint16_t WIN_VK_ESCAPE = 0x1B;
inline constexpr std::uint16_t WIN_VK_PRIOR = 0x21;  // Page Up
inline constexpr std::uint16_t WIN_VK_NEXT = 0x22;   // Page Down
inline constexpr std::uint16_t WIN_VK_END = 0x23;
inline constexpr std::uint16_t WIN_VK_HOME = 0x24;
inline constexpr std::uint16_t WIN_VK_LEFT = 0x25;
inline constexpr std::uint16_t WIN_VK_UP = 0x26;
inline constexpr std::uint16_t WIN_VK_RIGHT = 0x27;
inline constexpr std::uint16_t WIN_VK_DOWN = 0x28;
inline constexpr std::uint16_t WIN_VK_INSERT = 0x2D;
inline constexpr std::uint16_t WIN_VK_DELETE = 0x2E;
inline constexpr std::uint16_t WIN_VK_F1 = 0x70;  // F1 .. F10 = 0x70 .. 0x79
inline constexpr std::uint16_t WIN_VK_F10 = 0x79;

inline constexpr std::uint32_t WIN_RIGHT_ALT_PRESSED = 0x0001;
inline constexpr std::uint32_t WIN_LEFT_ALT_PRESSED = 0x0002;
inline constexpr std::uint32_t WIN_RIGHT_CTRL_PRESSED = 0x0004;
inline constexpr std::uint32_t WIN_LEFT_CTRL_PRESSED = 0x0008;
inline constexpr std::uint32_t WIN_SHIFT_PRESSED = 0x0010;
inline constexpr std::uint32_t WIN_CAPSLOCK_ON = 0x0080;

inline constexpr std::uint32_t WIN_FROM_LEFT_1ST_BUTTON_PRESSED = 0x0001;
inline constexpr std::uint32_t WIN_RIGHTMOST_BUTTON_PRESSED = 0x0002;
inline constexpr std::uint32_t WIN_MOUSE_MOVED = 0x0001;
inline constexpr std::uint32_t WIN_DOUBLE_CLICK = 0x0002;
inline constexpr std::uint32_t WIN_MOUSE_WHEELED = 0x0004;
inline constexpr std::uint32_t WIN_MOUSE_HWHEELED = 0x0008;
/// The wheel's motion for one notch (WHEEL_DELTA).
inline constexpr int WIN_WHEEL_DELTA = 120;

/// The fields of a KEY_EVENT_RECORD.
struct ConsoleKeyRecord {
    bool key_down = true;
    std::uint16_t repeat_count = 1;
    std::uint16_t virtual_key = 0;
    char16_t unicode_char = 0;
    std::uint32_t control_keys = 0;  ///< dwControlKeyState
};

/// The fields of a MOUSE_EVENT_RECORD.
struct ConsoleMouseRecord {
    int x = 0;  ///< dwMousePosition, 0-based cells
    int y = 0;
    std::uint32_t buttons = 0;  ///< dwButtonState (the wheel's delta in the high word)
    std::uint32_t control_keys = 0;
    std::uint32_t flags = 0;  ///< dwEventFlags
};

/// One console input record: a key, the mouse, a new buffer size, or
/// something the program does not use (focus, menu).
struct ConsoleRecord {
    enum class Kind : std::uint8_t { key, mouse, resize, other };
    Kind kind = Kind::other;
    ConsoleKeyRecord key;
    ConsoleMouseRecord mouse;
};

/// MOD_* bits of a control-key state: Shift, Ctrl (either), Alt (either) as
/// GRPH, and Caps Lock on as CAPS, as the PC-98 keyboard reports its CAPS key.
std::uint8_t console_shift_bits(std::uint32_t control_keys);

/// Turns console records into console input, record by record.
class ConsoleRecordDecoder {
  public:
    /// A key held down repeats at most this often per record.
    static constexpr int MAX_REPEAT = 32;

    /// Appends what a key record gives: the console bytes of a key or of one
    /// character (with its shift state), or a beep for a character CP932
    /// cannot hold. A key going down counts, and so does Alt going up with a
    /// character (a character typed as Alt + digits). The first half of a
    /// surrogate pair waits for its second half. Returns true, with nothing
    /// appended, for the interrupt key (Ctrl+C).
    bool key(const ConsoleKeyRecord& record, std::vector<InputEvent>& out);
    /// Appends the reports a mouse record gives the virtual mouse: a press or
    /// a release per button that changed (left and right), motion, and one
    /// wheel report per notch turned (the wheel's delta added up).
    void mouse(const ConsoleMouseRecord& record, std::vector<MouseReport>& out);
    /// Forgets a waiting half of a surrogate pair and the wheel's rest.
    void reset();

  private:
    void text(char32_t code_point, std::uint8_t shift, std::vector<InputEvent>& out);

    char16_t high_surrogate_ = 0;
    std::uint32_t buttons_ = 0;
    int wheel_rest_ = 0;
    int hwheel_rest_ = 0;
};

}  // namespace kobiran
