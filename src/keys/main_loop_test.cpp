#include "keys/main_loop.h"

#include <gtest/gtest.h>

#include <csignal>

#include <string>
#include <vector>

#include "compose/input_line.h"
#include "console/keys.h"
#include "console/screen_output.h"
#include "fake_command_interpreter.h"
#include "fake_console.h"

namespace kobiran {
namespace {

struct MainLoop : ::testing::Test {
    FakeConsole console;
    FakeCommandInterpreter interpreter;
    Program p{console, interpreter, system_files()};

    /// Runs the loop on the keys with the focus at the given row of column 11
    /// (row 3: on the caret of the drawn input line).
    void run(const std::vector<KeyCode>& keys, int row = INPUT_ROW) {
        if (row == INPUT_ROW)
            draw_input_line(p.con, p.text);
        else
            locate(p.con, TEXT_COLUMN, row);
        for (const KeyCode key : keys) console.press(key);
        run_main_loop(p);
    }
    std::string text() const { return std::string(p.text.compose_buffer.data()); }
};

TEST_F(MainLoop, WhichCodesAreTypedOnTheInputLine) {
    struct Case {
        KeyCode key;
        std::string typed;  // bytes added to the text; empty: not typed
    };
    const Case cases[] = {
        {'a', "a"},
        {'Z', "Z"},
        {0x01, "\x01"},
        {0x07, "\x07"},
        {0x21, "!"},
        {0x7F, "\x7f"},
        {0x13A, "\x01\x3a"},
        {KEY_WIDE_SPACE + 1, "\x81\x41"},
        {0x889F, "\x88\x9f"},  // 亜
        {'e', "e"},            // on_edit_key lets e and E be typed on the input line
        {'E', "E"},
        {KEY_SPACE, " "},  // on_space lets the blanks be typed on the input line
        {KEY_WIDE_SPACE, "\x81\x40"},
        {KEY_BS, ""},
        {KEY_DEL, ""},
        {KEY_HOME, ""},
        {KEY_ENTER, ""},
        {KEY_CTRL_UP, ""},
        {KEY_CTRL_DOWN, ""},
        {KEY_CTRL_PGDN, ""},
        {KEY_TAB, ""},  // Tab and f.2 open the filter; the first ESC leaves it
        {0x0A, ""},
        {0x1F, ""},
        {KEY_F1 + 1, ""},  // f.2 (the filter); f.1 shows the key guide (below)
        {KEY_F10, ""},
        {KEY_SHIFT_F1, ""},
        {KEY_PGUP, ""},       // ROLL UP
        {KEY_CTRL_PGUP, ""},  // ROLL UP with CTRL
        {KEY_PGDN, ""},
        {KEY_INS, ""},
        {KEY_END, ""},  // HELP
        {KEY_CTRL_HOME, ""},
        {0x1F8, ""},
        {0x1F9, "\x01\xf9"},
    };
    for (const Case& c : cases) {
        FakeConsole fresh_console;
        Program fresh{fresh_console, interpreter, system_files()};
        draw_input_line(fresh.con, fresh.text);
        fresh_console.press(c.key);
        fresh_console.press(KEY_ESC);
        fresh_console.press(KEY_ESC);
        run_main_loop(fresh);
        EXPECT_EQ(std::string(fresh.text.compose_buffer.data()), c.typed) << std::hex << c.key;
    }
}

TEST_F(MainLoop, F1ShowsTheKeyGuideAndTheKeyThatClosesItIsNotTyped) {
    run({'a', KEY_F1, 'x', 'b', KEY_ESC});
    EXPECT_EQ(text(), "ab");
    EXPECT_EQ(console.screen().text(11, 3, 3), "ab ");
    EXPECT_EQ(p.con.cursor.col, 13);
    // ESC closes the guide like any other key: the run goes on.
    run({KEY_F1, KEY_ESC, 'c', KEY_ESC});
    EXPECT_EQ(text(), "abc");
}

TEST_F(MainLoop, LetterTypedOnTheInputLineIsInsertedAndShown) {
    run({'a', 'b', KEY_ESC});
    EXPECT_EQ(text(), "ab");
    EXPECT_EQ(console.screen().text(11, 3, 3), "ab ");
    EXPECT_EQ(p.con.cursor.col, 13);
}

TEST_F(MainLoop, JapaneseTextFromTheInputMethodIsTyped) {
    draw_input_line(p.con, p.text);
    console.type_utf8("会議室1");
    console.press(KEY_ESC);
    run_main_loop(p);
    EXPECT_EQ(text(),
              "\x89\xef\x8b\x63\x8e\xba"
              "1");
    EXPECT_EQ(console.screen().utf8(11, 3, 7), "会議室1");
}

TEST_F(MainLoop, LetterOnAnotherRowIsDropped) {
    for (const int row : {2, 4, 23}) {
        FakeConsole fresh_console;
        Program fresh{fresh_console, interpreter, system_files()};
        locate(fresh.con, TEXT_COLUMN, row);
        fresh_console.take_output();
        fresh_console.press('a');
        fresh_console.press(KEY_ESC);
        run_main_loop(fresh);
        EXPECT_EQ(std::string(fresh.text.compose_buffer.data()), "") << row;
        EXPECT_EQ(fresh_console.output(), "") << row;  // nothing else happened either
    }
}

TEST_F(MainLoop, EscEndsTheLoopAndLeavesLaterKeysUnread) {
    run({'a', KEY_ESC, 'b'});
    EXPECT_EQ(text(), "a");
    EXPECT_EQ(poll_key(p.con), 'b');
}

TEST_F(MainLoop, EscEndsTheLoopAtAnyFocus) {
    run({KEY_ESC}, 10);
    EXPECT_EQ(p.con.current_key, KEY_ESC);
}

// A cancel while the loop waits for a key ends it with the cancel's signal,
// the text as typed; one while a handler waits (the key guide's) is thrown.
TEST_F(MainLoop, ACancelWhileItWaitsForAKeyEndsItWithTheSignal) {
    draw_input_line(p.con, p.text);
    console.press('a');
    console.cancel_after_script(SIGTERM);
    int ended_by = 0;
    EXPECT_NO_THROW(ended_by = run_main_loop(p));
    EXPECT_EQ(ended_by, SIGTERM);
    EXPECT_EQ(text(), "a");

    FakeConsole guide_console;
    Program guide{guide_console, interpreter, system_files()};
    guide_console.press(KEY_F1);
    guide_console.cancel_after_script(SIGINT);
    try {
        run_main_loop(guide);
        ADD_FAILURE() << "the key guide's wait ended without the cancel";
    } catch (const RunCancelled& cancel) {
        EXPECT_EQ(cancel.signal, SIGINT);
    }
}

TEST_F(MainLoop, ExtraTextBeyondTheLimitIsDropped) {
    std::vector<KeyCode> keys(70, 'x');
    keys.push_back(KEY_ESC);
    run(keys);
    EXPECT_EQ(text(), std::string(66, 'x'));
}

}  // namespace
}  // namespace kobiran
