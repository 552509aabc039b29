// The real program from start to ESC: on a pseudo-terminal it draws its
// screen, types into the input line and gives the terminal back; without a
// terminal it refuses to start and touches nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "child_process.h"
#include "temp_dir.h"
#include "terminal_session.h"

namespace kobiran {
namespace {

// The CAD's interchange file and a history file with its settings line, as
// the program finds them in its working directory.
constexpr const char* INTERCHANGE =
    "hs 100 100 50 50 20 20 10 10 1 1 1 1 1 1 1 1\r\n"
    "hcw 2 2.5 3 3.5 4 5 6 7 8 10\r\nhch 2 2.5 3 3.5 4 5 6 7 8 10\r\n"
    "hcd 0 0.2 0.3 0.3 0.4 0.5 0.6 0.7 0.8 1\r\n"
    "hp1  1000 1000\r\nhp2  1000 1000\r\nlg0\r\nly2\r\ncn3\r\npn1\r\nlt1\r\nlc2\r\n";
constexpr const char* HISTORY = "#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 4 4 4 0 0 0\r\n";

void prepare(const TempDir& dir) {
    dir.write("jwc_temp.txt", INTERCHANGE);
    dir.write("history.txt", HISTORY);
}

TEST(Spine, TypesOnTheInputLineAndGivesTheTerminalBackOnEsc) {
    TempDir dir;
    prepare(dir);
    TerminalOptions options;
    options.program = KOBIRAN_BINARY;
    options.working_directory = dir.path().string();
    TerminalSession term(options);

    // The first frame ends with the cursor shown on the input line.
    ASSERT_TRUE(term.wait_for([&] {
        return term.contains("KOBIRAN (v2.0)") && term.cursor_visible() && term.cursor_row() == 3;
    })) << term.screen_text();
    EXPECT_EQ(term.text(1, 3, 10), "文字入力：");
    EXPECT_EQ(term.cursor_column(), 11);

    term.send("ab");
    term.send("\xe4\xbc\x9a");  // 会 from the input method
    ASSERT_TRUE(term.wait_for([&] { return term.text(11, 3, 4) == "ab会"; })) << term.screen_text();
    EXPECT_EQ(term.cursor_column(), 15);

    // Keys without a handler change nothing: the key typed behind them lands
    // right after the text, and the rest of the screen is as it was.
    const std::string before = term.screen_text();
    term.press(TerminalKey::f1);
    term.press(TerminalKey::tab);
    term.press(TerminalKey::page_up);
    term.send("z");
    ASSERT_TRUE(term.wait_for([&] { return term.cursor_column() == 16; })) << term.screen_text();
    EXPECT_EQ(term.text(11, 3, 6), "ab会z ");
    std::string after = term.screen_text();
    const std::size_t typed = after.find("ab会z");
    ASSERT_NE(typed, std::string::npos);
    EXPECT_EQ(after.erase(typed + std::string("ab会").size(), 1), before);

    term.press(TerminalKey::escape);
    const auto status = term.wait_exit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 0);
    EXPECT_FALSE(term.alternate_screen());
    EXPECT_EQ(term.mouse_mode(), MouseMode::none);
    EXPECT_TRUE(term.cursor_visible());
    const termios modes = term.terminal_modes();
    EXPECT_NE(modes.c_lflag & ICANON, 0u);
    EXPECT_NE(modes.c_lflag & ECHO, 0u);
}

TEST(Spine, WithoutATerminalRefusesToStartAndTouchesNothing) {
    TempDir dir;
    prepare(dir);
    int err_pipe[2];
    ASSERT_EQ(::pipe2(err_pipe, O_CLOEXEC), 0);
    const int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    ASSERT_GE(null_fd, 0);
    std::optional<int> status;
    {
        ChildProcess child(KOBIRAN_BINARY, {}, {null_fd, null_fd, err_pipe[1]}, dir.path().string());
        ::close(err_pipe[1]);
        status = child.wait_exit();
        ASSERT_TRUE(status.has_value()) << "still running";
    }
    ::close(null_fd);
    std::string message;  // the program has ended: the pipe holds all it wrote
    std::array<char, 256> chunk{};
    for (ssize_t n; (n = ::read(err_pipe[0], chunk.data(), chunk.size())) > 0;) {
        message.append(chunk.data(), static_cast<std::size_t>(n));
    }
    ::close(err_pipe[0]);
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    EXPECT_NE(message.find("terminal"), std::string::npos) << message;
    EXPECT_EQ(message.find('\x1b'), std::string::npos) << "nothing drawn";

    EXPECT_EQ(dir.read("jwc_temp.txt"), INTERCHANGE);
    EXPECT_EQ(dir.read("history.txt"), HISTORY);
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 2);
}

}  // namespace
}  // namespace kobiran
