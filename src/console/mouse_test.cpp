/*
 * Plays timed mouse reports against read_key and compares the codes that come out.
 * TimedMouseConsole holds each report until the fake clock reaches its time, and a wait moves that
 * clock on, so the settle window can be tested to the millisecond without real delays. Most tests
 * queue reports, let read_all call read_key until the script is exhausted, and check the whole
 * list of codes. Since latches persist in the Console between calls, a list of reports reads as
 * one continuous story of presses, motion and releases.
 */
#include "console/mouse.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "console/keys.h"
#include "fake_console.h"

namespace kobiran {
namespace {

constexpr std::uint8_t L = MOUSE_LEFT;
constexpr std::uint8_t R = MOUSE_RIGHT;
constexpr std::uint8_t NONE = 0;

/// The fake console with mouse reports that arrive at given times of its
/// clock, as a moving mouse's reports arrive while the program waits.
class TimedMouseConsole : public FakeConsole {
  public:
    /// Queues a report that arrives when the clock reaches `at_ms`.
    void mouse_at(std::int64_t at_ms, int dx, int dy, std::uint8_t buttons,
                  std::uint8_t shift = 0) {
        later_.push_back({at_ms, dx, dy, buttons, shift});
    }

    // Reports that have come due are moved over first, so the base class sees them as waiting.
    bool mouse_event_waiting() override {
        arrive();
        return FakeConsole::mouse_event_waiting();
    }
    MouseMotion read_mouse_motion() override {
        arrive();
        return FakeConsole::read_mouse_motion();
    }
    // Something already waiting ends the wait at once. Otherwise the clock jumps to the next
    // queued report if it falls within the timeout (a negative timeout has no limit); if it does
    // not, the base class handles the timeout. At 5 ms with a timeout of 15, a report due at 40 is
    // out of reach, so the wait ends without it.
    bool wait_for_input(int timeout_ms) override {
        arrive();
        if (FakeConsole::wait_for_input(0)) return true;
        if (!later_.empty() && (timeout_ms < 0 || later_.front().at_ms <= now_ms() + timeout_ms)) {
            advance_time(later_.front().at_ms - now_ms());
            arrive();
            return true;
        }
        return FakeConsole::wait_for_input(timeout_ms);
    }

  private:
    struct Later {
        std::int64_t at_ms;
        int dx, dy;
        std::uint8_t buttons, shift;
    };
    // Looks only at the front of the queue, so reports must be queued in order of time: an early
    // one behind a late one would be held back.
    void arrive() {
        while (!later_.empty() && later_.front().at_ms <= now_ms()) {
            const Later& r = later_.front();
            mouse(r.dx, r.dy, r.buttons, r.shift);
            // Popped last, because r refers to the element inside the queue.
            later_.pop_front();
        }
    }
    std::deque<Later> later_;
};

// The buttons are those held at that moment, not a change: a click takes a report with the button
// and then one without it.
struct Report {
    int dx, dy;
    std::uint8_t buttons;
};

/// Every code read_key delivers until the script runs out.
std::vector<KeyCode> read_all(Console& con, std::vector<int>* from_mouse = nullptr) {
    std::vector<KeyCode> codes;
    try {
        // The exception is the only way out of this loop; codes collected before it are kept.
        for (;;) {
            codes.push_back(read_key(con));
            if (from_mouse) from_mouse->push_back(con.key_from_mouse);
        }
    } catch (const ScriptExhausted&) {
    }
    return codes;
}

// With steps of 4 a vertical code needs more than 10 and a horizontal one more than 25. With steps
// of 9 the limits are 20 and 50: the first report only reaches them, the second makes the sums 21
// and 51, and the vertical test wins. In the case where the click wins, the second report makes
// Down, but the left button is already up, so no drag is marked and Space replaces Down.
TEST(Mouse, MotionAndButtonsMakeKeyCodes) {
    struct Case {
        const char* name;
        std::int16_t x_step, y_step;
        int focus_column;
        std::vector<Report> reports;  // each well after the one before
        std::vector<KeyCode> codes;
    };
    const Case cases[] = {
        {"10 down is not enough", 4, 4, 11, {{0, 10, NONE}}, {}},
        {"11 down", 4, 4, 11, {{0, 11, NONE}}, {KEY_DOWN}},
        {"11 up", 4, 4, 11, {{0, -11, NONE}}, {KEY_UP}},
        {"motion adds up within a call", 4, 4, 11, {{0, 6, NONE}, {0, 5, NONE}}, {KEY_DOWN}},
        {"8 down then 5 up nets out", 4, 4, 11, {{0, 8, NONE}, {0, -5, NONE}}, {}},
        {"25 right is not enough", 4, 4, 11, {{25, 0, NONE}}, {}},
        {"26 right", 4, 4, 11, {{26, 0, NONE}}, {KEY_RIGHT}},
        {"26 left", 4, 4, 11, {{-26, 0, NONE}}, {KEY_LEFT}},
        {"section column: 50 right is not enough", 4, 4, 6, {{50, 0, NONE}}, {}},
        {"section column: 51 right", 4, 4, 6, {{51, 0, NONE}}, {KEY_RIGHT}},
        {"section column: vertical unchanged", 4, 4, 6, {{0, 11, NONE}}, {KEY_DOWN}},
        {"steps 0: 2 down is not enough", 0, 0, 11, {{0, 2, NONE}}, {}},
        {"steps 0: 3 down", 0, 0, 11, {{0, 3, NONE}}, {KEY_DOWN}},
        {"steps 0: 5 right is not enough", 0, 0, 11, {{5, 0, NONE}}, {}},
        {"steps 0: 6 right", 0, 0, 11, {{6, 0, NONE}}, {KEY_RIGHT}},
        {"steps 9", 9, 9, 11, {{50, 20, NONE}, {1, 1, NONE}}, {KEY_DOWN}},
        {"steps outside 0..9 count as the nearest",
         99,
         -5,
         11,
         {{50, 0, NONE}, {51, 0, NONE}, {0, 3, NONE}, {0, 0, L}, {0, 0, NONE}},
         {KEY_RIGHT, KEY_DOWN, KEY_SPACE}},
        {"vertical before horizontal", 4, 4, 11, {{30, 11, NONE}}, {KEY_DOWN}},
        {"one code per call, then the sums start afresh",
         4,
         4,
         11,
         {{0, 30, NONE}, {0, 5, NONE}},
         {KEY_DOWN}},
        {"left click", 4, 4, 11, {{0, 0, L}, {0, 0, NONE}}, {KEY_SPACE}},
        {"right click", 4, 4, 11, {{0, 0, R}, {0, 0, NONE}}, {KEY_ENTER}},
        {"drag down twice, no click",
         4,
         4,
         11,
         {{0, 0, L}, {0, 11, L}, {0, 11, L}, {0, 0, NONE}},
         {KEY_DOWN, KEY_DOWN}},
        {"drag up, no click", 4, 4, 11, {{0, 0, L}, {0, -11, L}, {0, 0, NONE}}, {KEY_UP}},
        {"sideways with the left held is no drag",
         4,
         4,
         11,
         {{0, 0, L}, {26, 0, L}, {0, 0, NONE}},
         {KEY_RIGHT, KEY_SPACE}},
        {"both, left let go first: Home, then nothing",
         4,
         4,
         11,
         {{0, 0, L}, {0, 0, L | R}, {0, 0, R}, {0, 0, NONE}},
         {KEY_HOME}},
        {"both let go together: Home", 4, 4, 11, {{0, 0, L | R}, {0, 0, NONE}}, {KEY_HOME}},
        {"both let go after a drag make nothing; the next click counts",
         4,
         4,
         11,
         {{0, 0, L}, {0, 11, L}, {0, 0, L | R}, {0, 0, NONE}, {0, 0, R}, {0, 0, NONE}},
         {KEY_DOWN, KEY_ENTER}},
        {"right let go while the left is held: Enter, then nothing",
         4,
         4,
         11,
         {{0, 0, L}, {0, 0, L | R}, {0, 0, L}, {0, 0, NONE}},
         {KEY_ENTER}},
        {"a motion code and a click in one report: the click wins",
         4,
         4,
         11,
         {{0, 0, L}, {0, 11, NONE}},
         {KEY_SPACE}},
    };
    for (const Case& c : cases) {
        TimedMouseConsole console;
        Console con{console};
        con.mouse.mouse_x_step = c.x_step;
        con.mouse.mouse_y_step = c.y_step;
        con.cursor.col = static_cast<std::int16_t>(c.focus_column);
        std::int64_t at = 0;
        // Reports come at 100, 200, 300 ms and so on, well clear of the settle window that each
        // read_key call opens.
        for (const Report& r : c.reports) console.mouse_at(at += 100, r.dx, r.dy, r.buttons);
        std::vector<int> from_mouse;
        EXPECT_EQ(read_all(con, &from_mouse), c.codes) << c.name;
        // One mark per code, each 1, since no keyboard input is scripted.
        EXPECT_EQ(from_mouse, std::vector<int>(c.codes.size(), 1)) << c.name;
    }
}

// Down with the left held marks a drag, so the release at 300 makes no Space and does not move the
// pointer. Only the two motion codes put it back, hence two resets.
TEST(Mouse, MotionCodesPutThePointerBack) {
    TimedMouseConsole console;
    Console con{console};
    console.mouse_at(100, 0, 0, L);
    console.mouse_at(200, 0, 30, L);
    console.mouse_at(300, 0, 0, NONE);
    console.mouse_at(400, -40, 0, NONE);
    EXPECT_EQ(read_all(con), (std::vector<KeyCode>{KEY_DOWN, KEY_LEFT}));
    EXPECT_EQ(console.mouse_resets(), 2);
}

// The threshold is 10, so a single 6 is too little and 6 + 6 = 12 is enough. A report at 19 ms is
// dropped, while one at 20 counts because the window excludes its end.
TEST(Mouse, MotionAtTheStartOfReadKeyIsThrownAway) {
    struct Case {
        const char* name;
        std::vector<std::int64_t> times;  // of reports of 6 down each
        std::vector<KeyCode> codes;
    };
    const Case cases[] = {
        // Two reports of 6 down make Down when both count.
        {"both after the window", {30, 40}, {KEY_DOWN}},
        {"one waiting before read_key started", {0, 40}, {}},
        {"one inside the window", {MOUSE_SETTLE_MS - 1, 40}, {}},
        {"the first at the end of the window counts", {MOUSE_SETTLE_MS, 40}, {KEY_DOWN}},
    };
    for (const Case& c : cases) {
        TimedMouseConsole console;
        Console con{console};
        con.mouse.mouse_x_step = 4;
        con.mouse.mouse_y_step = 4;
        for (const std::int64_t t : c.times) console.mouse_at(t, 0, 6, NONE);
        EXPECT_EQ(read_all(con), c.codes) << c.name;
    }
}

// The first Down returns at 100, so the next call settles until 120 and drops the report at 105.
// The one at 200 then passes the threshold by itself.
TEST(Mouse, EverySettleWindowStartsAfresh) {
    TimedMouseConsole console;
    Console con{console};
    console.mouse_at(100, 0, 11, NONE);
    console.mouse_at(105, 0, 11, NONE);  // 5 ms into the next call: thrown away
    console.mouse_at(200, 0, 11, NONE);
    EXPECT_EQ(read_all(con), (std::vector<KeyCode>{KEY_DOWN, KEY_DOWN}));
}

// Right comes at 200 and leaves the left latch set, as sideways motion is no drag. The next call
// sets the report at 205 aside and waits out the remaining 15 ms; no further report comes, so the
// pass at 220 is the one that finds the button up and makes Space.
TEST(Mouse, ButtonsLetGoInsideTheWindowAreSeenWhenItCloses) {
    TimedMouseConsole console;
    Console con{console};
    console.mouse_at(100, 0, 0, L);
    console.mouse_at(200, 30, 0, L);    // Right; the left is still held
    console.mouse_at(205, 0, 0, NONE);  // let go inside the next call's window
    EXPECT_EQ(read_all(con), (std::vector<KeyCode>{KEY_RIGHT, KEY_SPACE}));
    // Guards against a Space made before the window has closed.
    EXPECT_GE(console.now_ms(), 200 + MOUSE_SETTLE_MS);
}

// Latches are set only after the window, from the buttons as they are then. At 20 ms the button is
// up again, so the press leaves no trace.
TEST(Mouse, ClickMadeWholeInsideTheWindowIsLost) {
    TimedMouseConsole console;
    Console con{console};
    console.mouse_at(2, 0, 0, L);
    console.mouse_at(4, 0, 0, NONE);
    EXPECT_EQ(read_all(con), std::vector<KeyCode>{});
}

// Each report carries its own shift state, and read_key applies the CTRL rule to the finished code
// whatever its source.
TEST(Mouse, CtrlRuleAppliesToMouseCodes) {
    struct Case {
        int dy;
        std::uint8_t shift;
        KeyCode code;
    };
    const Case cases[] = {
        {11, MOD_CTRL, KEY_CTRL_DOWN},
        {-11, MOD_CTRL, KEY_CTRL_UP},
        {11, MOD_CTRL | MOD_SHIFT, KEY_DOWN},
        {11, 0, KEY_DOWN},
    };
    for (const Case& c : cases) {
        TimedMouseConsole console;
        Console con{console};
        console.mouse_at(100, 0, c.dy, NONE, c.shift);
        EXPECT_EQ(read_key(con), c.code);
        EXPECT_EQ(con.key_from_mouse, 1);
    }
}

// Keyboard input is polled before the mouse on each pass, and read_key clears key_from_mouse at
// its start, so the mark left by Space does not stick to the 'b' that follows.
TEST(Mouse, KeyboardAndMouseTakeTurns) {
    TimedMouseConsole console;
    Console con{console};
    console.mouse_at(100, 0, 0, L);
    console.mouse_at(200, 0, 0, NONE);
    console.press('a');
    // The key waiting at the start comes first and is marked as a key.
    EXPECT_EQ(read_key(con), 'a');
    EXPECT_EQ(con.key_from_mouse, 0);
    EXPECT_EQ(read_key(con), KEY_SPACE);
    EXPECT_EQ(con.key_from_mouse, 1);
    console.press('b');
    EXPECT_EQ(read_key(con), 'b');
    EXPECT_EQ(con.key_from_mouse, 0);
}

}  // namespace
}  // namespace kobiran
