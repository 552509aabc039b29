/*
 * Drives a WindowsConsole through a scripted host and checks what reaches the program and what
 * reaches the terminal. Each test queues batches of input records in the host's state. A wait of
 * the console takes one batch, or moves the clock by its timeout when none is left, and the next
 * read hands the records over. Output gathers in one string, which the tests search for escape
 * sequences and text. Since the console owns its host, the tests set and inspect everything
 * through the state, which they keep themselves.
 */
#include "console/terminal/windows_console.h"

#include <gtest/gtest.h>

#include <csignal>
#include <deque>
#include <string>
#include <vector>

#include "console/key_codes.h"
#include "dos/cp932.h"

namespace kobiran {
namespace {

// A console window for the tests: records become waiting when the program
// waits (one batch per wait), the clock moves only by waits that time out.
struct FakeHost final : ConsoleHost {
    // Kept apart from the host because the host is moved into the console; the tests change and
    // read it here while the console runs.
    struct State {
        std::deque<std::vector<ConsoleRecord>> batches;  // arrive one per wait
        // What the next read_input hands over; a read empties it.
        std::vector<ConsoleRecord> waiting;
        std::string output;
        ConsoleWindowSize size{80, 25};
        bool refuse = false;
        bool in_program_modes = false;
        bool gone = false;
        // Zero means no cancel; the first signal requested stays.
        int cancel = 0;
        int waits = 0;
        // Milliseconds. Tests also advance it by hand when a frame has to become due.
        std::int64_t now = 0;
        std::string restore_bytes;
    };
    // Holds a reference only, so the state must outlive the console that owns this host.
    explicit FakeHost(State& s) : state(s) {}

    bool enter_program_modes(std::string_view restore_bytes) override {
        // A refusal leaves the state untouched: no modes set and no restore bytes kept.
        if (state.refuse) return false;
        state.in_program_modes = true;
        state.restore_bytes = restore_bytes;
        return true;
    }
    void restore_modes() override {
        // Makes a second restore write nothing, so the restore bytes appear once for each entry.
        if (!state.in_program_modes) return;
        state.output += state.restore_bytes;
        state.in_program_modes = false;
    }
    bool read_input(HostInput& in) override {
        if (state.gone) return false;
        // Appends to the caller's records, then clears the waiting ones so that each is delivered
        // once.
        in.records.insert(in.records.end(), state.waiting.begin(), state.waiting.end());
        state.waiting.clear();
        return true;
    }
    void wait(int timeout_ms) override {
        ++state.waits;
        if (!state.batches.empty()) {
            // Replaces the waiting records instead of adding to them, and leaves the clock alone:
            // a scripted batch arrives in no time.
            state.waiting = state.batches.front();
            state.batches.pop_front();
            return;
        }
        // A negative timeout waits without limit. With no batch left it could never end, so the
        // test fails here instead of hanging.
        if (timeout_ms < 0) throw std::runtime_error("waited for ever with nothing scripted");
        state.now += timeout_ms;
    }
    bool write(std::string_view utf8) override {
        state.output += utf8;
        return true;
    }
    ConsoleWindowSize window_size() override { return state.size; }
    int cancel_signal() override { return state.cancel; }
    void request_cancel(int sig) override {
        if (state.cancel == 0) state.cancel = sig;
    }
    std::int64_t now_ms() override { return state.now; }

    State& state;
};

// Virtual key 0 with a character stands for text that comes without a key of its own, as the kanji
// and kana in the tests do.
ConsoleRecord key(std::uint16_t vk, char16_t c = 0, std::uint32_t keys = 0) {
    ConsoleRecord r;
    r.kind = ConsoleRecord::Kind::key;
    r.key.virtual_key = vk;
    r.key.unicode_char = c;
    r.key.control_keys = keys;
    return r;
}

ConsoleRecord mouse(int x, int y, std::uint32_t buttons, std::uint32_t flags) {
    ConsoleRecord r;
    r.kind = ConsoleRecord::Kind::mouse;
    r.mouse = {x, y, buttons, 0, flags};
    return r;
}

// Carries no size, so a test sets host.size before the console takes this record.
ConsoleRecord resize() {
    ConsoleRecord r;
    r.kind = ConsoleRecord::Kind::resize;
    return r;
}

class WindowsConsoleTest : public ::testing::Test {
  protected:
    // Declared before the console and so destroyed after it, which keeps the host's reference
    // valid until the console is gone.
    FakeHost::State host;
    WindowsConsole console{std::make_unique<FakeHost>(host)};

    // Reads up to the first zero byte. A zero can also come between two keys while more are
    // waiting, so a test may need several calls to empty one batch.
    std::string read_bytes() {
        std::string bytes;
        while (const std::uint8_t b = console.read_console_byte())
            bytes.push_back(static_cast<char>(b));
        return bytes;
    }
};

TEST_F(WindowsConsoleTest, EntersAndLeavesTheProgramsConsoleState) {
    console.write("\x1b[2J\x1b[3;11H\x1b[0m" + utf8_to_cp932("文字入力"));  // into the model only
    EXPECT_EQ(host.output, "");
    ASSERT_TRUE(console.redefine_function_keys());
    EXPECT_TRUE(host.in_program_modes);
    // The alternate screen; the first frame at the first flush point, in
    // UTF-8.
    EXPECT_EQ(host.output, "\x1b[?1049h");
    console.flush();
    // A result of 0 from rfind at position 0 means the output starts with this text.
    EXPECT_EQ(host.output.rfind("\x1b[?1049h", 0), 0u);
    EXPECT_NE(host.output.find("文"), std::string::npos);
    console.restore_function_keys();
    EXPECT_FALSE(host.in_program_modes);
    // The restore bytes must be the very last output: a frame drawn after them would land on the
    // user's own screen.
    EXPECT_EQ(host.output.substr(host.output.size() - WindowsConsole::RESTORE_BYTES.size()),
              WindowsConsole::RESTORE_BYTES);
    console.restore_function_keys();  // twice is harmless
}

TEST_F(WindowsConsoleTest, AConsoleWhoseModesCannotBeSetIsNotEntered) {
    host.refuse = true;
    EXPECT_FALSE(console.redefine_function_keys());
    EXPECT_EQ(host.output, "");
    // Even an explicit flush sends nothing while the program's state has not been entered.
    console.flush();
    EXPECT_EQ(host.output, "");
}

TEST_F(WindowsConsoleTest, RecordsArriveAsConsoleBytesKeyByKey) {
    console.redefine_function_keys();
    host.batches.push_back({key(0x26 /* Up */, 0, 0x0008 /* left Ctrl */), key(0, u'文'),
                            key(0, u'ｱ'), key(0, u'ｲ'), key(0x0D, u'\r')});
    ASSERT_TRUE(console.wait_for_input(1000));
    EXPECT_EQ(console.read_console_byte(), 0xFF);
    EXPECT_EQ(console.read_console_byte(), 0x48);
    // The shift state belongs to the key last read, not to the newest record: all five records
    // have arrived, yet Ctrl is reported here and 0 once the text is read.
    EXPECT_EQ(console.shift_state(), MOD_CTRL);
    EXPECT_EQ(read_bytes(), "\x95\xb6\xb1");  // one half-width kana is a key of its own
    EXPECT_EQ(console.shift_state(), 0);
    EXPECT_EQ(read_bytes(), "\xb2");
    EXPECT_EQ(read_bytes(), "\r");
}

TEST_F(WindowsConsoleTest, CtrlCCancelsAndAWaitThenReturnsAtOnce) {
    console.redefine_function_keys();
    host.batches.push_back({key('C', 0x03, 0x0008), key('A', u'a')});
    // The wait gives false although a plain key follows Ctrl+C in the same batch.
    EXPECT_FALSE(console.wait_for_input(-1));
    EXPECT_EQ(console.cancel_signal(), SIGINT);
    const int waits = host.waits;
    EXPECT_FALSE(console.wait_for_input(-1));
    // An unchanged count shows that the second wait never slept in the host, where an endless wait
    // with no batch left would throw.
    EXPECT_EQ(host.waits, waits);
}

TEST_F(WindowsConsoleTest, AConsoleThatHasGoneCancelsAsAClosedWindow) {
    console.redefine_function_keys();
    host.gone = true;
    // No batch is scripted, so the failed read has to end the wait before the console sleeps.
    EXPECT_FALSE(console.wait_for_input(-1));
    EXPECT_EQ(console.cancel_signal(), SIGTERM);
}

TEST_F(WindowsConsoleTest, WaitingSleepsInTheHostUntilInputOrTheTimeout) {
    console.redefine_function_keys();
    EXPECT_FALSE(console.wait_for_input(250));
    EXPECT_EQ(host.waits, 1);
    EXPECT_EQ(host.now, 250);
    // Records that give no input (keys going up, focus) are taken and the
    // wait goes on.
    ConsoleRecord focus;
    ConsoleRecord released = key('A', u'a');
    released.key.key_down = false;
    host.batches.push_back({focus, released});
    host.batches.push_back({key('B', u'b')});
    EXPECT_TRUE(console.wait_for_input(-1));
    // One wait from the timeout above, one for the batch without input and one for the batch with
    // the key: 3.
    EXPECT_EQ(host.waits, 3);
    EXPECT_EQ(read_bytes(), "b");
}

TEST_F(WindowsConsoleTest, MouseRecordsGoToTheMouseDriver) {
    console.redefine_function_keys();
    // Three reports in one batch: a first position, a move from column 10 to 12 with the button
    // down, and the release.
    host.batches.push_back({mouse(10, 5, 0, 1), mouse(12, 5, 1, 1), mouse(12, 5, 0, 0)});
    ASSERT_TRUE(console.wait_for_input(1000));
    EXPECT_TRUE(console.mouse_event_waiting());
    EXPECT_EQ(console.read_mouse_motion().dx, 0);  // the first report sets the reference
    const MouseMotion moved = console.read_mouse_motion();
    // Columns 10 to 12 at 8 units a column give 16.
    EXPECT_EQ(moved.dx, 16);  // two columns
    // The buttons follow the reports already read: the release has arrived but still shows as
    // pressed until its own report is taken.
    EXPECT_EQ(console.mouse_buttons(), MOUSE_LEFT);
    while (console.mouse_event_waiting()) EXPECT_EQ(console.read_mouse_motion().dx, 0);
    EXPECT_EQ(console.mouse_buttons(), 0);
    EXPECT_FALSE(console.mouse_event_waiting());
}

TEST_F(WindowsConsoleTest, ANewWindowSizeRepaintsAndASmallWindowShowsTheNotice) {
    console.write("\x1b[5;1HKOBIRAN");
    console.redefine_function_keys();
    host.output.clear();
    host.size = {60, 20};
    host.batches.push_back({resize()});
    // False because a resize is no input: the wait goes on to its timeout, and the notice is drawn
    // without a flush.
    EXPECT_FALSE(console.wait_for_input(100));
    EXPECT_NE(host.output.find("(this one is 60 x 20)"), std::string::npos);
    // Keys while it is too small are thrown away with a bell.
    host.output.clear();
    host.batches.push_back({key('A', u'a')});
    EXPECT_FALSE(console.wait_for_input(100));
    EXPECT_EQ(read_bytes(), "");
    EXPECT_NE(host.output.find('\x07'), std::string::npos);
    // Large enough again: the whole screen is drawn from the model.
    host.output.clear();
    host.size = {100, 30};
    host.batches.push_back({resize()});
    EXPECT_FALSE(console.wait_for_input(100));
    // Clearing the screen marks a full repaint; the text was written before entry, so it can only
    // come from the model.
    EXPECT_NE(host.output.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(host.output.find("KOBIRAN"), std::string::npos);
}

TEST_F(WindowsConsoleTest, ACharacterCp932CannotHoldRingsTheBell) {
    console.redefine_function_keys();
    host.output.clear();
    // The first two records are the halves of one surrogate pair, U+1F600 (0x10000 + 0x3D * 0x400
    // + 0x200). It is dropped as one character, and the key after it still arrives.
    host.batches.push_back({key(0, 0xD83D), key(0, 0xDE00), key('A', u'a')});
    ASSERT_TRUE(console.wait_for_input(1000));
    EXPECT_EQ(read_bytes(), "a");
    console.flush();
    EXPECT_NE(host.output.find('\x07'), std::string::npos);
}

TEST_F(WindowsConsoleTest, FlushingTheTypeAheadDropsKeysAndMouseReports) {
    console.redefine_function_keys();
    host.batches.push_back({key('A', u'a'), mouse(1, 1, 1, 0)});
    ASSERT_TRUE(console.wait_for_input(1000));
    console.flush_type_ahead();
    EXPECT_EQ(console.read_console_byte(), 0);
    EXPECT_FALSE(console.mouse_event_waiting());
}

TEST_F(WindowsConsoleTest, LongWorkGetsAFrameAtMostOncePerRefreshAndTheModelIsShared) {
    ASSERT_TRUE(console.redefine_function_keys());
    EXPECT_EQ(console.screen_model(), &console.screen());
    // Words that differ in every letter, so each frame holds the whole word.
    host.now += TerminalRenderer::FRAME_INTERVAL_MS;  // a refresh after the first screen
    // Searches start from here, so text of earlier frames cannot satisfy them.
    std::size_t before = host.output.size();
    console.write("\x1b[5;11Halpha");
    console.show_progress();
    EXPECT_NE(host.output.find("alpha", before), std::string::npos);

    before = host.output.size();
    console.write("\x1b[5;11Hbravo");
    console.show_progress();  // the same millisecond: no frame
    EXPECT_EQ(host.output.size(), before);

    host.now += TerminalRenderer::FRAME_INTERVAL_MS;
    console.write("\x1b[5;11Hkilos");
    console.show_progress();  // a refresh later: the newest page
    EXPECT_NE(host.output.find("kilos", before), std::string::npos);
    // The search starts before this word was written: it was replaced in the model before a frame
    // was due, and so never sent.
    EXPECT_EQ(host.output.find("bravo", before), std::string::npos);
    console.restore_function_keys();
}

}  // namespace
}  // namespace kobiran
