/*
 * Maps console key and mouse records to the program's own events, appending them to vectors the
 * caller owns. A key record is tried in a fixed order: interrupt character, keys known by virtual
 * key, then the character itself, which becomes bytes or a beep. A waiting surrogate half, the
 * held buttons and two wheel rests live in the decoder between calls, so the records of one
 * console must pass through one decoder in order.
 */
#include "console/terminal/console_records.h"

#include <algorithm>
#include <array>
#include <string>

#include "console/key_codes.h"
#include "dos/unicode.h"

namespace kobiran {
namespace {

constexpr char16_t CTRL_C = 0x03;

// A key of the keyboard that sends 0xFF and a code byte.
struct RedefinedKey {
    std::uint16_t virtual_key;
    KeyCode code;
};

// The size must match the entries: a zero-filled spare one would match virtual key 0, which input
// method text carries.
constexpr std::array<RedefinedKey, 10> EDITING_KEYS = {{
    {WIN_VK_UP, KEY_UP},
    {WIN_VK_DOWN, KEY_DOWN},
    {WIN_VK_LEFT, KEY_LEFT},
    {WIN_VK_RIGHT, KEY_RIGHT},
    {WIN_VK_HOME, KEY_HOME},
    {WIN_VK_END, KEY_END},
    {WIN_VK_INSERT, KEY_INS},
    {WIN_VK_DELETE, KEY_DEL},
    {WIN_VK_PRIOR, KEY_PGUP},
    {WIN_VK_NEXT, KEY_PGDN},
}};

InputEvent beep_event() {
    InputEvent event;
    event.kind = InputEvent::Kind::beep;
    return event;
}

// Codes from 0x100 up go out as the prefix and their low byte, so 0x158 becomes 0xFF 0x58; smaller
// codes are a single byte, and the 0 after it lies outside length.
InputEvent key_bytes(KeyCode code, std::uint8_t shift) {
    InputEvent event;
    event.shift = shift;
    if (code >= 0x100) {
        event.bytes = {REDEFINED_KEY_PREFIX, static_cast<std::uint8_t>(code & 0xFF)};
        event.length = 2;
    } else {
        event.bytes = {static_cast<std::uint8_t>(code), 0};
        event.length = 1;
    }
    return event;
}

// The code of a key that does not type a character; KEY_NONE for others.
KeyCode special_key(std::uint16_t virtual_key, std::uint8_t shift) {
    // Counts on the codes of F1 to F10 being consecutive: Shift+F5 is 0x74 - 0x70 = 4 past
    // KEY_SHIFT_F1. Ctrl and Alt leave the code alone and show only in the shift state.
    if (virtual_key >= WIN_VK_F1 && virtual_key <= WIN_VK_F10) {
        const KeyCode base = (shift & MOD_SHIFT) ? KEY_SHIFT_F1 : KEY_F1;
        return static_cast<KeyCode>(base + (virtual_key - WIN_VK_F1));
    }
    for (const RedefinedKey& key : EDITING_KEYS) {
        if (key.virtual_key != virtual_key) continue;
        if (key.code == KEY_HOME && (shift & MOD_CTRL)) return KEY_CTRL_HOME;  // the PC-98 HOME key
        return key.code;
    }
    switch (virtual_key) {
        case WIN_VK_BACK:
            return KEY_BS;  // Ctrl+BS types DEL: still BS
        case WIN_VK_RETURN:
            return KEY_ENTER;  // Ctrl+Enter types LF: still Enter
        case WIN_VK_ESCAPE:
            return KEY_ESC;
        case WIN_VK_TAB:
            return KEY_TAB;
        default:
            return KEY_NONE;
    }
}

int report_modifiers(std::uint32_t control_keys) {
    int bits = 0;
    if (control_keys & WIN_SHIFT_PRESSED) bits |= REPORT_SHIFT;
    if (control_keys & (WIN_LEFT_ALT_PRESSED | WIN_RIGHT_ALT_PRESSED)) bits |= REPORT_ALT;
    if (control_keys & (WIN_LEFT_CTRL_PRESSED | WIN_RIGHT_CTRL_PRESSED)) bits |= REPORT_CTRL;
    return bits;
}

// Adds the wheel's delta to its rest and appends one report per whole notch.
void wheel_reports(int delta, int& rest, int towards, int away, MouseReport base,
                   std::vector<MouseReport>& out) {
    rest += delta;
    // At most one of the two loops runs, and the rest ends within -119 to 119. From a rest of 0,
    // two deltas of 60 give one report, and -240 gives two in the other direction.
    while (rest >= WIN_WHEEL_DELTA) {
        rest -= WIN_WHEEL_DELTA;
        base.button = (base.button & ~3) | towards;
        out.push_back(base);
    }
    while (rest <= -WIN_WHEEL_DELTA) {
        rest += WIN_WHEEL_DELTA;
        base.button = (base.button & ~3) | away;
        out.push_back(base);
    }
}

}  // namespace

std::uint8_t console_shift_bits(std::uint32_t control_keys) {
    std::uint8_t bits = 0;
    if (control_keys & WIN_SHIFT_PRESSED) bits |= MOD_SHIFT;
    if (control_keys & (WIN_LEFT_CTRL_PRESSED | WIN_RIGHT_CTRL_PRESSED)) bits |= MOD_CTRL;
    if (control_keys & (WIN_LEFT_ALT_PRESSED | WIN_RIGHT_ALT_PRESSED)) bits |= MOD_GRPH;
    if (control_keys & WIN_CAPSLOCK_ON) bits |= MOD_CAPS;
    return bits;
}

bool ConsoleRecordDecoder::key(const ConsoleKeyRecord& record, std::vector<InputEvent>& out) {
    const char16_t c = record.unicode_char;
    // A character typed as Alt + digits arrives when Alt goes up.
    const bool alt_typed = !record.key_down && record.virtual_key == WIN_VK_MENU && c != 0;
    // Input method characters come again in their up records, so taking those too would type them
    // twice.
    if (!record.key_down && !alt_typed) return false;
    const std::uint8_t shift = console_shift_bits(record.control_keys);
    // Tested before the repeat count and the key tables, so an interrupt appends nothing, whatever
    // key produced the character.
    if (c == CTRL_C) {
        high_surrogate_ = 0;
        return true;
    }
    const int repeat = std::clamp<int>(record.repeat_count, 1, MAX_REPEAT);
    // Comes before the test for character 0 because arrow keys can arrive without a character. A
    // waiting surrogate half is dropped here without a beep.
    if (const KeyCode code = special_key(record.virtual_key, shift); code != KEY_NONE) {
        high_surrogate_ = 0;
        for (int i = 0; i < repeat; ++i) out.push_back(key_bytes(code, shift));
        return false;
    }
    // A waiting half survives this return, so a modifier pressed between the two halves does not
    // break the pair.
    if (c == 0) return false;  // Shift, Ctrl, Alt, F11, ... alone: no console byte
    if (is_high_surrogate(c)) {
        if (high_surrogate_ != 0) out.push_back(beep_event());
        high_surrogate_ = c;
        return false;
    }
    char32_t code_point = c;
    if (is_low_surrogate(c)) {
        if (high_surrogate_ == 0) {
            out.push_back(beep_event());  // half a character
            return false;
        }
        // 0xD83D and 0xDE00 combine to U+1F600. The repeat count of this second record then
        // applies to the whole character.
        code_point = combine_surrogates(high_surrogate_, c);
        high_surrogate_ = 0;
    } else if (high_surrogate_ != 0) {
        high_surrogate_ = 0;
        out.push_back(beep_event());  // the half before it was lost
    }
    for (int i = 0; i < repeat; ++i) text(code_point, shift, out);
    return false;
}

void ConsoleRecordDecoder::text(char32_t code_point, std::uint8_t shift,
                                std::vector<InputEvent>& out) {
    // Reached by control characters whose virtual key special_key does not know, such as Ctrl+J,
    // whose LF becomes Enter.
    if (code_point < 0x20 || code_point == 0x7F) {
        // Control characters typed with Ctrl: the console byte itself (DEL
        // is BS, LF is Enter, as from a terminal); Ctrl+Space types nothing.
        if (code_point == 0) return;
        KeyCode byte = static_cast<KeyCode>(code_point);
        if (code_point == 0x7F) byte = KEY_BS;
        if (code_point == '\n') byte = KEY_ENTER;
        out.push_back(key_bytes(byte, shift));
        return;
    }
    std::string utf8;
    InputEvent event;
    if (!append_utf8(code_point, utf8) || !console_text_event(utf8, event)) {
        out.push_back(beep_event());  // CP932 cannot hold it
        return;
    }
    event.shift = shift;
    out.push_back(event);
}

void ConsoleRecordDecoder::mouse(const ConsoleMouseRecord& record, std::vector<MouseReport>& out) {
    MouseReport report;
    report.x = record.x + 1;
    report.y = record.y + 1;
    const int mods = report_modifiers(record.control_keys);
    // Wheel records return before buttons_ is touched, so their low word never counts as a press
    // or release.
    if (record.flags & WIN_MOUSE_WHEELED) {
        report.button = REPORT_WHEEL | mods;
        // The high word is signed: 0xFF88 is -120, one notch towards the user.
        const auto delta = static_cast<std::int16_t>(record.buttons >> 16);
        // Turned away from the user: up (wheel button 0); towards: down (1).
        wheel_reports(delta, wheel_rest_, 0, 1, report, out);
        return;
    }
    if (record.flags & WIN_MOUSE_HWHEELED) {
        report.button = REPORT_WHEEL | mods;
        const auto delta = static_cast<std::int16_t>(record.buttons >> 16);
        wheel_reports(delta, hwheel_rest_, 3, 2, report, out);  // right: 3, left: 2
        return;
    }
    const std::uint32_t held =
        record.buttons & (WIN_FROM_LEFT_1ST_BUTTON_PRESSED | WIN_RIGHTMOST_BUTTON_PRESSED);
    // With left held before (1) and both held now (3), changed is 2, so only the right button
    // reports.
    const std::uint32_t changed = held ^ buttons_;
    buttons_ = held;
    struct Button {
        std::uint32_t bit;
        int report;
    };
    for (const Button b : {Button{WIN_FROM_LEFT_1ST_BUTTON_PRESSED, REPORT_LEFT},
                           Button{WIN_RIGHTMOST_BUTTON_PRESSED, REPORT_RIGHT}}) {
        if (!(changed & b.bit)) continue;
        report.button = b.report | mods;
        report.release = (held & b.bit) == 0;
        out.push_back(report);
    }
    if (record.flags & WIN_MOUSE_MOVED) {
        int button = REPORT_NO_BUTTON;
        if (held & WIN_FROM_LEFT_1ST_BUTTON_PRESSED) {
            button = REPORT_LEFT;
        } else if (held & WIN_RIGHTMOST_BUTTON_PRESSED) {
            button = REPORT_RIGHT;
        }
        report.button = button | REPORT_MOTION | mods;
        // The loop above may have left release set, and motion must not carry it.
        report.release = false;
        out.push_back(report);
    }
}

// buttons_ is kept, so a button held across a reset still yields its release.
void ConsoleRecordDecoder::reset() {
    high_surrogate_ = 0;
    wheel_rest_ = 0;
    hwheel_rest_ = 0;
}

}  // namespace kobiran
