#include "console/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_console.h"

namespace kobiran {
namespace {

std::vector<KeyCode> poll_all(Console& con) {
    std::vector<KeyCode> codes;
    // KEY_NONE ends the loop and stays out of the result, so an empty script gives an empty list.
    for (KeyCode code = poll_key(con); code != KEY_NONE; code = poll_key(con))
        codes.push_back(code);
    return codes;
}

// A prefixed key is 0x100 plus its second byte, so 0xFF 0x58 gives 0x158; with no second byte the
// read yields 0 and the code is 0x100, which still differs from KEY_NONE. A pair is first * 256 +
// second: 0xB1 0xB2 gives 0xB1B2.
TEST(PollKey, CodesFromConsoleBytes) {
    struct Case {
        std::string bytes;
        std::vector<KeyCode> codes;
    };
    const Case cases[] = {
        {"", {}},
        {"a1", {'a', '1'}},
        {"\x1b", {KEY_ESC}},
        {"\x08\x0d", {KEY_BS, KEY_ENTER}},
        {"\xff\x3b", {KEY_F1}},          // f.1
        {"\xff\x58", {0x158}},           // SHIFT + f.5
        {"\xff\x51", {KEY_PGDN}},        // ROLL DOWN
        {"\xff\x77", {KEY_CTRL_HOME}},   // HOME
        {"\xff", {0x100}},               // 0xFF with no code byte behind it
        {"\x81\x40", {KEY_WIDE_SPACE}},  // full-width space
        {"\xb1\xb2", {0xB1B2}},          // two half-width katakana waiting together
        {"\xb1", {0xB1}},                // one alone
        {"\x80"
         "a",
         {0x80, 'a'}},  // 0x80 is not taken as a first byte
        {"\x89\xef\x8b\x63\x8e\xba", {0x89EF, 0x8B63, 0x8EBA}},  // 会議室: three codes in turn
        {"\x82\xa0\xff\x48x", {0x82A0, KEY_UP, 'x'}},
    };
    for (const Case& c : cases) {
        FakeConsole console;
        Console con{console};
        console.type_bytes(c.bytes);
        EXPECT_EQ(poll_all(con), c.codes) << testing::PrintToString(c.bytes);
    }
}

// The rule compares the whole shift state with MOD_CTRL, so one more bit, even MOD_CAPS, leaves
// the code alone.
TEST(ReadKey, CtrlAloneMakesTheCtrlCodes) {
    struct Case {
        KeyCode pressed;
        std::uint8_t shift;
        KeyCode delivered;
    };
    const Case cases[] = {
        {KEY_PGDN, MOD_CTRL, KEY_CTRL_PGDN},
        {KEY_PGUP, MOD_CTRL, KEY_CTRL_PGUP},
        {KEY_UP, MOD_CTRL, KEY_CTRL_UP},
        {KEY_DOWN, MOD_CTRL, KEY_CTRL_DOWN},
        {KEY_PGDN, 0, KEY_PGDN},
        {KEY_UP, MOD_CTRL | MOD_SHIFT, KEY_UP},
        {KEY_DOWN, MOD_CTRL | MOD_GRPH, KEY_DOWN},
        {KEY_DOWN, MOD_CTRL | MOD_CAPS, KEY_DOWN},
        {KEY_DOWN, MOD_SHIFT, KEY_DOWN},
        {KEY_LEFT, MOD_CTRL, KEY_LEFT},
        {KEY_F1, MOD_CTRL, KEY_F1},
        {'a', MOD_CTRL, 'a'},
    };
    for (const Case& c : cases) {
        FakeConsole console;
        Console con{console};
        console.press(c.pressed, c.shift);
        EXPECT_EQ(read_key(con), c.delivered) << std::hex << c.pressed;
        EXPECT_EQ(con.current_key, c.delivered);
        EXPECT_EQ(con.key_from_mouse, 0);
    }
}

TEST(ReadKey, WaitsForTheNextKeyInsteadOfReturningNone) {
    FakeConsole console;
    Console con{console};
    console.press('q');
    EXPECT_EQ(read_key(con), 'q');
    // Nothing more is scripted: read_key must wait for input, not return 0.
    EXPECT_THROW(read_key(con), ScriptExhausted);
}

TEST(ReadKey, AKeyThatComesDuringIdleWorkIsReadBeforeTheNextStepAndKeysStayInOrder) {
    FakeConsole console;
    Console con{console};
    int steps = 0;
    int steps_when_keyed = -1;
    con.idle_work = [&]() -> int {
        ++steps;
        // Keys pressed while the third step works (an arrow among them).
        if (steps == 3) {
            console.type_utf8("a");
            console.press(KEY_LEFT);
            console.type_utf8("b");
            steps_when_keyed = steps;
        }
        return steps < 10 ? 0 : -1;
    };
    EXPECT_EQ(read_key(con), 'a');
    EXPECT_EQ(steps, steps_when_keyed) << "a step ran after the key came";
    EXPECT_EQ(read_key(con), KEY_LEFT);
    EXPECT_EQ(read_key(con), 'b');
    EXPECT_EQ(steps, 3);
    // With no key waiting the work goes on, step by step, to its end; a key
    // pressed after that is read as ever.
    console.press_when_waiting('c');
    EXPECT_EQ(read_key(con), 'c');
    EXPECT_EQ(steps, 4);
    EXPECT_THROW(read_key(con), ScriptExhausted);
    EXPECT_EQ(steps, 10);
}

TEST(Keys, FlushAndConsoleStateGoToTheDevice) {
    FakeConsole console;
    Console con{console};
    console.type_bytes("abc");
    console.mouse(3, 3, MOUSE_LEFT);
    flush_keyboard(con);
    EXPECT_EQ(poll_key(con), KEY_NONE);
    EXPECT_FALSE(console.mouse_event_waiting());

    redefine_function_keys(con);
    EXPECT_TRUE(console.redefined());
    restore_function_keys(con);
    EXPECT_FALSE(console.redefined());

    // The shift state belongs to the key delivered last, so the byte has to be read first.
    console.type_bytes("x", MOD_SHIFT | MOD_CTRL);
    poll_key(con);
    EXPECT_EQ(shift_state(con), MOD_SHIFT | MOD_CTRL);
}

}  // namespace
}  // namespace kobiran
