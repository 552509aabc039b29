#pragma once
// Key codes as the program dispatches them. A code is one of four kinds:
//   0            no key (only from poll_key)
//   0x01..0xFF   one console byte (ASCII, control codes, half-width katakana,
//                or a lone Shift-JIS first byte)
//   0x100..0x1FF 0x100 + the code byte sent after 0xFF by a redefined key
//                (PC/AT scan-code numbering), or one of the CTRL codes
//   above 0x1FF  a two-byte Shift-JIS character: first byte * 256 + second
#include <cstdint>

namespace kobiran {

using KeyCode = std::uint16_t;

inline constexpr KeyCode KEY_NONE = 0x00;
inline constexpr KeyCode KEY_BS = 0x08;
inline constexpr KeyCode KEY_TAB = 0x09;
inline constexpr KeyCode KEY_ENTER = 0x0D;
inline constexpr KeyCode KEY_ESC = 0x1B;
inline constexpr KeyCode KEY_SPACE = 0x20;
inline constexpr KeyCode KEY_WIDE_SPACE = 0x8140;
inline constexpr KeyCode KEY_F1 = 0x13B;  // f.1 .. f.10 = 0x13B .. 0x144
inline constexpr KeyCode KEY_F10 = 0x144;
inline constexpr KeyCode KEY_HOME = 0x147;  // CLR
inline constexpr KeyCode KEY_UP = 0x148;
inline constexpr KeyCode KEY_PGUP = 0x149;  // ROLL UP
inline constexpr KeyCode KEY_LEFT = 0x14B;
inline constexpr KeyCode KEY_RIGHT = 0x14D;
inline constexpr KeyCode KEY_END = 0x14F;  // HELP
inline constexpr KeyCode KEY_DOWN = 0x150;
inline constexpr KeyCode KEY_PGDN = 0x151;  // ROLL DOWN
inline constexpr KeyCode KEY_INS = 0x152;
inline constexpr KeyCode KEY_DEL = 0x153;
inline constexpr KeyCode KEY_SHIFT_F1 = 0x154;  // SHIFT + f.1 .. f.10 = 0x154 .. 0x15D
inline constexpr KeyCode KEY_SHIFT_F10 = 0x15D;
inline constexpr KeyCode KEY_CTRL_PGDN = 0x176;
inline constexpr KeyCode KEY_CTRL_HOME = 0x177;  // HOME
inline constexpr KeyCode KEY_CTRL_PGUP = 0x184;
inline constexpr KeyCode KEY_CTRL_UP = 0x18D;
inline constexpr KeyCode KEY_CTRL_DOWN = 0x191;

/// Shift-state bits as shift_state() reports them.
inline constexpr std::uint8_t MOD_SHIFT = 1;
inline constexpr std::uint8_t MOD_CTRL = 2;
inline constexpr std::uint8_t MOD_GRPH = 4;
inline constexpr std::uint8_t MOD_CAPS = 8;

/// The redefined keys send 0xFF and then this code byte (key numbers 1..31 of
/// the function-key table, in order).
inline constexpr std::uint8_t REDEFINED_KEY_PREFIX = 0xFF;

}  // namespace kobiran
