// The answers to the terminal queries: the first screen never waits for them,
// they are taken whenever they come (never as typed text), the switch to
// pixel mouse reports they allow keeps every report's meaning, and leaving
// the terminal state leaves none of them for the shell. The test itself
// plays the terminal, so it decides exactly what the program has been sent
// and when.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "console/terminal/posix/posix_terminal.h"

namespace kobiran {
namespace {

using namespace std::chrono_literals;

// Generous for a loaded machine: what is waited for comes in milliseconds.
constexpr auto EVENT_TIMEOUT = 20s;

// The answers of a terminal that knows SGR pixels, with 8 x 16 pixel cells.
constexpr std::string_view PIXEL_MODE_KNOWN = "\x1b[?1016;2$y";
constexpr std::string_view CELL_SIZE = "\x1b[6;16;8t";
constexpr std::string_view DEVICE_ATTRIBUTES = "\x1b[?62;22c";
constexpr std::string_view PIXEL_SWITCH = "\x1b[?1003l\x1b[?1016h\x1b[c\x1b[?1003h";

// A pseudo-terminal whose far end is driven by the test alone, with no thread.
class PlayedTerminal {
  public:
    PlayedTerminal() {
        winsize ws{};
        ws.ws_col = 80;
        ws.ws_row = 25;
        if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0)
            throw std::runtime_error("openpty");
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        // Raw from the start, so that bytes sent before the program enters its
        // state wait as they are, neither echoed nor held for a line end.
        termios modes{};
        ::tcgetattr(slave_, &modes);
        ::cfmakeraw(&modes);
        ::tcsetattr(slave_, TCSANOW, &modes);
    }
    ~PlayedTerminal() {
        ::close(slave_);
        ::close(master_);
    }
    PlayedTerminal(const PlayedTerminal&) = delete;
    PlayedTerminal& operator=(const PlayedTerminal&) = delete;

    int slave() const { return slave_; }

    // Sends bytes as the terminal and waits until they all wait at the
    // program's side, unread; false after the timeout.
    bool send(std::string_view bytes) {
        const int before = unread();
        if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            return false;
        // No event tells that all of them have been handed on to the
        // program's side: look again each millisecond, up to the deadline.
        const auto deadline = std::chrono::steady_clock::now() + EVENT_TIMEOUT;
        while (unread() < before + static_cast<int>(bytes.size())) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    // Bytes sent that the program has not read. (A poll of the program's side
    // first hands on what the kernel still holds for it.)
    int unread() const {
        pollfd p{slave_, POLLIN, 0};
        ::poll(&p, 1, 0);
        int count = 0;
        ::ioctl(slave_, FIONREAD, &count);
        return count;
    }
    // Everything the program has written until now: a mark written behind it
    // on the program's side is read back (and left out).
    std::string output() {
        constexpr std::string_view MARK = "<mark>";
        if (::write(slave_, MARK.data(), MARK.size()) != static_cast<ssize_t>(MARK.size()))
            throw std::runtime_error("cannot write the mark");
        const bool marked = wait_for_output([&] {
            char buffer[4096];
            ssize_t n = 0;
            while ((n = ::read(master_, buffer, sizeof buffer)) > 0)
                output_.append(buffer, static_cast<std::size_t>(n));
            return output_.find(MARK) != std::string::npos;
        });
        if (!marked) throw std::runtime_error("the mark did not come back");
        output_.erase(output_.find(MARK), MARK.size());
        return output_;
    }

  private:
    // Tests the condition each time the program's output has more to read,
    // until it holds; false after the timeout.
    template <typename Condition>
    bool wait_for_output(Condition condition) {
        const auto deadline = std::chrono::steady_clock::now() + EVENT_TIMEOUT;
        while (!condition()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0) return false;
            pollfd p{master_, POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(left));
        }
        return true;
    }

    int master_ = -1;
    int slave_ = -1;
    std::string output_;
};

PosixTerminal make_terminal(const PlayedTerminal& played) {
    return PosixTerminal(played.slave(), played.slave(), TerminalFlavour::xterm,
                         TextEncoding::utf8);
}

bool has(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

TEST(TerminalAnswers, TheFirstScreenIsDrawnBeforeAnyAnswerIsRead) {
    PlayedTerminal played;
    // The answers are there before the program even asks: entering still
    // reads none of them before the first screen stands.
    const std::string answers =
        std::string(PIXEL_MODE_KNOWN) + std::string(CELL_SIZE) + std::string(DEVICE_ATTRIBUTES);
    ASSERT_TRUE(played.send(answers));
    PosixTerminal terminal = make_terminal(played);
    terminal.write("\x1b[2J\x1b[3;5Hready");
    terminal.redefine_function_keys();
    terminal.flush();  // the first flush point: the first screen, one frame
    const std::string entered = played.output();
    EXPECT_TRUE(has(entered, "ready"));
    EXPECT_TRUE(has(entered, "\x1b[?1016$p\x1b[16t\x1b[c"));  // the queries
    EXPECT_TRUE(has(entered, "\x1b[?1003h\x1b[?1006h"));      // mouse reports, in cells
    EXPECT_FALSE(has(entered, "\x1b[?1016h"));
    EXPECT_EQ(played.unread(), static_cast<int>(answers.size()));

    // The answers are taken with the next read of input, and none of their
    // bytes is console input; then pixel reports are switched on.
    EXPECT_EQ(terminal.read_console_byte(), 0);
    EXPECT_EQ(played.unread(), 0);
    EXPECT_FALSE(terminal.mouse_event_waiting());
    const std::string after = played.output();
    EXPECT_EQ(after.find(PIXEL_SWITCH), entered.size()) << testing::PrintToString(after);
    ASSERT_TRUE(played.send(std::string(DEVICE_ATTRIBUTES) + "x"));  // the switch's mark, a key
    EXPECT_TRUE(terminal.wait_for_input(0));
    EXPECT_EQ(terminal.read_console_byte(), 'x');
    EXPECT_EQ(terminal.read_console_byte(), 0);
    terminal.restore_function_keys();
}

TEST(TerminalAnswers, ReportsBeforeTheSwitchStayCellsAndAfterItsMarkArePixels) {
    PlayedTerminal played;
    PosixTerminal terminal = make_terminal(played);
    terminal.redefine_function_keys();
    // A terminal slow to answer: a report in cells, the answers, a press still
    // in cells on its way while the switch went out, the switch's mark, then
    // a release and motion in pixels (8 x 16 per cell).
    ASSERT_TRUE(played.send("\x1b[<35;10;5M" + std::string(PIXEL_MODE_KNOWN) +
                            std::string(CELL_SIZE) + std::string(DEVICE_ATTRIBUTES) +
                            "\x1b[<0;11;5M" + std::string(DEVICE_ATTRIBUTES) +
                            "\x1b[<0;88;72m\x1b[<35;96;88M"));
    struct Reading {
        int dx, dy;
        std::uint8_t buttons;
    };
    const Reading expected[] = {
        {0, 0, 0},           // the first report: the reference position
        {8, 0, MOUSE_LEFT},  // one column right, in cells
        {0, 0, 0},           // the first pixel report: a new reference
        {8, 16, 0},          // one cell right and down, in pixels
    };
    for (const Reading& e : expected) {
        ASSERT_TRUE(terminal.mouse_event_waiting());
        const MouseMotion m = terminal.read_mouse_motion();
        EXPECT_EQ(m.dx, e.dx);
        EXPECT_EQ(m.dy, e.dy);
        EXPECT_EQ(terminal.mouse_buttons(), e.buttons);
    }
    EXPECT_FALSE(terminal.mouse_event_waiting());
    EXPECT_EQ(terminal.read_console_byte(), 0);
    EXPECT_TRUE(has(played.output(), PIXEL_SWITCH));
    terminal.restore_function_keys();
}

TEST(TerminalAnswers, LeavingTakesTheAnswersOnTheirWayAndSwitchesNothingOn) {
    PlayedTerminal played;
    PosixTerminal terminal = make_terminal(played);
    terminal.redefine_function_keys();
    // The answers arrive while the run ends at once: they are taken before
    // the user's modes are back, so the shell never reads them as typed.
    ASSERT_TRUE(played.send(std::string(PIXEL_MODE_KNOWN) + std::string(CELL_SIZE) +
                            std::string(DEVICE_ATTRIBUTES)));
    terminal.restore_function_keys();
    EXPECT_EQ(played.unread(), 0);
    const std::string out = played.output();
    EXPECT_FALSE(has(out, "\x1b[?1016h"));
    EXPECT_EQ(out.substr(out.size() - PosixTerminal::RESTORE_BYTES.size()),
              PosixTerminal::RESTORE_BYTES);
}

// The wide-glyph probe goes out after the switch to the program's screen and
// before the queries, so its answer comes before theirs; an
// answer that the terminal drew "あ" one column wide repaints the whole
// screen with every wide character placed by the guard, one that it drew it
// two wide changes nothing. Neither is console input.
TEST(TerminalAnswers, TheAnswerToTheWideGlyphProbeSetsHowWideCharactersAreDrawn) {
    const std::string kanji = "\x8a\xbf";  // 漢
    struct Case {
        std::string_view answer;
        bool repainted;
    };
    for (const Case c : {Case{"\x1b[2;2R", true}, Case{"\x1b[2;3R", false}}) {
        SCOPED_TRACE(testing::PrintToString(c.answer));
        PlayedTerminal played;
        PosixTerminal terminal = make_terminal(played);
        terminal.write("\x1b[2J\x1b[3;5H" + kanji);
        terminal.redefine_function_keys();
        terminal.flush();  // the first flush point: the first screen, one frame
        const std::string entered = played.output();
        const std::size_t probe = entered.find("\x1b[2H\xe3\x81\x82\x1b[6n");
        ASSERT_NE(probe, std::string::npos);
        EXPECT_LT(entered.find("\x1b[?1049h"), probe);
        EXPECT_LT(probe, entered.find("\x1b[?2026$p"));
        EXPECT_LT(probe, entered.find("\x1b[2J"));  // the first frame clears it away
        EXPECT_TRUE(has(entered, "\x1b[3;5H\xe6\xbc\xa2"));  // 漢, no guard

        ASSERT_TRUE(played.send(std::string(c.answer) + "x"));
        EXPECT_TRUE(terminal.wait_for_input(0));
        EXPECT_EQ(terminal.read_console_byte(), 'x');
        EXPECT_EQ(terminal.read_console_byte(), 0);
        const std::string after = played.output().substr(entered.size());
        EXPECT_EQ(has(after, "\x1b[2J"), c.repainted) << testing::PrintToString(after);
        // The guard: the right half blanked, back, the glyph.
        EXPECT_EQ(has(after, "\x1b[3;6H \x1b[5G\xe6\xbc\xa2"), c.repainted)
            << testing::PrintToString(after);
        terminal.restore_function_keys();
    }
}

// An answer that would repaint, come while the program leaves the terminal
// (at its end, or for an editor): taken, and nothing drawn for it.
TEST(TerminalAnswers, AProbeAnswerWhileLeavingRepaintsNothing) {
    for (const bool for_a_child : {false, true}) {
        SCOPED_TRACE(for_a_child ? "for an editor" : "at the end");
        PlayedTerminal played;
        PosixTerminal terminal = make_terminal(played);
        terminal.write("\x1b[2J\x1b[3;5H\x8a\xbf");  // 漢
        terminal.redefine_function_keys();
        terminal.flush();  // the first flush point: the first screen, one frame
        const std::string entered = played.output();
        ASSERT_TRUE(has(entered, "\x1b[3;5H\xe6\xbc\xa2"));
        ASSERT_TRUE(played.send("\x1b[2;2R"));  // あ drawn one column wide
        if (for_a_child)
            terminal.leave_for_child();
        else
            terminal.restore_function_keys();
        EXPECT_EQ(played.unread(), 0);
        const std::string after = played.output().substr(entered.size());
        EXPECT_FALSE(has(after, "\x1b[2J")) << testing::PrintToString(after);
        EXPECT_FALSE(has(after, "\xe6\xbc\xa2")) << testing::PrintToString(after);
        if (for_a_child) terminal.enter_after_child();
        terminal.restore_function_keys();
    }
}

// On a terminal that takes synchronized output each frame goes between its
// marks, but for a character typed where the cursor stands: its few bytes
// cannot be seen half drawn.
TEST(TerminalAnswers, FramesBetweenMarksOfSynchronizedOutputButATypedCharacter) {
    PlayedTerminal played;
    PosixTerminal terminal = make_terminal(played);
    terminal.write("\x1b[2J\x1b[3;1Habc\x1b[>5l");
    terminal.redefine_function_keys();
    terminal.flush();  // the first flush point: the first screen, one frame
    ASSERT_TRUE(played.send("\x1b[?2026;2$y" + std::string(DEVICE_ATTRIBUTES)));
    EXPECT_EQ(terminal.read_console_byte(), 0);
    ASSERT_TRUE(terminal.synchronized_output());
    std::size_t seen = played.output().size();
    auto frame = [&](std::string_view change) {
        terminal.write(change);
        terminal.flush();
        const std::string out = played.output();
        const std::string sent = out.substr(seen);
        seen = out.size();
        return sent;
    };
    EXPECT_EQ(frame("d"), "d");
    EXPECT_EQ(frame("\x1b[10;1Hz\x1b[3;5H"),
              "\x1b[?2026h\x1b[?25l\x1b[10Hz\x1b[3;5H\x1b[?25h\x1b[?2026l");
    terminal.restore_function_keys();
}

}  // namespace
}  // namespace kobiran
