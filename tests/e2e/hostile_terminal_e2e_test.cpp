// Hostile terminals in whole runs of the real program: a terminal that sends
// garbage, a flood of mouse reports, a paste of 1 MB and resizes in a loop.
// The program keeps up (a key typed afterwards takes effect), uses no CPU
// once the input stops, and when the terminal is closed in the middle of
// each the run is cancelled: "history.txt" stays byte for byte as it was,
// the CAD gets the answer for an empty text, no temporary file is left.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace kobiran::e2e {
namespace {

/// The CPU time (user + system, in clock ticks) the process has used so far,
/// from /proc/<pid>/stat; -1 when it cannot be read.
long cpu_ticks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold blanks: fields are counted
    // after its closing parenthesis, which is followed by field 3.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    long utime = -1, stime = -1;
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number == 14) utime = std::stol(field);
        if (number == 15) stime = std::stol(field);
    }
    return utime < 0 || stime < 0 ? -1 : utime + stime;
}

/// Bytes no key is made of: invalid UTF-8, NUL bytes, sequences no terminal
/// key sends (unknown CSI and SS3 finals, an over-long CSI, replies nobody
/// asked for, OSC and DCS strings, cut-off sequences closed by another), in
/// a random order from a fixed seed.
std::string garbage(std::size_t pieces) {
    const std::vector<std::string> kinds = {
        "\xff",
        "\xc0\x80",
        "\x80\x81",
        "\xe3\x81",
        "\xf5\x90\x80\x80",
        std::string(1, '\0'),
        "\x1b[99;99~",
        "\x1b[?1;2;3x",
        "\x1b[1;5Q",
        "\x1bOz",
        "\x1b]0;junk\x07",
        "\x1bP1$r0m\x1b\\",
        "\x1b]11;rgb:0000/0000/0000\x1b\\",
        "\x1b[<0;0",
        "\x1b[<999;999;999q",
        "\x1b[" + std::string(300, '9') + "~",
        "\x1b[>0;0;0c",
        "\xed\xa0\x80",
    };
    std::mt19937 random(12);
    std::uniform_int_distribution<std::size_t> pick(0, kinds.size() - 1);
    std::string bytes;
    for (std::size_t i = 0; i < pieces; ++i) bytes += kinds[pick(random)];
    return bytes;
}

/// Motion reports in one cell over and over: the pointer does not move.
std::string mouse_flood(std::size_t reports) {
    std::string bytes;
    for (std::size_t i = 0; i < reports; ++i) bytes += terminal_bytes::sgr_mouse(35, 40, 12, true);
    return bytes;
}

/// A bracketed paste of about `size` bytes of 窓 (3 bytes in UTF-8).
std::string paste(std::size_t size) {
    std::string bytes = "\x1b[200~";
    for (std::size_t i = 0; i < size / 3; ++i) bytes += "窓";
    return bytes + "\x1b[201~";
}

class HostileTerminal : public KobiranRun {
  protected:
    const std::string old_history = dos_lines({DEFAULT_LINE, "窓", "床"});

    void write_files() {
        write_file(dir.path() / "history.txt", old_history);
        write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
    }
    std::string history() const { return read_file(dir.path() / "history.txt"); }

    /// The input has stopped: once everything sent has been read, the program
    /// uses no CPU over a quiet second (at most one clock tick, for a timer
    /// that runs out). The filter reads its files once in the first idle
    /// time of a run, which may fall into the first such second (a quarter
    /// of a second of work in the sanitizer build): a program that keeps
    /// working shows in every second, so three are looked at.
    void expect_idle(TerminalSession& term) {
        ASSERT_TRUE(term.wait_input_read());
        long used = 0;
        for (int second = 0; second < 3; ++second) {
            const long before = cpu_ticks(term.pid());
            ASSERT_GE(before, 0);
            term.let_time_pass(std::chrono::milliseconds(1000));
            used = cpu_ticks(term.pid()) - before;
            if (used <= 1) break;
        }
        EXPECT_LE(used, 1) << "clock ticks used over each of three quiet seconds";
    }

    /// The terminal closed in the middle of `hostile`: the run is cancelled
    /// and touches no file but the CAD's answer for an empty text.
    void expect_cancelled_by_hang_up(const std::string& hostile,
                                     const std::function<void(TerminalSession&)>& also = {}) {
        write_files();
        auto term = start_ready();
        if (HasFailure()) return;
        ASSERT_TRUE(term->send("扉"));
        ASSERT_TRUE(term->wait_for_text("文字入力：扉"));
        // Half of it is written, the program still busy with it, then the window goes.
        ASSERT_TRUE(term->send(std::string_view(hostile).substr(0, hostile.size() / 2)));
        if (also) also(*term);
        term->hang_up();
        const auto status = term->wait_exit();
        ASSERT_TRUE(status.has_value()) << "still running after the terminal was closed";
        EXPECT_TRUE(status->signaled && status->signal == SIGHUP)
            << "exit status " << status->code << ", signal " << status->signal;
        EXPECT_EQ(history(), old_history);
        EXPECT_EQ(read_file(dir.path() / "jwc_temp.txt"), RESTORE_BLOCK);
        EXPECT_EQ(files_here(), (std::vector<std::string>{"history.txt", "jwc_temp.txt"}));
    }

    /// After the hostile input the program takes a typed text and places it.
    void expect_keeps_up(TerminalSession& term, const std::string& typed = "扉") {
        ASSERT_TRUE(term.send(typed));
        ASSERT_TRUE(term.wait_for_text("文字入力：" + typed)) << term.screen_text();
        expect_idle(term);
        ASSERT_TRUE(term.press(TerminalKey::enter));
        ASSERT_TRUE(exits_with(term, 0));
        EXPECT_EQ(history(), dos_lines({DEFAULT_LINE, typed, "窓", "床"}));
        EXPECT_EQ(read_file(dir.path() / "jwc_temp.txt"),
                  "lyf\r\ncn3\r\n" + text_record("3.000000e+02", typed) + RESTORE_BLOCK);
    }
};

TEST_F(HostileTerminal, GarbageIsSwallowedAndTheProgramKeepsUp) {
    write_files();
    auto term = start_ready();
    ASSERT_TRUE(term->send(garbage(20000)));
    expect_keeps_up(*term);
    EXPECT_FALSE(term->contains("junk"));
}

TEST_F(HostileTerminal, AFloodOfMouseReportsIsTakenAndTheProgramKeepsUp) {
    write_files();
    auto term = start_ready();
    ASSERT_TRUE(term->mouse_move(40, 12));
    ASSERT_TRUE(term->send(mouse_flood(50000)));
    expect_keeps_up(*term);
}

TEST_F(HostileTerminal, APasteOf1MBFillsTheInputLineAndTheProgramKeepsUp) {
    write_files();
    auto term = start_ready();
    ASSERT_TRUE(term->send(paste(1 << 20)));
    // The input line takes 33 of them (66 bytes); the rest is refused with a beep.
    std::string full;
    for (int i = 0; i < 33; ++i) full += "窓";
    ASSERT_TRUE(term->wait_for_text("文字入力：" + full)) << term->screen_text();
    expect_idle(*term);
    EXPECT_EQ(term->row_text(3), "文字入力：" + full);
    EXPECT_GT(term->bell_count(), 0);
    ASSERT_TRUE(term->press(TerminalKey::enter));
    ASSERT_TRUE(exits_with(*term, 0));
    EXPECT_EQ(history(), dos_lines({DEFAULT_LINE, full, "窓", "床"}));
}

TEST_F(HostileTerminal, ResizesInALoopAndTheProgramKeepsUp) {
    write_files();
    auto term = start_ready();
    for (int i = 0; i < 200; ++i) {
        term->resize(60 + i % 50, 15 + i % 20);
        term->pump();
    }
    // Too small: the notice, and no CPU while the window stays so.
    term->resize(70, 20);
    ASSERT_TRUE(term->wait_for_text("this one is 70 x 20")) << term->screen_text();
    expect_idle(*term);
    term->resize(80, 25);
    ASSERT_TRUE(term->wait_for([&] { return first_screen_drawn(*term); })) << term->screen_text();
    expect_keeps_up(*term);
}

TEST_F(HostileTerminal, ClosedInTheMiddleOfEachTheRunIsCancelled) {
    {
        SCOPED_TRACE("garbage");
        expect_cancelled_by_hang_up(garbage(20000));
    }
    {
        SCOPED_TRACE("a flood of mouse reports");
        expect_cancelled_by_hang_up(mouse_flood(50000));
    }
    {
        SCOPED_TRACE("a paste of 1 MB");
        expect_cancelled_by_hang_up(paste(1 << 20));
    }
    {
        SCOPED_TRACE("resizes in a loop");
        expect_cancelled_by_hang_up("", [](TerminalSession& t) {
            for (int i = 0; i < 100; ++i) t.resize(60 + i % 50, 15 + i % 20);
        });
    }
}

}  // namespace
}  // namespace kobiran::e2e
