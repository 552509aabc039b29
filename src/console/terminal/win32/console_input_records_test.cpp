/*
 * Checks the path from the system's input records to console bytes and mouse reports, without
 * opening a console. The builders fill INPUT_RECORDs by hand, to_console_record() converts them
 * and a ConsoleRecordDecoder turns the result into output to compare. The decoder's own copies of
 * the Win32 constants are compared with the system headers as well.
 */
#include "console/terminal/win32/console_input_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/cp932.h"

namespace kobiran::win32 {
namespace {

// Fields not given here, such as the scan code, stay zero, so no expected result may depend on
// them.
INPUT_RECORD key_record(bool down, WORD vk, wchar_t c, DWORD keys, WORD repeat = 1) {
    INPUT_RECORD r{};
    r.EventType = KEY_EVENT;
    r.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
    r.Event.KeyEvent.wRepeatCount = repeat;
    r.Event.KeyEvent.wVirtualKeyCode = vk;
    r.Event.KeyEvent.uChar.UnicodeChar = c;
    r.Event.KeyEvent.dwControlKeyState = keys;
    return r;
}

// The coordinates are SHORT like the members of COORD; int variables in the braces below would be
// a narrowing error.
INPUT_RECORD mouse_record(SHORT x, SHORT y, DWORD buttons, DWORD flags, DWORD keys = 0) {
    INPUT_RECORD r{};
    r.EventType = MOUSE_EVENT;
    r.Event.MouseEvent.dwMousePosition = {x, y};
    r.Event.MouseEvent.dwButtonState = buttons;
    r.Event.MouseEvent.dwControlKeyState = keys;
    r.Event.MouseEvent.dwEventFlags = flags;
    return r;
}

// What the console's own records give through the decoder: the console bytes.
std::string console_bytes(const std::vector<INPUT_RECORD>& records, bool* interrupt = nullptr) {
    // One decoder takes the whole list, so what it keeps between records, as for the two halves of
    // a surrogate pair, lasts for the list and does not reach the next call.
    ConsoleRecordDecoder decoder;
    std::string bytes;
    for (const INPUT_RECORD& record : records) {
        const ConsoleRecord r = to_console_record(record);
        if (r.kind != ConsoleRecord::Kind::key) continue;
        std::vector<InputEvent> events;
        // The decoder must stand first in the condition: it has to run for its events even when no
        // interrupt flag is wanted. The flag is set but not cleared here, so the caller starts it
        // at false.
        if (decoder.key(r.key, events) && interrupt != nullptr) *interrupt = true;
        for (const InputEvent& e : events)
            bytes.append(reinterpret_cast<const char*>(e.bytes.data()), e.length);
    }
    return bytes;
}

TEST(Win32ConsoleRecords, TheSystemsKeyCodesAndStatesMeanWhatTheMappingExpects) {
    // The mapping's own constants against the system's headers.
    static_assert(WIN_VK_UP == VK_UP && WIN_VK_NEXT == VK_NEXT && WIN_VK_F1 == VK_F1 &&
                  WIN_VK_F10 == VK_F10 && WIN_VK_MENU == VK_MENU && WIN_VK_ESCAPE == VK_ESCAPE);
    // These are compile-time checks: a constant that differs stops the build.
    static_assert(WIN_LEFT_CTRL_PRESSED == LEFT_CTRL_PRESSED &&
                  WIN_RIGHT_ALT_PRESSED == RIGHT_ALT_PRESSED &&
                  WIN_SHIFT_PRESSED == SHIFT_PRESSED && WIN_CAPSLOCK_ON == CAPSLOCK_ON);
    static_assert(WIN_FROM_LEFT_1ST_BUTTON_PRESSED == FROM_LEFT_1ST_BUTTON_PRESSED &&
                  WIN_RIGHTMOST_BUTTON_PRESSED == RIGHTMOST_BUTTON_PRESSED &&
                  WIN_MOUSE_MOVED == MOUSE_MOVED && WIN_MOUSE_WHEELED == MOUSE_WHEELED &&
                  WIN_MOUSE_HWHEELED == MOUSE_HWHEELED && WIN_WHEEL_DELTA == WHEEL_DELTA);

    // Four records give one two-byte code: pressing Ctrl itself and both releases add nothing.
    const std::string ctrl_pgdn = console_bytes({key_record(true, VK_CONTROL, 0, LEFT_CTRL_PRESSED),
                                                 key_record(true, VK_NEXT, 0, LEFT_CTRL_PRESSED),
                                                 key_record(false, VK_NEXT, 0, LEFT_CTRL_PRESSED),
                                                 key_record(false, VK_CONTROL, 0, 0)});
    EXPECT_EQ(ctrl_pgdn, "\xff\x51");
    EXPECT_EQ(console_bytes({key_record(true, VK_F5, 0, SHIFT_PRESSED)}), "\xff\x58");
    // The right Ctrl key must count as Ctrl, and the additional ENHANCED_KEY bit must not disturb
    // the lookup.
    EXPECT_EQ(console_bytes({key_record(true, VK_HOME, 0, RIGHT_CTRL_PRESSED | ENHANCED_KEY)}),
              "\xff\x77");
    // A single record with a repeat count of 2 gives the code twice.
    EXPECT_EQ(console_bytes({key_record(true, VK_DOWN, 0, 0, 2)}), "\xff\x50\xff\x50");
}

// Text from an input method comes with virtual key 0 or VK_PACKET, so the character has to be
// taken from the Unicode field and not from the key.
TEST(Win32ConsoleRecords, InputMethodTextWithSurrogatesAndTheInterruptKey) {
    const std::vector<INPUT_RECORD> text = {key_record(true, 0, L'\u4F1A', 0),
                                            key_record(false, 0, L'\u4F1A', 0),         // 会
                                            key_record(true, VK_PACKET, L'\u8B70', 0),  // 議
                                            key_record(true, 0, 0xD842, 0),
                                            key_record(true, 0, 0xDFB7, 0),  // 𠮷: none
                                            key_record(true, 'A', L'a', 0)};
    // Six records leave three characters: the release adds nothing, and the pair 0xD842, 0xDFB7 is
    // U+20BB7, which CP932 does not have.
    EXPECT_EQ(console_bytes(text), utf8_to_cp932("会議a"));
    bool interrupt = false;
    // Ctrl+C gives no byte; it shows only in the decoder's return value.
    EXPECT_EQ(console_bytes({key_record(true, 'C', 0x03, LEFT_CTRL_PRESSED)}, &interrupt), "");
    EXPECT_TRUE(interrupt);
}

TEST(Win32ConsoleRecords, MouseAndWindowRecords) {
    const ConsoleRecord moved = to_console_record(
        mouse_record(7, 3, FROM_LEFT_1ST_BUTTON_PRESSED, MOUSE_MOVED, LEFT_CTRL_PRESSED));
    ASSERT_EQ(moved.kind, ConsoleRecord::Kind::mouse);
    // The conversion keeps the console's cells counted from 0; the decoder makes them count from
    // 1, so (7, 3) appears as (8, 4) in the reports below.
    EXPECT_EQ(moved.mouse.x, 7);
    EXPECT_EQ(moved.mouse.y, 3);
    ConsoleRecordDecoder decoder;
    std::vector<MouseReport> reports;
    decoder.mouse(moved.mouse, reports);
    // Bit 16 is Ctrl and 32 is motion. The decoder is new and has seen no button down, so one
    // moved record with the left button held gives two reports.
    const std::vector<MouseReport> expected = {{0 | 16, 8, 4, false}, {0 | 32 | 16, 8, 4, false}};
    EXPECT_EQ(reports, expected);  // the press it implies, then the motion

    INPUT_RECORD size{};
    size.EventType = WINDOW_BUFFER_SIZE_EVENT;
    size.Event.WindowBufferSizeEvent.dwSize = {120, 40};
    EXPECT_EQ(to_console_record(size).kind, ConsoleRecord::Kind::resize);
    INPUT_RECORD focus{};
    focus.EventType = FOCUS_EVENT;
    EXPECT_EQ(to_console_record(focus).kind, ConsoleRecord::Kind::other);
}

}  // namespace
}  // namespace kobiran::win32
