#include "console/terminal/posix/posix_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "console/key_codes.h"
#include "console/terminal/posix/terminal_io.h"
#include "console/terminal/terminal_console.h"

namespace kobiran {
namespace {

using namespace std::chrono_literals;

// How long a test waits at most for something the terminal or the peer does
// (it comes within milliseconds; the margin is for a loaded machine).
constexpr auto EVENT_TIMEOUT = 20s;
constexpr int EVENT_TIMEOUT_MS = 20'000;

// The far end of a pseudo-terminal, standing in for a terminal emulator: it
// collects what the program writes and answers the program's queries.
class TerminalPeer {
  public:
    explicit TerminalPeer(bool knows_pixel_reports) : knows_pixels_(knows_pixel_reports) {
        winsize ws{};
        ws.ws_col = 80;
        ws.ws_row = 24;
        if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0)
            throw std::runtime_error("openpty");
        reader_ = std::thread([this] { run(); });
    }
    ~TerminalPeer() {
        stop_ = true;
        reader_.join();
        ::close(slave_);
        ::close(master_);
    }

    int slave() const { return slave_; }
    void send(std::string_view bytes) {
        std::lock_guard<std::mutex> lock(send_mutex_);
        (void)!::write(master_, bytes.data(), bytes.size());
    }
    /// Sends keys and waits until all their bytes wait at the terminal's
    /// input, so that the terminal's next read takes them in one piece
    /// (nothing may read the terminal meanwhile); false after the timeout.
    /// Every query the program has written is answered first: an answer sent
    /// behind the keys (a late reader thread) would come right after a lone
    /// ESC and decide it at once, before its timer has run out.
    bool type(std::string_view bytes) {
        if (!answers_sent()) return false;
        std::lock_guard<std::mutex> lock(send_mutex_);  // no answer slips in between
        const int before = queued_input();
        (void)!::write(master_, bytes.data(), bytes.size());
        const auto deadline = std::chrono::steady_clock::now() + EVENT_TIMEOUT;
        while (queued_input() < before + static_cast<int>(bytes.size())) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(1ms);  // the kernel passes the bytes on by itself
        }
        return true;
    }
    void resize(int columns, int rows) {
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(columns);
        ws.ws_row = static_cast<unsigned short>(rows);
        ::ioctl(master_, TIOCSWINSZ, &ws);
    }
    std::string output() {
        std::lock_guard<std::mutex> lock(mutex_);
        return output_;
    }
    /// Waits until the output holds `needle` (after `from`); false after the timeout.
    bool wait_for(std::string_view needle, std::size_t from = 0) {
        std::unique_lock<std::mutex> lock(mutex_);
        return arrived_.wait_for(lock, EVENT_TIMEOUT, [&] {
            return output_.size() >= from && output_.find(needle, from) != std::string::npos;
        });
    }
    /// Everything written to the terminal until now, once it has all come:
    /// a mark written behind it on the terminal's side is waited for (and
    /// taken out again). Throws when the mark does not come.
    std::string settled_output() {
        constexpr std::string_view MARK = "<peer mark>";
        if (::write(slave_, MARK.data(), MARK.size()) != static_cast<ssize_t>(MARK.size()))
            throw std::runtime_error("cannot write the mark");
        if (!wait_for(MARK)) throw std::runtime_error("the mark did not come back");
        std::lock_guard<std::mutex> lock(mutex_);
        output_.erase(output_.find(MARK), MARK.size());
        return output_;
    }

  private:
    /// Everything the program wrote has been read, and every device
    /// attributes query in it has been answered.
    bool answers_sent() {
        settled_output();
        std::unique_lock<std::mutex> lock(mutex_);
        return arrived_.wait_for(lock, EVENT_TIMEOUT, [&] {
            return output_.find("\x1b[c", answered_) == std::string::npos;
        });
    }

    // Bytes waiting at the terminal's input. The poll first hands on what
    // the kernel still holds for the terminal's side.
    int queued_input() const {
        pollfd p{slave_, POLLIN, 0};
        ::poll(&p, 1, 0);
        int count = 0;
        ::ioctl(slave_, FIONREAD, &count);
        return count;
    }

    void run() {
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0 || !(p.revents & POLLIN)) continue;
            char buffer[4096];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) continue;
            std::lock_guard<std::mutex> lock(mutex_);
            output_.append(buffer, static_cast<std::size_t>(n));
            const std::size_t query = output_.find("\x1b[c", answered_);
            if (query != std::string::npos) {
                answered_ = query + 3;
                send(knows_pixels_ ? "\x1b[?1016;2$y\x1b[6;16;8t\x1b[?62;22c" : "\x1b[?62;22c");
            }
            arrived_.notify_all();
        }
    }

    bool knows_pixels_;
    int master_ = -1;
    int slave_ = -1;
    std::mutex mutex_;  // output_
    std::condition_variable arrived_;
    std::mutex send_mutex_;  // writes to the terminal's input
    std::string output_;
    std::size_t answered_ = 0;  // output_ up to here has its queries answered
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

PosixTerminal make_terminal(const TerminalPeer& peer) {
    return PosixTerminal(peer.slave(), peer.slave(), TerminalFlavour::xterm, TextEncoding::utf8);
}

bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           a.c_cflag == b.c_cflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VSUSP] == b.c_cc[VSUSP];
}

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
    std::string restored;
    {
        PosixTerminal terminal = make_terminal(peer);
        terminal.write("\x1b[2J\x1b[3;5Hready");
        terminal.flush();
        EXPECT_EQ(peer.settled_output(), "");  // nothing is drawn before the state is entered
        terminal.redefine_function_keys();
        terminal.flush();  // the first flush point: the first screen, one frame
        termios raw{};
        ASSERT_EQ(::tcgetattr(peer.slave(), &raw), 0);
        EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u);
        EXPECT_NE(raw.c_lflag & ISIG, 0u);
        EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
        EXPECT_NE(peer.settled_output().find("ready"), std::string::npos);
        // SGR pixels are switched on once the answers have come, taken while
        // the program waits for input.
        for (int i = 0; i < 1000 && peer.output().find("\x1b[?1016h") == std::string::npos; ++i)
            terminal.wait_for_input(10);
        const std::string entered = peer.settled_output();
        for (const char* mode :
             {"\x1b[?1049h", "\x1b[?2004h", "\x1b[?1003h\x1b[?1006h", "\x1b[?1016h"}) {
            EXPECT_NE(entered.find(mode), std::string::npos) << testing::PrintToString(mode);
        }
        terminal.restore_function_keys();
        termios after{};
        ASSERT_EQ(::tcgetattr(peer.slave(), &after), 0);
        EXPECT_TRUE(same_modes(before, after));
        restored = peer.settled_output();
        ASSERT_GE(restored.size(), entered.size() + PosixTerminal::RESTORE_BYTES.size());
        EXPECT_EQ(restored.substr(restored.size() - PosixTerminal::RESTORE_BYTES.size()),
                  PosixTerminal::RESTORE_BYTES);
        terminal.restore_function_keys();  // a second time: nothing more
        terminal.write("later");
        terminal.flush();
    }
    EXPECT_EQ(peer.settled_output(), restored);  // nor from the destructor
}

// Ctrl+C cancels in the program's state whatever the user's modes were: no
// signals, or DEL as the interrupt key (which would make BS end the run).
TEST(PosixTerminal, CtrlCIsTheInterruptKeyInTheProgramsState) {
    TerminalPeer peer(false);
    termios user{};
    ASSERT_EQ(::tcgetattr(peer.slave(), &user), 0);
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

    ASSERT_TRUE(peer.type("\x1b[1;5B"));
    EXPECT_EQ(read_bytes(terminal), "\xff\x50");
    EXPECT_EQ(terminal.shift_state(), MOD_CTRL);

    ASSERT_TRUE(peer.type("文\x7f\r"));
    EXPECT_EQ(read_bytes(terminal), "\x95\xb6\x08\r");
    EXPECT_EQ(terminal.shift_state(), 0);

    // A lone ESC is delivered once the timer has run out, without more input:
    // not before the terminal's own clock has gone on by the timeout.
    const std::int64_t start = terminal.now_ms();
    ASSERT_TRUE(peer.type("\x1b"));
    ASSERT_TRUE(terminal.wait_for_input(EVENT_TIMEOUT_MS));
    EXPECT_GE(terminal.now_ms() - start, KeyDecoder::PARTIAL_TIMEOUT_MS);
    EXPECT_EQ(read_bytes(terminal), "\x1b");

    ASSERT_TRUE(peer.type("\x1b[<35;10;5M\x1b[<16;12;5M"));
    EXPECT_TRUE(terminal.mouse_event_waiting());
    MouseMotion m = terminal.read_mouse_motion();
    EXPECT_EQ(m.dx, 0);
    m = terminal.read_mouse_motion();
    EXPECT_EQ(m.dx, 16);
    EXPECT_EQ(terminal.mouse_buttons(), MOUSE_LEFT);
    EXPECT_EQ(terminal.shift_state(), MOD_CTRL);

    ASSERT_TRUE(peer.type("abc"));
    terminal.flush_type_ahead();
    EXPECT_EQ(terminal.read_console_byte(), 0);

    // ESC with a report of the moving mouse right behind it: the ESC key at
    // once, and the report.
    ASSERT_TRUE(peer.type("\x1b\x1b[<35;11;5M"));
    EXPECT_TRUE(terminal.mouse_event_waiting());
    EXPECT_EQ(read_bytes(terminal), "\x1b");
    terminal.restore_function_keys();
}

// Every read as DOS function 06h gives it, 0 when nothing is waiting, until
// two zeros in a row (nothing more came).
std::vector<int> read_each(ConsoleDevice& console) {
    std::vector<int> reads;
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
    ASSERT_TRUE(peer.type("ｱ\x1b[Dｲｳ文\r"));
    // After each katakana the next read finds nothing yet; the two bytes of
    // 文 and the 0xFF + code byte of Left follow one another at once.
    const std::vector<int> expected = {0xB1, 0, 0xFF, 0x4B, 0xB2, 0, 0xB3, 0, 0x95, 0xB6, '\r', 0, 0};
    EXPECT_EQ(read_each(terminal), expected);
    terminal.restore_function_keys();
}

TEST(PosixTerminal, WaitingUsesNoProcessorTime) {
    TerminalPeer peer(false);
    PosixTerminal terminal = make_terminal(peer);
    terminal.redefine_function_keys();
    timespec cpu_before{}, cpu_after{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu_before);
    const std::int64_t start = terminal.now_ms();
    EXPECT_FALSE(terminal.wait_for_input(300));
    const std::int64_t waited = terminal.now_ms() - start;
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu_after);
    EXPECT_GE(waited, 300);
    const long long cpu_ms = (cpu_after.tv_sec - cpu_before.tv_sec) * 1000LL +
                             (cpu_after.tv_nsec - cpu_before.tv_nsec) / 1000000;
    EXPECT_LT(cpu_ms, 50);  // the waiting thread's own time; a busy wait takes about 300
    terminal.restore_function_keys();
}

TEST(PosixTerminal, ASmallTerminalShowsANoticeUntilItIsLargeEnough) {
    TerminalPeer peer(false);
    PosixTerminal terminal = make_terminal(peer);
    terminal.write("\x1b[5;5Hthe screen");
    terminal.redefine_function_keys();
    terminal.flush();  // the first flush point: the first screen, one frame
    EXPECT_NE(peer.settled_output().find("the screen"), std::string::npos);

    // Each resize is taken at the next wait, which draws at once.
    peer.resize(60, 20);
    ::raise(SIGWINCH);
    const std::size_t mark = peer.settled_output().size();
    EXPECT_FALSE(terminal.wait_for_input(0));
    EXPECT_NE(peer.settled_output().find(
                  "KOBIRAN needs a terminal of at least 80 x 24 (this one is 60 x 20).", mark),
              std::string::npos);
    ASSERT_TRUE(peer.type("x"));  // typed while the screen cannot be seen: discarded
    EXPECT_FALSE(terminal.wait_for_input(0));

    peer.resize(100, 30);
    ::raise(SIGWINCH);
    const std::size_t mark2 = peer.settled_output().size();
    EXPECT_FALSE(terminal.wait_for_input(0));
    EXPECT_NE(peer.settled_output().find("the screen", mark2), std::string::npos);
    EXPECT_EQ(terminal.read_console_byte(), 0);
    terminal.restore_function_keys();
}

// Every way a process that entered the terminal state can end, and the
// signal it dies of (0: a crash, whose report the sanitizers may turn into an
// exit status).
TEST(PosixTerminal, EveryWayOutPutsTheTerminalBack) {
    struct Case {
        const char* way;
        int signal;
    };
    const Case cases[] = {
        {"sigterm", SIGTERM}, {"sigint", SIGINT}, {"sighup", SIGHUP}, {"sigquit", SIGQUIT},
        {"abort", SIGABRT},   {"segv", 0},        {"exit", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        TerminalPeer peer(false);
        termios before{};
        ASSERT_EQ(::tcgetattr(peer.slave(), &before), 0);
        // A process of its own, never a fork of this one: the peer's thread
        // may hold a lock (the allocator's) at any moment.
        ChildProcess child(KOBIRAN_HELPER_console_child, {"end-by", c.way},
                           {peer.slave(), peer.slave(), -1});
        const std::optional<int> status = child.wait_exit();
        ASSERT_TRUE(status.has_value()) << "still running";
        if (std::string_view(c.way) == "exit") {
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
        } else if (c.signal != 0) {
            EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == c.signal) << *status;
        } else {
            EXPECT_FALSE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;  // a crash
            EXPECT_FALSE(WIFEXITED(*status) && WEXITSTATUS(*status) == 99) << *status;
        }
        termios after{};
        ASSERT_EQ(::tcgetattr(peer.slave(), &after), 0);
        EXPECT_TRUE(same_modes(before, after));
        const std::string out = peer.settled_output();
        const std::size_t entered = out.find("\x1b[?1003h");
        ASSERT_NE(entered, std::string::npos) << testing::PrintToString(out);
        EXPECT_NE(out.find(PosixTerminal::RESTORE_BYTES, entered), std::string::npos)
            << testing::PrintToString(out);
    }
}

// The program keeps a signal that its parent ignored (as under nohup); the
// tests about the handlers are about the ordinary start, where the cancel
// signals have their default action. A test binary started as a background
// job of a shell without job control inherits SIGINT ignored: put it back for
// the test's time.
class DefaultCancelSignals {
  public:
    DefaultCancelSignals() {
        for (std::size_t i = 0; i < SIGNALS.size(); ++i)
            ::sigaction(SIGNALS[i], nullptr, &saved_[i]);
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        for (const int sig : SIGNALS) ::sigaction(sig, &dfl, nullptr);
    }
    ~DefaultCancelSignals() {
        for (std::size_t i = 0; i < SIGNALS.size(); ++i)
            ::sigaction(SIGNALS[i], &saved_[i], nullptr);
    }
    DefaultCancelSignals(const DefaultCancelSignals&) = delete;
    DefaultCancelSignals& operator=(const DefaultCancelSignals&) = delete;

  private:
    static constexpr std::array<int, 4> SIGNALS = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    std::array<struct sigaction, 4> saved_{};
};

TEST(PosixTerminal, ACancelSignalIsTakenWhereTheProgramWaits) {
    const DefaultCancelSignals default_signals;
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        TerminalPeer peer(false);
        termios before{};
        ASSERT_EQ(::tcgetattr(peer.slave(), &before), 0);
        {
            PosixTerminal terminal = make_terminal(peer);
            ASSERT_TRUE(terminal.redefine_function_keys());
            EXPECT_EQ(terminal.cancel_signal(), 0);
            peer.send("x");  // waiting input does not hide the cancel
            ::raise(sig);    // only noted by the handler: the process goes on
            ::raise(sig == SIGTERM ? SIGINT : SIGTERM);  // the first one counts
            EXPECT_EQ(terminal.cancel_signal(), sig);
            EXPECT_FALSE(terminal.wait_for_input(-1));
            EXPECT_FALSE(terminal.wait_for_input(-1));
            // The terminal state stays until the program leaves it.
            termios during{};
            ASSERT_EQ(::tcgetattr(peer.slave(), &during), 0);
            EXPECT_EQ(during.c_lflag & ICANON, 0u);
            terminal.restore_function_keys();
            termios after{};
            ASSERT_EQ(::tcgetattr(peer.slave(), &after), 0);
            EXPECT_TRUE(same_modes(before, after));
            EXPECT_EQ(terminal.cancel_signal(), sig);  // still known after the restore
        }
        // Once the console is gone the signal has its own action again.
        struct sigaction now {};
        ASSERT_EQ(::sigaction(sig, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, SIG_DFL);
    }
    // A new console starts with no cancel.
    TerminalPeer peer(false);
    PosixTerminal terminal = make_terminal(peer);
    ASSERT_TRUE(terminal.redefine_function_keys());
    EXPECT_EQ(terminal.cancel_signal(), 0);
    terminal.restore_function_keys();
}

// The terminal's own calls, but once armed the interrupt key comes right
// between the poll that sees input and the read that would take it: the
// input is thrown away and SIGINT raised, as the line discipline does when
// Ctrl+C arrives then (a Ctrl+C typed a fraction of a millisecond after
// another key or a mouse report).
class InterruptBeforeRead final : public TerminalIo {
  public:
    explicit InterruptBeforeRead(int fd) : io_(fd, fd), fd_(fd) {}
    void arm() { armed_ = true; }
    bool interrupted() const { return interrupted_; }

    int input_fd() const override { return io_.input_fd(); }
    int output_fd() const override { return io_.output_fd(); }
    int get_modes(termios& modes) override { return io_.get_modes(modes); }
    int set_modes(int when, const termios& modes) override { return io_.set_modes(when, modes); }
    int window_size(winsize& size) override { return io_.window_size(size); }
    int input_events() override {
        const int ready = io_.input_events();
        if (ready > 0 && (ready & POLLIN) != 0 && armed_.exchange(false)) {
            ::tcflush(fd_, TCIFLUSH);
            ::raise(SIGINT);
            interrupted_ = true;
        }
        return ready;
    }
    ssize_t read(char* buffer, std::size_t size) override { return io_.read(buffer, size); }
    void wait_input(int timeout_ms, const sigset_t& mask) override { io_.wait_input(timeout_ms, mask); }
    ssize_t write(const char* bytes, std::size_t size) override { return io_.write(bytes, size); }
    bool wait_output(int timeout_ms, const sigset_t& mask) override {
        return io_.wait_output(timeout_ms, mask);
    }
    void stop_process() override { io_.stop_process(); }
    std::int64_t now_ms() override { return io_.now_ms(); }

  private:
    SystemTerminalIo io_;
    int fd_;
    std::atomic<bool> armed_{false};
    bool interrupted_ = false;
};

TEST(PosixTerminal, ACtrlCThatThrowsAwayTheInputPollSawIsStillTaken) {
    const DefaultCancelSignals default_signals;
    TerminalPeer peer(false);
    auto owned = std::make_unique<InterruptBeforeRead>(peer.slave());
    InterruptBeforeRead& io = *owned;
    PosixTerminal terminal(std::move(owned), TerminalFlavour::xterm, TextEncoding::utf8);
    ASSERT_TRUE(terminal.redefine_function_keys());
    io.arm();
    ASSERT_TRUE(peer.type("a"));
    // Should the read wait for the next key, this key comes, late, and the
    // test fails instead of hanging.
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool read_waited = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (!ended.wait_for(lock, EVENT_TIMEOUT, [&] { return done; })) {
            read_waited = true;
            peer.send("b");
        }
    });
    const bool input = terminal.wait_for_input(-1);
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    ended.notify_all();
    watchdog.join();
    EXPECT_TRUE(io.interrupted());
    EXPECT_FALSE(read_waited) << "the read waited for another key after the input was thrown away";
    EXPECT_FALSE(input);
    EXPECT_EQ(terminal.cancel_signal(), SIGINT);
    EXPECT_EQ(read_bytes(terminal), "");
    terminal.restore_function_keys();
}

TEST(PosixTerminal, ATerminalThatHasGoneCancelsAsAHangup) {
    int master = -1;
    int slave = -1;
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &ws), 0);
    PosixTerminal terminal(slave, slave, TerminalFlavour::xterm, TextEncoding::utf8);
    ASSERT_TRUE(terminal.redefine_function_keys());
    EXPECT_EQ(terminal.cancel_signal(), 0);
    ::close(master);  // the window closed
    EXPECT_FALSE(terminal.wait_for_input(-1));
    EXPECT_EQ(terminal.cancel_signal(), SIGHUP);
    terminal.restore_function_keys();
    ::close(slave);
}

// Without the user's modes saved nothing could put the terminal back, so
// nothing of the program's state is entered.
TEST(PosixTerminal, NothingIsEnteredWhenTheModesCannotBeSaved) {
    const DefaultCancelSignals default_signals;
    int input[2];
    int output[2];
    ASSERT_EQ(::pipe(input), 0);  // not a terminal: its modes cannot be read
    ASSERT_EQ(::pipe(output), 0);
    ::fcntl(output[0], F_SETFL, O_NONBLOCK);
    {
        PosixTerminal terminal(input[0], output[1], TerminalFlavour::xterm, TextEncoding::utf8);
        terminal.write("\x1b[2J\x1b[3;5Hready");
        EXPECT_FALSE(terminal.redefine_function_keys());
        terminal.flush();
        terminal.restore_function_keys();
        struct sigaction now {};
        ASSERT_EQ(::sigaction(SIGINT, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, SIG_DFL);  // no restore armed, no handler installed
    }
    char byte = 0;
    EXPECT_EQ(::read(output[0], &byte, 1), -1);  // not one byte was written
    EXPECT_EQ(errno, EAGAIN);
    for (const int fd : {input[0], input[1], output[0], output[1]}) ::close(fd);
}

TEST(PosixTerminal, NoTerminalNoConsole) {
    int message_pipe[2];
    ASSERT_EQ(::pipe2(message_pipe, O_CLOEXEC), 0);
    ChildProcess child(KOBIRAN_HELPER_console_child, {"open-console"}, {-1, message_pipe[1], -1});
    ::close(message_pipe[1]);
    const std::optional<int> status = child.wait_exit();
    ASSERT_TRUE(status.has_value()) << "still running";
    std::string message;  // the child has ended: the pipe holds all it wrote
    char buffer[256];
    for (ssize_t n; (n = ::read(message_pipe[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<std::size_t>(n));
    ::close(message_pipe[0]);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    EXPECT_EQ(message, "KOBIRAN needs a terminal: standard input and output must both be one.");
}

}  // namespace
}  // namespace kobiran
