/*
 * Runs PosixTerminal against a pseudo-terminal instead of a real screen. The console gets the
 * slave end for both input and output, while TerminalPeer holds the master end, sends keys and
 * mouse reports, and collects on its own thread what the console writes. The tests enter the
 * program's state with redefine_function_keys, wait for input and then compare console bytes,
 * terminal modes or collected output. Because the peer collects at its own pace, expected output
 * is mostly awaited with wait_for, often from a position noted earlier. Endings of the process are
 * played out in forked children, so that they do not end the test run.
 */
#include "console/posix/posix_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/key_codes.h"
#include "console/terminal_console.h"

namespace kobiran {
namespace {

using namespace std::chrono_literals;

// The far end of a pseudo-terminal, standing in for a terminal emulator: it
// collects what the program writes and answers the program's queries.
class TerminalPeer {
  public:
    explicit TerminalPeer(bool knows_pixel_reports) : knows_pixels_(knows_pixel_reports) {
        winsize ws{};
        ws.ws_col = 80;
        ws.ws_row = 24;
        // The size is given at creation, so the console finds exactly 80 x 24, the smallest
        // terminal that gets the screen and not the notice. The thread starts only after this
        // succeeds; a throw here leaves no thread to join.
        if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0)
            throw std::runtime_error("openpty");
        reader_ = std::thread([this] { run(); });
    }
    ~TerminalPeer() {
        // The flag must be set before the join. The reader polls for at most 10 ms at a time and
        // then sees it, and the descriptors stay open until the thread no longer uses them.
        stop_ = true;
        reader_.join();
        ::close(slave_);
        ::close(master_);
    }

    int slave() const { return slave_; }
    void send(std::string_view bytes) { (void)!::write(master_, bytes.data(), bytes.size()); }
    // Setting the size does not signal this process, since the pseudo-terminal is not made its
    // controlling terminal; a test must raise SIGWINCH itself afterwards.
    void resize(int columns, int rows) {
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(columns);
        ws.ws_row = static_cast<unsigned short>(rows);
        ::ioctl(master_, TIOCSWINSZ, &ws);
    }
    std::string output() {
        // Returns a copy taken under the lock, because the reader thread may append and move the
        // text at any moment.
        std::lock_guard<std::mutex> lock(mutex_);
        return output_;
    }
    // Waits until the output holds `needle` (after `from`); false after a second.
    bool wait_for(std::string_view needle, std::size_t from = 0) {
        for (int i = 0; i < 200; ++i) {
            const std::string out = output();
            if (out.size() >= from && out.find(needle, from) != std::string::npos) return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

  private:
    void run() {
        std::size_t answered = 0;
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0 || !(p.revents & POLLIN)) continue;
            char buffer[4096];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) continue;
            std::lock_guard<std::mutex> lock(mutex_);
            output_.append(buffer, static_cast<std::size_t>(n));
            // The search covers all output collected since the last answered query, not just this
            // buffer, so a query split between two reads is still found. Moving `answered` past
            // its three bytes keeps it from being answered twice.
            const std::size_t query = output_.find("\x1b[c", answered);
            if (query != std::string::npos) {
                answered = query + 3;
                // With pixel reports known, the peer says that mode 1016 is recognised but off and
                // that a cell is 16 pixels high and 8 wide, then gives the device attributes.
                // Without them only the attributes come, so their arrival marks the end of the
                // answers in both cases.
                send(knows_pixels_ ? "\x1b[?1016;2$y\x1b[6;16;8t\x1b[?62;22c" : "\x1b[?62;22c");
            }
        }
    }

    bool knows_pixels_;
    int master_ = -1;
    int slave_ = -1;
    std::mutex mutex_;
    std::string output_;
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

// The terminal cannot be copied; returning it as a temporary builds it directly in the caller's
// variable. The peer must outlive it, as its destructor may still use the slave descriptor.
PosixTerminal make_terminal(const TerminalPeer& peer) {
    return PosixTerminal(peer.slave(), peer.slave(), TerminalFlavour::xterm,
                         TerminalEncoding::utf8);
}

// Compares the flag words and only two or three control characters that matter to raw mode and
// stopping. VINTR is not among them, so the Ctrl+C test checks it separately.
bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           a.c_cflag == b.c_cflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VSUSP] == b.c_cc[VSUSP];
}

// Stops at the first 0, which means that nothing is waiting. A one-byte katakana is followed by
// such a 0 even when more keys are queued, so input with katakana needs read_each.
std::string read_bytes(ConsoleDevice& console) {
    std::string bytes;
    while (const std::uint8_t b = console.read_console_byte())
        bytes.push_back(static_cast<char>(b));
    return bytes;
}

TEST(PosixTerminal, EntersTheProgramsTerminalStateAndLeavesNothingBehind) {
    TerminalPeer peer(true);
    termios before{};
    ASSERT_EQ(::tcgetattr(peer.slave(), &before), 0);
    {
        PosixTerminal terminal = make_terminal(peer);
        terminal.write("\x1b[2J\x1b[3;5Hready");
        terminal.flush();
        EXPECT_EQ(peer.output(), "");  // nothing is drawn before the state is entered
        terminal.redefine_function_keys();
        termios raw{};
        ASSERT_EQ(::tcgetattr(peer.slave(), &raw), 0);
        // Line editing and echo are off so that keys arrive one by one and unseen, but ISIG stays
        // on to turn Ctrl+C into a signal. With ICRNL off Enter stays a carriage return, and with
        // IXON off Ctrl+S and Ctrl+Q are not taken for flow control.
        EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u);
        EXPECT_NE(raw.c_lflag & ISIG, 0u);
        EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
        ASSERT_TRUE(peer.wait_for("ready"));
        const std::string entered = peer.output();
        for (const char* mode :
             {"\x1b[?1049h", "\x1b[?2004h", "\x1b[?1003h\x1b[?1006h", "\x1b[?1016h"}) {
            EXPECT_NE(entered.find(mode), std::string::npos) << testing::PrintToString(mode);
        }
        terminal.restore_function_keys();
        termios after{};
        ASSERT_EQ(::tcgetattr(peer.slave(), &after), 0);
        EXPECT_TRUE(same_modes(before, after));
        // Searching from the end of the earlier snapshot accepts only bytes written by the
        // restore.
        ASSERT_TRUE(peer.wait_for(PosixTerminal::RESTORE_BYTES, entered.size()));
        terminal.restore_function_keys();  // a second time: nothing more
        terminal.write("later");
        terminal.flush();
    }
    // The destructor has run by now; the pause gives the reader thread time to collect anything
    // written late. If "later" had been drawn, the output would no longer end with the restore
    // bytes.
    std::this_thread::sleep_for(30ms);
    const std::string out = peer.output();
    EXPECT_EQ(out.substr(out.size() - PosixTerminal::RESTORE_BYTES.size()),
              PosixTerminal::RESTORE_BYTES);
}

// Ctrl+C cancels in the program's state whatever the user's modes were: no
// signals, or DEL as the interrupt key (which would make BS end the run).
TEST(PosixTerminal, CtrlCIsTheInterruptKeyInTheProgramsState) {
    TerminalPeer peer(false);
    termios user{};
    ASSERT_EQ(::tcgetattr(peer.slave(), &user), 0);
    // The user's modes are made the opposite of what the program needs, so the checks below cannot
    // pass merely because the defaults were left alone.
    user.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    user.c_cc[VINTR] = 0x7f;
    ASSERT_EQ(::tcsetattr(peer.slave(), TCSANOW, &user), 0);
    PosixTerminal terminal = make_terminal(peer);
    terminal.redefine_function_keys();
    termios raw{};
    ASSERT_EQ(::tcgetattr(peer.slave(), &raw), 0);
    EXPECT_NE(raw.c_lflag & ISIG, 0u);
    EXPECT_EQ(raw.c_cc[VINTR], 0x03);
    terminal.restore_function_keys();
    termios after{};
    ASSERT_EQ(::tcgetattr(peer.slave(), &after), 0);
    EXPECT_EQ(after.c_lflag & ISIG, 0u);
    EXPECT_EQ(after.c_cc[VINTR], 0x7f);
}

TEST(PosixTerminal, KeysTextAndMouseReportsArriveAsConsoleInput) {
    TerminalPeer peer(false);
    PosixTerminal terminal = make_terminal(peer);
    terminal.redefine_function_keys();

    // This is Ctrl+Down as xterm sends it: the modifier 5 is 1 plus 4 for Ctrl. The console
    // delivers it as the 0xFF prefix and the key code 0x50, with Ctrl in the shift state.
    peer.send("\x1b[1;5B");
    ASSERT_TRUE(terminal.wait_for_input(1000));
    EXPECT_EQ(read_bytes(terminal), "\xff\x50");
    EXPECT_EQ(terminal.shift_state(), MOD_CTRL);

    // The three UTF-8 bytes of the character become the two Shift_JIS bytes 0x95 0xB6, and DEL
    // becomes the backspace 0x08.
    peer.send("文\x7f\r");
    ASSERT_TRUE(terminal.wait_for_input(1000));
    // The wait may return as soon as the first key is in; the pause lets the rest of the burst
    // arrive before reading.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(read_bytes(terminal), "\x95\xb6\x08\r");
    EXPECT_EQ(terminal.shift_state(), 0);

    // A lone ESC is delivered once the timer has run out, without more input.
    const auto start = std::chrono::steady_clock::now();
    // ESC may also begin a sequence, so the decoder holds it until its timeout. The clock was read
    // before sending, so the measured time cannot come out shorter than that timeout.
    peer.send("\x1b");
    ASSERT_TRUE(terminal.wait_for_input(1000));
    EXPECT_GE(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(KeyDecoder::PARTIAL_TIMEOUT_MS));
    EXPECT_EQ(read_bytes(terminal), "\x1b");

    // In the SGR form 35 is motion (32) with no button (3), and 16 is Ctrl with the left button.
    // The pointer goes from column 10 to column 12, and those two columns are expected as a motion
    // of 16, which is 8 per column.
    peer.send("\x1b[<35;10;5M\x1b[<16;12;5M");
    ASSERT_TRUE(terminal.wait_for_input(1000));
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(terminal.mouse_event_waiting());
    MouseMotion m = terminal.read_mouse_motion();
    EXPECT_EQ(m.dx, 0);
    m = terminal.read_mouse_motion();
    EXPECT_EQ(m.dx, 16);
    EXPECT_EQ(terminal.mouse_buttons(), MOUSE_LEFT);
    EXPECT_EQ(terminal.shift_state(), MOD_CTRL);

    peer.send("abc");
    ASSERT_TRUE(terminal.wait_for_input(1000));
    terminal.flush_type_ahead();
    EXPECT_EQ(terminal.read_console_byte(), 0);
    terminal.restore_function_keys();
}

// Every read as DOS function 06h gives it, 0 when nothing is waiting, until
// two zeros in a row (nothing more came).
std::vector<int> read_each(ConsoleDevice& console) {
    std::vector<int> reads;
    // One 0 may be just the gap after a katakana, so only a second one in a row ends the loop.
    // Both closing zeros are part of the result.
    for (int zeros = 0; zeros < 2;) {
        const int b = console.read_console_byte();
        reads.push_back(b);
        zeros = b == 0 ? zeros + 1 : 0;
    }
    return reads;
}

TEST(PosixTerminal, AOneByteKatakanaKeyIsNotJoinedWithTheKeyBehindIt) {
    TerminalPeer peer(false);
    PosixTerminal terminal = make_terminal(peer);
    terminal.redefine_function_keys();
    // ｱ, Left, ｲ, ｳ, 文, Enter, all in one burst of input.
    peer.send("ｱ\x1b[Dｲｳ文\r");
    ASSERT_TRUE(terminal.wait_for_input(1000));
    std::this_thread::sleep_for(20ms);
    // After each katakana the next read finds nothing yet; the two bytes of
    // 文 and the 0xFF + code byte of Left follow one another at once.
    const std::vector<int> expected = {0xB1, 0, 0xFF, 0x4B, 0xB2, 0, 0xB3, 0, 0x95, 0xB6, '\r', 0, 0};
    // 0x95 lies in the same range as the katakana bytes, yet no 0 follows it, because it is the
    // first half of a two-byte character and not a key of its own.
    EXPECT_EQ(read_each(terminal), expected);
    terminal.restore_function_keys();
}

TEST(PosixTerminal, WaitingUsesNoProcessorTime) {
    TerminalPeer peer(false);
    PosixTerminal terminal = make_terminal(peer);
    terminal.redefine_function_keys();
    timespec cpu_before{}, cpu_after{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu_before);
    const std::int64_t start = terminal.now_ms();
    EXPECT_FALSE(terminal.wait_for_input(300));
    const std::int64_t waited = terminal.now_ms() - start;
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu_after);
    EXPECT_GE(waited, 300);
    EXPECT_LT(waited, 1000);
    const long long cpu_ms = (cpu_after.tv_sec - cpu_before.tv_sec) * 1000LL +
                             (cpu_after.tv_nsec - cpu_before.tv_nsec) / 1000000;
    // The clock counts the whole process, so the peer's thread is included and the limit leaves
    // room for it.
    EXPECT_LT(cpu_ms, 50);  // the peer's thread polls every 10 ms; a busy wait takes 300
    terminal.restore_function_keys();
}

TEST(PosixTerminal, ASmallTerminalShowsANoticeUntilItIsLargeEnough) {
    TerminalPeer peer(false);
    PosixTerminal terminal = make_terminal(peer);
    terminal.write("\x1b[5;5Hthe screen");
    terminal.redefine_function_keys();
    ASSERT_TRUE(peer.wait_for("the screen"));

    peer.resize(60, 20);
    ::raise(SIGWINCH);
    // The SIGWINCH handler only sets a flag, and the notice is drawn during the wait below. Output
    // up to this mark therefore cannot contain it.
    const std::size_t mark = peer.output().size();
    EXPECT_FALSE(terminal.wait_for_input(50));
    ASSERT_TRUE(
        peer.wait_for("KOBIRAN needs a terminal of at least 80 x 24 (this one is 60 x 20).", mark));
    peer.send("x");  // typed while the screen cannot be seen: discarded
    EXPECT_FALSE(terminal.wait_for_input(100));

    peer.resize(100, 30);
    ::raise(SIGWINCH);
    // The text was already drawn once before the mark, so finding it after the mark proves that
    // the screen was painted again.
    const std::size_t mark2 = peer.output().size();
    EXPECT_FALSE(terminal.wait_for_input(50));
    ASSERT_TRUE(peer.wait_for("the screen", mark2));
    // The "x" typed under the notice must not turn up once the screen is back.
    EXPECT_EQ(terminal.read_console_byte(), 0);
    terminal.restore_function_keys();
}

// How a child that entered the terminal state ends.
enum class Ending { sigterm, sigint, sighup, sigquit, abort, segv, normal_exit };

TEST(PosixTerminal, EveryWayOutPutsTheTerminalBack) {
    struct Case {
        Ending ending;
        int signal;  // the signal the child dies of, or 0
    };
    const Case cases[] = {
        {Ending::sigterm, SIGTERM}, {Ending::sigint, SIGINT}, {Ending::sighup, SIGHUP},
        {Ending::sigquit, SIGQUIT}, {Ending::abort, SIGABRT}, {Ending::segv, 0},
        {Ending::normal_exit, 0},
    };
    for (const Case& c : cases) {
        TerminalPeer peer(false);
        termios before{};
        ASSERT_EQ(::tcgetattr(peer.slave(), &before), 0);
        // Only the forking thread exists in the child. The peer's reader keeps running in the
        // parent, where it collects the output and answers the queries.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int devnull = ::open("/dev/null", O_WRONLY);
            ::dup2(devnull, 2);  // keep crash reports out of the test log
            static PosixTerminal* terminal = nullptr;
            // Allocated and never deleted, so no destructor can put the terminal back in place of
            // the signal and exit handlers under test.
            terminal = new PosixTerminal(peer.slave(), peer.slave(), TerminalFlavour::xterm,
                                         TerminalEncoding::utf8);
            terminal->redefine_function_keys();
            switch (c.ending) {
                case Ending::sigterm:
                    ::raise(SIGTERM);
                    break;
                case Ending::sigint:
                    ::raise(SIGINT);
                    break;
                case Ending::sighup:
                    ::raise(SIGHUP);
                    break;
                case Ending::sigquit:
                    ::raise(SIGQUIT);
                    break;
                case Ending::abort:
                    std::abort();
                case Ending::segv:
                    ::raise(SIGSEGV);
                    break;
                case Ending::normal_exit:
                    // Runs the functions registered with atexit, which is how the terminal is
                    // restored on this path.
                    std::exit(0);
            }
            ::_exit(99);  // not reached when the signal ends the child
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const std::string label = "ending " + std::to_string(static_cast<int>(c.ending));
        if (c.ending == Ending::normal_exit) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << label;
        } else if (c.signal != 0) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal)
                << label << " " << status;
        } else {
            // A crash may end by the signal or through a handler that was there before, so only a
            // clean exit and the fallback status 99 are ruled out.
            EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << label;  // a crash
            EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 99) << label;
        }
        termios after{};
        // The parent still holds the slave end open, so the modes the child left can be read after
        // its death.
        ASSERT_EQ(::tcgetattr(peer.slave(), &after), 0);
        EXPECT_TRUE(same_modes(before, after)) << label;
        EXPECT_TRUE(peer.wait_for("\x1b[?1003h")) << label;
        // If the state was never entered this is npos, and the wait below then fails, as the
        // output is never that long.
        const std::size_t entered = peer.output().find("\x1b[?1003h");
        EXPECT_TRUE(peer.wait_for(PosixTerminal::RESTORE_BYTES, entered)) << label;
    }
}

// A child is used because descriptor 0 is replaced by /dev/null, which is not a terminal. The
// verdict travels back as the exit status, since a failed expectation in the child would not reach
// the parent's results.
TEST(PosixTerminal, NoTerminalNoConsole) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int devnull = ::open("/dev/null", O_RDWR);
        ::dup2(devnull, 0);
        std::string error;
        const auto console = open_terminal_console(&error);
        const bool refused =
            console == nullptr &&
            error == "KOBIRAN needs a terminal: standard input and output must both be one.";
        ::_exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace kobiran
