/*
 * Feeds hand-made records to the decoder and compares the resulting bytes, shift states, beeps and
 * mouse reports with the expected ones. Key tests pass their records to decode(), which runs one
 * sequence through a fresh decoder, so surrogate halves carry over inside a call but not between
 * calls. Mouse tests keep one decoder for all their records, because button changes and wheel
 * rests depend on the records before.
 */
#include "console/terminal/console_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/key_codes.h"
#include "dos/cp932.h"

namespace kobiran {
namespace {

constexpr std::uint32_t CTRL = WIN_LEFT_CTRL_PRESSED;
constexpr std::uint32_t RCTRL = WIN_RIGHT_CTRL_PRESSED;
constexpr std::uint32_t SHIFT = WIN_SHIFT_PRESSED;
constexpr std::uint32_t ALT = WIN_LEFT_ALT_PRESSED;

ConsoleKeyRecord down(std::uint16_t vk, char16_t c = 0, std::uint32_t keys = 0) {
    ConsoleKeyRecord r;
    r.virtual_key = vk;
    r.unicode_char = c;
    r.control_keys = keys;
    return r;
}

ConsoleKeyRecord up(std::uint16_t vk, char16_t c = 0, std::uint32_t keys = 0) {
    ConsoleKeyRecord r = down(vk, c, keys);
    r.key_down = false;
    return r;
}

// A redefined key adds two bytes but one shift state, so bytes and shifts do not run in step. A
// beep adds to neither.
struct Decoded {
    std::string bytes;
    std::vector<std::uint8_t> shifts;  // one per key
    int beeps = 0;
    bool interrupt = false;
};

Decoded decode(const std::vector<ConsoleKeyRecord>& records) {
    ConsoleRecordDecoder decoder;
    Decoded d;
    for (const ConsoleKeyRecord& r : records) {
        std::vector<InputEvent> events;
        if (decoder.key(r, events)) d.interrupt = true;
        for (const InputEvent& e : events) {
            if (e.kind == InputEvent::Kind::beep) {
                ++d.beeps;
                continue;
            }
            // Only length bytes count: a one-byte key leaves a 0 in the second place, which must
            // not reach the result.
            d.bytes.append(reinterpret_cast<const char*>(e.bytes.data()), e.length);
            d.shifts.push_back(e.shift);
        }
    }
    return d;
}

// Fits only codes from 0x100 up; Enter, Backspace, ESC and Tab are expected as their single byte.
std::string key(KeyCode code) {
    return std::string{'\xff', static_cast<char>(code & 0xFF)};
}

TEST(ConsoleRecords, EditingAndFunctionKeysSendTheirCodes) {
    // The literal 0x158 for Shift+F5 pins the step of 4 from KEY_SHIFT_F1, which must therefore be
    // 0x154.
    struct Case {
        const char* name;
        ConsoleKeyRecord record;
        std::string bytes;
        std::uint8_t shift;
    } const cases[] = {
        {"Up", down(WIN_VK_UP), key(KEY_UP), 0},
        {"Down", down(WIN_VK_DOWN), key(KEY_DOWN), 0},
        {"Left", down(WIN_VK_LEFT), key(KEY_LEFT), 0},
        {"Right", down(WIN_VK_RIGHT), key(KEY_RIGHT), 0},
        {"Home is CLR", down(WIN_VK_HOME), key(KEY_HOME), 0},
        {"Ctrl+Home is HOME", down(WIN_VK_HOME, 0, CTRL), key(KEY_CTRL_HOME), MOD_CTRL},
        {"End is HELP", down(WIN_VK_END), key(KEY_END), 0},
        {"Insert", down(WIN_VK_INSERT), key(KEY_INS), 0},
        {"Delete", down(WIN_VK_DELETE), key(KEY_DEL), 0},
        {"Page Up is ROLL UP", down(WIN_VK_PRIOR), key(KEY_PGUP), 0},
        {"Page Down is ROLL DOWN", down(WIN_VK_NEXT), key(KEY_PGDN), 0},
        {"Ctrl+Page Down", down(WIN_VK_NEXT, 0, RCTRL), key(KEY_PGDN), MOD_CTRL},
        {"Ctrl+Up", down(WIN_VK_UP, 0, CTRL), key(KEY_UP), MOD_CTRL},
        {"Ctrl+Shift+Up", down(WIN_VK_UP, 0, CTRL | SHIFT), key(KEY_UP), MOD_CTRL | MOD_SHIFT},
        {"Caps Lock on", down(WIN_VK_DOWN, 0, CTRL | WIN_CAPSLOCK_ON), key(KEY_DOWN),
         MOD_CTRL | MOD_CAPS},
        {"F1", down(WIN_VK_F1), key(KEY_F1), 0},
        {"F10", down(WIN_VK_F10), key(KEY_F10), 0},
        {"Shift+F1", down(WIN_VK_F1, 0, SHIFT), key(KEY_SHIFT_F1), MOD_SHIFT},
        {"Shift+F5", down(WIN_VK_F1 + 4, 0, SHIFT), key(0x158), MOD_SHIFT},
        {"Enter", down(WIN_VK_RETURN, u'\r'), "\r", 0},
        {"Ctrl+Enter types LF: still Enter", down(WIN_VK_RETURN, u'\n', CTRL), "\r", MOD_CTRL},
        {"Backspace", down(WIN_VK_BACK, 0x08), "\x08", 0},
        {"Ctrl+Backspace types DEL: still BS", down(WIN_VK_BACK, 0x7F, CTRL), "\x08", MOD_CTRL},
        {"ESC with its character", down(WIN_VK_ESCAPE, 0x1B), "\x1b", 0},
        {"ESC without one (Wine)", down(WIN_VK_ESCAPE), "\x1b", 0},
        {"Tab", down(WIN_VK_TAB, u'\t'), "\t", 0},
    };
    for (const Case& c : cases) {
        // Each key is also released; the single shift state expected below shows that the release
        // sent nothing.
        const Decoded d = decode({c.record, up(c.record.virtual_key)});
        EXPECT_EQ(d.bytes, c.bytes) << c.name;
        // Must stop the test on failure, since the next check reads shifts[0].
        ASSERT_EQ(d.shifts.size(), 1u) << c.name;
        EXPECT_EQ(d.shifts[0], c.shift) << c.name;
        EXPECT_FALSE(d.interrupt) << c.name;
    }
}

TEST(ConsoleRecords, TextBecomesShiftJis) {
    // The input method's result: characters without a key of their own,
    // one record down and one up each (both as Wine and Windows send them).
    const Decoded d =
        decode({down(0, u'会'), up(0, u'会'), down(0, u'議'), up(0, u'議'), down('A', u'a'),
                up('A', u'a'), down(0, u'\u3000'), down(0, u'ｱ'), down('1', u'1', SHIFT)});
    EXPECT_EQ(d.bytes, utf8_to_cp932("会議a\u3000ｱ1"));
    EXPECT_EQ(d.beeps, 0);
    // Six characters from nine records: the three up records repeat their character and must add
    // nothing. Only the last was typed with Shift.
    EXPECT_EQ(d.shifts, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, MOD_SHIFT}));
}

TEST(ConsoleRecords, SurrogatePairsAndCharactersCp932CannotHold) {
    // 𠮷 (U+20BB7) has no CP932 form: dropped with a beep, as 😀 and é are.
    // ① is the NEC row-13 0x8740.
    const Decoded d = decode({down(0, 0xD842), down(0, 0xDFB7), down(0, u'①'), down(0, 0xD83D),
                              down(0, 0xDE00), down(0, u'é'), down(0, u'x')});
    EXPECT_EQ(d.bytes, "\x87\x40x");
    // One beep each for U+20BB7, U+1F600 and é; a pair costs one beep, not one per half.
    EXPECT_EQ(d.beeps, 3);

    // Broken pairs: a second half alone, a first half followed by a
    // character, two first halves.
    const Decoded broken = decode({down(0, 0xDFB7), down(0, 0xD842), down(0, u'a'), down(0, 0xD842),
                                   down(0, 0xD842), down(0, 0xDE00)});
    EXPECT_EQ(broken.bytes, "a");
    // Beeps in order: the lone 0xDFB7, the 0xD842 cut off by a, the 0xD842 replaced by a second
    // one, and the completed pair, 0x42 * 0x400 + 0x200 + 0x10000 = 0x20A00.
    EXPECT_EQ(broken.beeps, 4);  // the last pair 0xD842 0xDE00 (U+20A00) has no CP932 form either
}

TEST(ConsoleRecords, CtrlCIsTheInterruptKeyAndOtherControlsAreTheirBytes) {
    EXPECT_TRUE(decode({down('C', 0x03, CTRL)}).interrupt);
    EXPECT_TRUE(decode({down('C', 0x03, CTRL)}).bytes.empty());
    // Ctrl+A and Ctrl+Z are not in the key tables and pass through text() as their own byte;
    // Ctrl+Space carries character 0 and is dropped earlier, in key().
    const Decoded d = decode({down('A', 0x01, CTRL), down(' ', 0x00, CTRL), down('Z', 0x1A, CTRL)});
    EXPECT_FALSE(d.interrupt);
    EXPECT_EQ(d.bytes, "\x01\x1a");  // Ctrl+Space types nothing
}

TEST(ConsoleRecords, KeysGoingUpModifiersAndUnknownKeysSendNothing) {
    // F11 is 0x7A, the first value past WIN_VK_F10, so it also tests the upper end of the function
    // key range.
    const std::uint16_t VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_F11 = 0x7A, VK_F12 = 0x7B;
    const Decoded d =
        decode({down(VK_SHIFT, 0, SHIFT), down(VK_CONTROL, 0, CTRL), down(WIN_VK_MENU, 0, ALT),
                down(VK_F11), down(VK_F12), up('A', u'a'), up(WIN_VK_UP)});
    EXPECT_EQ(d.bytes, "");
    EXPECT_EQ(d.beeps, 0);
}

TEST(ConsoleRecords, AltDigitsTypeTheirCharacterWhenAltGoesUpAndAltKeysAreGrph) {
    const Decoded d =
        decode({up(WIN_VK_MENU, u'é', 0), up(WIN_VK_MENU, u'→', 0), down('A', u'a', ALT)});
    // é gives the beep and → the first two bytes; both come from Alt going up, which counts only
    // because its record holds a character.
    EXPECT_EQ(d.bytes, utf8_to_cp932("→") + "a");
    EXPECT_EQ(d.beeps, 1);
    EXPECT_EQ(d.shifts.back(), MOD_GRPH);
}

TEST(ConsoleRecords, ARepeatCountRepeatsTheKeyWithinABound) {
    ConsoleKeyRecord r = down(WIN_VK_DOWN);
    r.repeat_count = 3;
    EXPECT_EQ(decode({r}).bytes, key(KEY_DOWN) + key(KEY_DOWN) + key(KEY_DOWN));
    r = down('X', u'x');
    r.repeat_count = 60000;
    EXPECT_EQ(decode({r}).bytes, std::string(ConsoleRecordDecoder::MAX_REPEAT, 'x'));
}

ConsoleMouseRecord mouse(int x, int y, std::uint32_t buttons, std::uint32_t flags,
                         std::uint32_t keys = 0) {
    // The record holds control_keys before flags, the reverse of this helper's parameters, so the
    // order here matters.
    return {x, y, buttons, keys, flags};
}

TEST(ConsoleRecords, MouseRecordsBecomeReports) {
    ConsoleRecordDecoder decoder;
    std::vector<MouseReport> out;
    decoder.mouse(mouse(9, 4, 0, WIN_MOUSE_MOVED), out);
    decoder.mouse(mouse(9, 4, WIN_FROM_LEFT_1ST_BUTTON_PRESSED, 0), out);
    // The left button is unchanged here, so only the motion is reported, as a drag of that button.
    decoder.mouse(mouse(9, 6, WIN_FROM_LEFT_1ST_BUTTON_PRESSED, WIN_MOUSE_MOVED, CTRL), out);
    decoder.mouse(mouse(9, 6, WIN_FROM_LEFT_1ST_BUTTON_PRESSED | WIN_RIGHTMOST_BUTTON_PRESSED, 0),
                  out);
    decoder.mouse(mouse(9, 6, WIN_RIGHTMOST_BUTTON_PRESSED, 0), out);
    decoder.mouse(mouse(9, 6, 0, 0, SHIFT | ALT), out);
    // Button bytes are sums: 0 left, 2 right, 3 none, plus 4 Shift, 8 Alt, 16 Ctrl, 32 motion.
    // Positions are one more than the record's, 9,4 becoming 10,5.
    const std::vector<MouseReport> expected = {
        {3 | 32, 10, 5, false},       // motion, no button
        {0, 10, 5, false},            // left pressed
        {0 | 32 | 16, 10, 7, false},  // dragged with Ctrl
        {2, 10, 7, false},            // right pressed too
        {0, 10, 7, true},             // left released
        {2 | 4 | 8, 10, 7, true},     // right released, Shift and Alt held
    };
    EXPECT_EQ(out, expected);
}

TEST(ConsoleRecords, TheWheelGivesOneReportPerNotch) {
    ConsoleRecordDecoder decoder;
    std::vector<MouseReport> out;
    // Converted to unsigned before the shift, so -240 lands in the high word as 0xFF10, which the
    // decoder reads back as signed.
    const auto wheel = [](int delta) { return static_cast<std::uint32_t>(delta) << 16; };
    decoder.mouse(mouse(0, 0, wheel(120), WIN_MOUSE_WHEELED), out);    // away: up
    decoder.mouse(mouse(0, 0, wheel(-240), WIN_MOUSE_WHEELED), out);   // towards: down twice
    decoder.mouse(mouse(0, 0, wheel(60), WIN_MOUSE_WHEELED), out);     // half a notch
    // Reports only because the rest of 60 from the record before is kept: 60 + 60 = 120.
    decoder.mouse(mouse(0, 0, wheel(60), WIN_MOUSE_WHEELED), out);     // and the other half
    decoder.mouse(mouse(0, 0, wheel(-120), WIN_MOUSE_HWHEELED), out);  // tilted left
    decoder.mouse(mouse(0, 0, wheel(120), WIN_MOUSE_HWHEELED, CTRL), out);
    std::vector<int> buttons;
    for (const MouseReport& r : out) buttons.push_back(r.button);
    // 64 marks the wheel and the low two bits its direction: 0 up, 1 down, 2 left, 3 right; the
    // last has 16 added for Ctrl.
    EXPECT_EQ(buttons, (std::vector<int>{64, 65, 65, 64, 66, 67 | 16}));
}

TEST(ConsoleRecords, ShiftBitsOfTheControlKeyState) {
    EXPECT_EQ(console_shift_bits(0), 0);
    EXPECT_EQ(console_shift_bits(WIN_LEFT_CTRL_PRESSED), MOD_CTRL);
    EXPECT_EQ(console_shift_bits(WIN_RIGHT_ALT_PRESSED | WIN_SHIFT_PRESSED), MOD_GRPH | MOD_SHIFT);
    EXPECT_EQ(console_shift_bits(WIN_CAPSLOCK_ON | 0x20 /* Num Lock */ | 0x100 /* enhanced */),
              MOD_CAPS);
}

}  // namespace
}  // namespace kobiran
