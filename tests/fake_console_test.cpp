/*
 * Checks the scripted console from both ends. Tests queue keys, text and mouse reports, then take
 * them back through the reading calls and compare bytes, motions, buttons and shift state. A wait
 * can release a held key, move the console's clock on, or throw when nothing is left to arrive.
 * Each test starts from a fresh console, so the order of calls matters within a test but not
 * between tests.
 */
#include "fake_console.h"

#include <gtest/gtest.h>

#include <vector>

namespace kobiran {
namespace {

// Drains the queued bytes up to the first 0, which a read gives when nothing is ready. The guard
// ends the loop after 100 reads, so a console that kept returning bytes would fail the comparison
// instead of hanging the test.
std::vector<int> read_all(FakeConsole& console) {
    std::vector<int> bytes;
    for (int guard = 0; guard < 100; ++guard) {
        const std::uint8_t b = console.read_console_byte();
        if (b == 0) break;
        bytes.push_back(b);
    }
    return bytes;
}

TEST(FakeConsole, PressQueuesTheConsoleBytesOfEachKindOfCode) {
    struct Case {
        KeyCode code;
        std::vector<int> bytes;
    };
    // A two-byte character goes out high byte first: 0xB1B2 gives 0xB1, 0xB2, while 0xB1 alone
    // stays one byte.
    const Case cases[] = {
        {KEY_F1, {0xFF, 0x3B}},
        {KEY_SHIFT_F1 + 4, {0xFF, 0x58}},
        {KEY_PGDN, {0xFF, 0x51}},
        {KEY_CTRL_HOME, {0xFF, 0x77}},
        {KEY_WIDE_SPACE, {0x81, 0x40}},
        {0xB1B2, {0xB1, 0xB2}},
        {KEY_ESC, {0x1B}},
        {'a', {'a'}},
        {0xB1, {0xB1}},
    };
    for (const Case& c : cases) {
        FakeConsole console;
        console.press(c.code);
        EXPECT_EQ(read_all(console), c.bytes) << std::hex << c.code;
    }
    FakeConsole console;
    EXPECT_THROW(console.press(KEY_NONE), std::invalid_argument);
}

TEST(FakeConsole, AKeyPressedWhenWaitingArrivesOnlyAtAWaitOneKeyAtATime) {
    FakeConsole console;
    console.press('a');
    console.press_when_waiting(KEY_CTRL_DOWN);
    console.press_when_waiting('b');
    // The read stops after 'a' although two keys are still held back, which is why input_left() is
    // true next.
    EXPECT_EQ(read_all(console), std::vector<int>{'a'});
    EXPECT_TRUE(console.input_left());
    EXPECT_TRUE(console.wait_for_input(-1));
    EXPECT_EQ(read_all(console), (std::vector<int>{0xFF, 0x91}));
    // Even a limit of 0 releases the held 'b', so this wait does not count as timed out.
    EXPECT_TRUE(console.wait_for_input(0));
    EXPECT_EQ(read_all(console), std::vector<int>{'b'});
    EXPECT_FALSE(console.input_left());
    EXPECT_THROW(console.wait_for_input(-1), ScriptExhausted);
}

TEST(FakeConsole, TypedUtf8ArrivesAsShiftJis) {
    FakeConsole console;
    console.type_utf8("会議室1ｱ");
    EXPECT_EQ(read_all(console), (std::vector<int>{0x89, 0xEF, 0x8B, 0x63, 0x8E, 0xBA, '1', 0xB1}));
    EXPECT_THROW(console.type_utf8("\U0001F600"), std::invalid_argument);
}

TEST(FakeConsole, ShiftStateFollowsTheEventReadLast) {
    FakeConsole console;
    console.press(KEY_DOWN, MOD_CTRL);
    console.type_bytes("x", MOD_SHIFT);
    console.mouse(0, 8, 0, MOD_CTRL | MOD_SHIFT);
    EXPECT_EQ(console.shift_state(), 0);
    console.read_console_byte();
    EXPECT_EQ(console.shift_state(), MOD_CTRL);
    // The first of these two reads takes the second byte of KEY_DOWN; the next takes 'x' and with
    // it MOD_SHIFT.
    console.read_console_byte();
    console.read_console_byte();
    EXPECT_EQ(console.shift_state(), MOD_SHIFT);
    console.read_mouse_motion();
    EXPECT_EQ(console.shift_state(), MOD_CTRL | MOD_SHIFT);
}

TEST(FakeConsole, EachMotionReadingTakesOneReport) {
    FakeConsole console;
    console.mouse(3, -4, MOUSE_LEFT);
    console.mouse(5, 6, 0);
    EXPECT_TRUE(console.mouse_event_waiting());
    MouseMotion m = console.read_mouse_motion();
    EXPECT_EQ(m.dx, 3);
    EXPECT_EQ(m.dy, -4);
    EXPECT_EQ(console.mouse_buttons(), MOUSE_LEFT);
    m = console.read_mouse_motion();
    EXPECT_EQ(m.dx, 5);
    EXPECT_EQ(m.dy, 6);
    EXPECT_EQ(console.mouse_buttons(), 0);
    EXPECT_FALSE(console.mouse_event_waiting());
    m = console.read_mouse_motion();
    EXPECT_EQ(m.dx, 0);
    EXPECT_EQ(m.dy, 0);
    console.set_mouse_position(100, 100);
    EXPECT_EQ(console.mouse_resets(), 1);
}

TEST(FakeConsole, WaitingReturnsAtOnceAdvancesTheClockOrThrows) {
    FakeConsole console;
    EXPECT_FALSE(console.wait_for_input(30));
    EXPECT_EQ(console.now_ms(), 30);
    EXPECT_THROW(console.wait_for_input(-1), ScriptExhausted);
    console.mouse(1, 0, 0);
    EXPECT_TRUE(console.wait_for_input(-1));
    EXPECT_EQ(console.now_ms(), 30);
    console.press('a');
    // Drops the mouse report still queued from above as well as the 'a', but leaves the clock at
    // 30.
    console.flush_type_ahead();
    EXPECT_FALSE(console.mouse_event_waiting());
    EXPECT_EQ(console.read_console_byte(), 0);
    console.advance_time(5);
    EXPECT_EQ(console.now_ms(), 35);
}

TEST(FakeConsole, OutputGoesToTheScreenAndCanBeTaken) {
    FakeConsole console;
    console.redefine_function_keys();
    EXPECT_TRUE(console.redefined());
    console.write("\x1b[3;1H");
    console.write("abc");
    console.flush();
    EXPECT_EQ(console.screen().text(1, 3, 3), "abc");
    EXPECT_EQ(console.take_output(), "\x1b[3;1Habc");
    EXPECT_EQ(console.output(), "");
    EXPECT_EQ(console.flush_count(), 1);
    console.restore_function_keys();
    console.restore_function_keys();
    EXPECT_FALSE(console.redefined());
}

}  // namespace
}  // namespace kobiran
