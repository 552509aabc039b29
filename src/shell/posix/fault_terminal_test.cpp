// The console on a terminal whose system calls meet faults: a hang-up,
// writes that fail, are cut short or meet EAGAIN, a resize in the middle of
// a frame, a stop and a continue, input in one-byte pieces. Each leaves the
// console, the screen the terminal shows and the files right. No
// pseudo-terminal: the terminal is played in memory (fault_terminal_io.h).
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "cad_fixture.h"
#include "captured_stream.h"
#include "console/terminal/posix/posix_terminal.h"
#include "dos/cp932.h"
#include "fake_command_interpreter.h"
#include "fault_terminal_io.h"
#include "history/history_fixture.h"
#include "shell/run.h"
#include "temp_dir.h"

namespace kobiran {
namespace {

// The text of a row without its blanks: the renderer places every cell by
// its column, and a terminal may draw an ambiguous-width character (◆) one
// column wide, so the characters and their order are what must agree.
std::string glyphs(std::string row) {
    std::erase(row, ' ');
    return row;
}

// True when every row the terminal shows holds what the screen model holds.
::testing::AssertionResult shows_the_model(const FaultTerminal& terminal,
                                           const ConsoleCore& console, int rows = 25) {
    for (int row = 1; row <= rows; ++row) {
        const std::string shown = glyphs(terminal.row_text(row));
        const std::string model = glyphs(console.screen().utf8(1, row, ScreenModel::COLUMNS));
        if (shown != model)
            return ::testing::AssertionFailure()
                   << "row " << row << " shows \"" << shown << "\", the model holds \"" << model
                   << "\"";
    }
    return ::testing::AssertionSuccess();
}

PosixTerminal console_on(FaultTerminal& terminal) {
    return PosixTerminal(terminal.io(), TerminalFlavour::xterm, TextEncoding::utf8);
}

// Console output is Shift-JIS.
const std::string FIRST_SCREEN = utf8_to_cp932("\x1b[2J\x1b[1;11HKOBIRAN\x1b[3;1H文字入力：");

// A console in the program's state on a played terminal, the first screen
// drawn.
struct Entered {
    FaultTerminal terminal;
    PosixTerminal console = console_on(terminal);
    bool entered = false;

    Entered() {
        console.write(FIRST_SCREEN);
        entered = console.redefine_function_keys();
        console.flush();  // the first flush point: the first screen, one frame
    }
};

WriteFault cut_short(std::size_t bytes) {
    return {WriteFault::Kind::cut_short, bytes, 0, nullptr};
}
WriteFault failing(int error) {
    return {WriteFault::Kind::fail, 0, error, nullptr};
}
WriteFault eagain() {
    return {WriteFault::Kind::eagain, 0, 0, nullptr};
}

TEST(FaultTerminal, FramesWhoseWritesMeetFaultsStillLeaveTheScreenRight) {
    struct Case {
        const char* name;
        std::vector<WriteFault> faults;  // of the writes of the frame after the first screen
        bool repainted;                  // the next frame draws the whole screen again
    };
    const Case cases[] = {
        {"a write cut short, twice", {cut_short(7), cut_short(1)}, false},
        {"EAGAIN, then the terminal takes the bytes", {eagain(), eagain()}, false},
        {"a write interrupted by a signal", {failing(EINTR)}, false},
        {"a write that fails", {failing(EIO)}, true},
        {"a write cut short, then failing", {cut_short(12), failing(ENOSPC)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entered e;
        ASSERT_TRUE(e.entered);
        FaultTerminal& terminal = e.terminal;
        PosixTerminal& console = e.console;
        ASSERT_TRUE(shows_the_model(terminal, console));

        for (const WriteFault& fault : c.faults) terminal.fault_writes(fault);
        console.write(utf8_to_cp932("\x1b[3;11H会議室1 abc\x1b[5;1H\x1b[0;30;46m  ＪＷ  "));
        console.flush();
        const std::size_t before = terminal.transcript().size();
        console.write("\x1b[0m\x1b[7;3Hxyz");
        console.flush();
        EXPECT_TRUE(shows_the_model(terminal, console));
        EXPECT_EQ(terminal.transcript().find("\x1b[2J", before) != std::string::npos, c.repainted);
        console.restore_function_keys();
        EXPECT_FALSE(terminal.raw());
    }
}

bool marked(std::string_view frame) {
    return frame.starts_with(ConsoleCore::FRAME_BEGIN) && frame.ends_with(ConsoleCore::FRAME_END);
}

TEST(FaultTerminal, FramesAreMarkedWhereTheTerminalTakesSynchronizedOutput) {
    for (const bool takes : {true, false}) {
        SCOPED_TRACE(takes ? "a terminal that takes it" : "one that knows no such mode");
        FaultTerminal terminal;
        terminal.set_synchronized_output(takes);
        PosixTerminal console = console_on(terminal);
        console.write(FIRST_SCREEN);
        ASSERT_TRUE(console.redefine_function_keys());
        console.flush();  // the first flush point: the first screen, one frame
        // The first screen goes out before any answer has come: marked.
        const std::string& out = terminal.transcript();
        const std::size_t first = out.find(ConsoleCore::FRAME_BEGIN);
        ASSERT_NE(first, std::string::npos);
        EXPECT_TRUE(marked(std::string_view(out).substr(first)));
        EXPECT_EQ(console.read_console_byte(), 0);  // the answers taken
        EXPECT_EQ(console.synchronized_output(), takes);
        // A frame drawn away from the cursor (one that only writes on from
        // it, a typed character, cannot be seen half drawn and goes unmarked).
        const std::size_t before = out.size();
        console.write("\x1b[5;11Habc");
        console.flush();
        EXPECT_EQ(marked(std::string_view(out).substr(before)), takes);
        EXPECT_TRUE(shows_the_model(terminal, console));
        console.restore_function_keys();
    }
}

TEST(FaultTerminal, ATerminalThatTakesNothingDoesNotKeepACancelWaiting) {
    Entered e;
    ASSERT_TRUE(e.entered);
    FaultTerminal& terminal = e.terminal;
    PosixTerminal& console = e.console;
    // The terminal stops taking bytes, and SIGTERM comes while the frame
    // waits for it.
    terminal.set_output_drains(false);
    WriteFault stuck = eagain();
    stuck.then = [] { ::raise(SIGTERM); };
    terminal.fault_writes(stuck);
    console.write("\x1b[3;11Habc");
    console.flush();  // gives up on the frame instead of waiting for ever
    EXPECT_FALSE(console.wait_for_input(-1));
    EXPECT_EQ(console.cancel_signal(), SIGTERM);
    // The terminal takes bytes again: the program's modes are left as at
    // every end, and nothing of them stays behind.
    terminal.set_output_drains(true);
    console.restore_function_keys();
    EXPECT_FALSE(terminal.raw());
    const std::string& out = terminal.transcript();
    ASSERT_GE(out.size(), PosixTerminal::RESTORE_BYTES.size());
    EXPECT_EQ(out.substr(out.size() - PosixTerminal::RESTORE_BYTES.size()),
              PosixTerminal::RESTORE_BYTES);
}

TEST(FaultTerminal, AResizeInTheMiddleOfAFrameRepaintsAtTheNewSize) {
    Entered e;
    ASSERT_TRUE(e.entered);
    FaultTerminal& terminal = e.terminal;
    PosixTerminal& console = e.console;

    // Larger: the rest of the frame goes out, then the whole screen again.
    WriteFault larger = cut_short(9);
    larger.then = [&] { terminal.resize(100, 30); };
    terminal.fault_writes(larger);
    console.write(utf8_to_cp932("\x1b[3;11H会議室1"));
    console.flush();
    EXPECT_FALSE(console.wait_for_input(0));
    EXPECT_TRUE(shows_the_model(terminal, console));

    // Too small: the notice, keys thrown away with a bell, and the screen
    // back once the window is large enough again.
    WriteFault smaller = cut_short(5);
    smaller.then = [&] { terminal.resize(60, 20); };
    terminal.fault_writes(smaller);
    console.write("\x1b[4;11Hxyz");
    console.flush();
    EXPECT_FALSE(console.wait_for_input(0));
    EXPECT_NE(terminal.transcript().find("(this one is 60 x 20)"), std::string::npos);
    terminal.type("q");
    terminal.when_waiting([&] { terminal.resize(80, 25); });
    EXPECT_FALSE(console.wait_for_input(10));
    EXPECT_EQ(console.read_console_byte(), 0);
    EXPECT_TRUE(shows_the_model(terminal, console));
    console.restore_function_keys();
}

TEST(FaultTerminal, AStopLeavesTheProgramsModesAndTheContinueRepaints) {
    struct Case {
        const char* name;
        int sig;
        int stops;
    };
    const Case cases[] = {
        {"a stop asked for (SIGTSTP), then the continue", SIGTSTP, 1},
        {"a continue after a stop the program could not see (SIGSTOP)", SIGCONT, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entered e;
        ASSERT_TRUE(e.entered);
        FaultTerminal& terminal = e.terminal;
        PosixTerminal& console = e.console;
        terminal.on_stop([&] {
            // Stopped: the terminal is the user's again.
            EXPECT_FALSE(terminal.raw());
            const std::string& out = terminal.transcript();
            EXPECT_EQ(out.substr(out.size() - PosixTerminal::RESTORE_BYTES.size()),
                      PosixTerminal::RESTORE_BYTES);
        });
        const int sig = c.sig;
        terminal.when_waiting([sig] { ::raise(sig); });
        const std::size_t before = terminal.transcript().size();
        EXPECT_FALSE(console.wait_for_input(100));
        EXPECT_EQ(terminal.stops(), c.stops);
        EXPECT_TRUE(terminal.raw());
        EXPECT_NE(terminal.transcript().find("\x1b[2J", before), std::string::npos);
        EXPECT_TRUE(shows_the_model(terminal, console));
        EXPECT_EQ(console.cancel_signal(), 0);
        console.restore_function_keys();
    }
}

// Whole runs of the program on the played terminal, in a temporary
// directory with the CAD's file and the history.
class FaultTerminalRun : public ::testing::Test {
  protected:
    TempDir dir;
    CurrentDirectory cwd{dir.path()};
    const std::string history = utf8_to_cp932(dos_file({DEFAULT_LINE, "窓", "会議室1"}));
    FakeCommandInterpreter interpreter;
    CapturedStream errors;
    std::vector<int> ended_by;

    void SetUp() override {
        dir.write("history.txt", history);
        dir.write("jwc_temp.txt", CAD_FILE);
    }

    int run(FaultTerminal& terminal) {
        RunEnvironment env(system_files(), interpreter);
        env.error_stream = errors.stream();
        env.end_by_signal = [this](int sig) { ended_by.push_back(sig); };
        PosixTerminal console = console_on(terminal);
        return run_kobiran(console, env);
    }
};

TEST_F(FaultTerminalRun, AHangUpCancelsTheRunAndLeavesTheFilesAsACancelDoes) {
    FaultTerminal terminal;
    terminal.type("会議室2");
    terminal.when_waiting([&] { terminal.hang_up(); });
    EXPECT_EQ(run(terminal), 1);
    EXPECT_EQ(ended_by, std::vector<int>{SIGHUP});
    EXPECT_EQ(dir.read("history.txt"), history);
    EXPECT_EQ(dir.read("jwc_temp.txt"), RESTORE_BLOCK);
    EXPECT_FALSE(terminal.raw());
    EXPECT_EQ(errors.text(), "");
}

TEST_F(FaultTerminalRun, InputInOneBytePiecesIsTakenAsTheKeysItMakes) {
    // Text, a cursor key and Japanese text, every byte arriving on its own
    // while the program waits (the decoder's timer never runs out between
    // the pieces: the played clock moves only when nothing comes).
    const std::string keys = "ab\x1b[D" + std::string("会議") + "\r";
    FaultTerminal terminal;
    terminal.set_piece_size(1);
    for (const char byte : keys) terminal.when_waiting([&terminal, byte] { terminal.type({&byte, 1}); });
    EXPECT_EQ(run(terminal), 0);
    EXPECT_TRUE(ended_by.empty());
    EXPECT_EQ(dir.read("history.txt"),
              utf8_to_cp932(dos_file({DEFAULT_LINE, "a会議b", "窓", "会議室1"})));
    EXPECT_NE(dir.read("jwc_temp.txt").find(utf8_to_cp932("\"a会議b")), std::string::npos);
    EXPECT_FALSE(terminal.raw());
}

}  // namespace
}  // namespace kobiran
