// The pseudo-terminal harness, proven on standard programs before it drives
// KOBIRAN: screen text and colours, cursor and modes, keys, replies, sizes,
// terminal modes, exit statuses and signals.
#include "terminal_session.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>

#include "temp_dir.h"

namespace kobiran {
namespace {

using std::chrono::milliseconds;

TerminalOptions shell(const std::string& script) {
    TerminalOptions options;
    options.program = "/bin/sh";
    options.arguments = {"-c", script};
    return options;
}

TEST(TerminalSession, ReadsTextColoursAndWideCharactersBack) {
    TerminalSession term(
        shell("printf '\\033[31;44mred\\033[0m plain \\033[5;1mblink\\033[0m\\n'; "
              "printf 'wide \\344\\274\\232\\350\\255\\260 end\\n'; "  // 会議 in UTF-8
              "printf '\\342\\227\\206x\\n'"));                        // ◆x
    ASSERT_TRUE(term.wait_exit());
    EXPECT_EQ(term.row_text(1), "red plain blink") << term.screen_text();
    EXPECT_EQ(term.attributes(1, 1).foreground.index, 1);
    EXPECT_EQ(term.attributes(3, 1).background.index, 4);
    EXPECT_EQ(term.attributes(5, 1).foreground.index, TerminalColor::DEFAULT);
    EXPECT_EQ(term.attributes(5, 1).background.index, TerminalColor::DEFAULT);
    EXPECT_FALSE(term.attributes(5, 1).blink);
    EXPECT_TRUE(term.attributes(11, 1).blink);
    EXPECT_TRUE(term.attributes(11, 1).bold);

    EXPECT_EQ(term.row_text(2), "wide 会議 end");
    EXPECT_EQ(term.text(6, 2, 4), "会議");
    EXPECT_EQ(term.text(7, 2, 3), "議");  // a wide character belongs where it starts
    EXPECT_EQ(term.text(10, 2, 4), " end");
    EXPECT_EQ(term.cell_width(6, 2), 2);
    EXPECT_EQ(term.cell_width(7, 2), 0);
    // An ambiguous-width character is drawn narrow, as by a terminal set so.
    EXPECT_EQ(term.cell_width(1, 3), 1);
    EXPECT_EQ(term.text(1, 3, 2), "◆x");
    EXPECT_TRUE(term.contains("plain bl"));
    EXPECT_FALSE(term.contains("absent"));
    EXPECT_EQ(term.text(79, 1, 5), "  ") << "columns beyond the screen read as nothing";
}

TEST(TerminalSession, FollowsCursorAlternateScreenAndMouseMode) {
    TerminalSession term(
        shell("printf '\\033[5;10H\\033[?25lone'; read a; "
              "printf '\\033[?25h\\033[?1049h\\033[?1003h\\033[2;3Htwo'; read a; "
              "printf '\\033[?1003l\\033[?1049l'; read a"));
    ASSERT_TRUE(term.wait_for_text("one"));
    EXPECT_EQ(term.cursor_column(), 13);
    EXPECT_EQ(term.cursor_row(), 5);
    EXPECT_FALSE(term.cursor_visible());
    EXPECT_FALSE(term.alternate_screen());
    EXPECT_EQ(term.mouse_mode(), MouseMode::none);

    ASSERT_TRUE(term.send("\r"));
    ASSERT_TRUE(term.wait_for_text("two"));
    EXPECT_TRUE(term.cursor_visible());
    EXPECT_TRUE(term.alternate_screen());
    EXPECT_EQ(term.mouse_mode(), MouseMode::move);
    EXPECT_FALSE(term.contains("one")) << "the alternate screen starts empty";
    EXPECT_EQ(term.cursor_column(), 6);
    EXPECT_EQ(term.cursor_row(), 2);

    ASSERT_TRUE(term.send("\r"));
    ASSERT_TRUE(term.wait_for([&] { return !term.alternate_screen(); }));
    EXPECT_TRUE(term.contains("one")) << "the normal screen comes back";
    EXPECT_EQ(term.mouse_mode(), MouseMode::none);
    term.send("\r");
    EXPECT_TRUE(term.wait_exit());
}

// A script that turns off line editing and echo, says "ready", and shows the
// bytes of the next key press in hexadecimal.
std::string show_key_script(const std::string& setup) {
    return "stty -icanon -echo -icrnl min 1; printf '" + setup +
           "'; printf ready; k=$(dd bs=16 count=1 2>/dev/null | od -An -tx1); printf '\\ngot:%s' "
           "\"$k\"; "
           "read a";
}

TEST(TerminalSession, SendsKeysAsTheTerminalEncodesThem) {
    struct Case {
        const char* setup;  // modes the program sets first
        TerminalKey key;
        int modifiers;
        const char* bytes;
    };
    const Case cases[] = {
        {"", TerminalKey::up, MOD_NONE, "got: 1b 5b 41"},
        {"\\033[?1h", TerminalKey::up, MOD_NONE, "got: 1b 4f 41"},  // application cursor keys
        {"", TerminalKey::up, MOD_CTRL, "got: 1b 5b 31 3b 35 41"},
        {"", TerminalKey::f1, MOD_NONE, "got: 1b 4f 50"},
        {"", TerminalKey::f5, MOD_NONE, "got: 1b 5b 31 35 7e"},
        {"", TerminalKey::page_down, MOD_NONE, "got: 1b 5b 36 7e"},
        {"", TerminalKey::enter, MOD_NONE, "got: 0d"},
        {"", TerminalKey::backspace, MOD_NONE, "got: 7f"},
    };
    for (const Case& c : cases) {
        TerminalSession term(shell(show_key_script(c.setup)));
        ASSERT_TRUE(term.wait_for_text("ready")) << term.screen_text();
        ASSERT_TRUE(term.press(c.key, c.modifiers));
        EXPECT_TRUE(term.wait_for_text(c.bytes)) << c.bytes << "\n" << term.screen_text();
    }
}

TEST(TerminalSession, SendsBytesAndMouseReports) {
    {
        // Cooked mode: the terminal echoes the typed line, UTF-8 included.
        TerminalSession term(shell("printf 'name? '; read line; printf 'line=%s\\n' \"$line\""));
        ASSERT_TRUE(term.wait_for_text("name?"));
        ASSERT_TRUE(term.send("abc会議\r"));
        ASSERT_TRUE(term.wait_exit());
        EXPECT_EQ(term.row_text(1), "name? abc会議");
        EXPECT_EQ(term.row_text(2), "line=abc会議");
    }
    {
        // Mouse reports in the protocol the program turned on (SGR here).
        TerminalSession term(shell(show_key_script("\\033[?1000h\\033[?1006h")));
        ASSERT_TRUE(term.wait_for_text("ready"));
        EXPECT_EQ(term.mouse_mode(), MouseMode::click);
        ASSERT_TRUE(term.mouse_move(10, 5));
        ASSERT_TRUE(term.mouse_button(1, true));
        // "\x1b[<0;10;5M"
        EXPECT_TRUE(term.wait_for_text("got: 1b 5b 3c 30 3b 31 30 3b 35 4d")) << term.screen_text();
    }
    EXPECT_EQ(terminal_bytes::sgr_mouse(0, 10, 5, true), "\x1b[<0;10;5M");
    EXPECT_EQ(terminal_bytes::sgr_mouse(32 + 2, 80, 25, false), "\x1b[<34;80;25m");
}

TEST(TerminalSession, AnswersQueriesAsATerminalDoes) {
    // Device attributes and a cursor position report come back to the program.
    TerminalSession term(
        shell("stty -icanon -echo min 1; printf '\\033[3;7H\\033[6n'; "
              "r=$(dd bs=16 count=1 2>/dev/null | od -An -c); printf '\\033[10;1Hreply:%s' \"$r\"; "
              "read a"));
    ASSERT_TRUE(term.wait_for_text("reply:")) << term.screen_text();
    EXPECT_TRUE(term.contains("033   [   3   ;   7   R")) << term.screen_text();
}

TEST(TerminalSession, ATerminalThatAnswersNothingPassesOnlyWhatIsSent) {
    // The queries reach the terminal, no reply comes back: the first bytes
    // the program reads are the ones sent after the queries were seen.
    TerminalOptions options = shell(
        "stty -icanon -echo min 1; printf '\\033[3;7H\\033[6n\\033[c'; "
        "r=$(dd bs=3 count=1 2>/dev/null | od -An -c); printf '\\033[10;1Hgot:%s' \"$r\"; read a");
    options.answers_queries = false;
    TerminalSession term(options);
    ASSERT_TRUE(
        term.wait_for([&] { return term.transcript().find("\x1b[c") != std::string::npos; }));
    ASSERT_TRUE(term.send("xyz"));
    ASSERT_TRUE(term.wait_for_text("got:")) << term.screen_text();
    EXPECT_TRUE(term.contains("got:   x   y   z")) << term.screen_text();
}

TEST(TerminalSession, ResizesTheTerminal) {
    TerminalSession term(shell("trap 'stty size' WINCH; stty size; while :; do sleep 0.02; done"));
    ASSERT_TRUE(term.wait_for_text("25 80"));
    term.resize(100, 30);
    EXPECT_EQ(term.columns(), 100);
    EXPECT_EQ(term.rows(), 30);
    EXPECT_TRUE(term.wait_for_text("30 100")) << term.screen_text();
    EXPECT_EQ(term.text(96, 1, 5), "     ") << "the screen has the new width";
}

TEST(TerminalSession, PassesEnvironmentAndWorkingDirectory) {
    TempDir dir;
    TerminalOptions options =
        shell("printf '%s|%s|%s|%s|' \"$TERM\" \"$LANG\" \"${LC_ALL-unset}\" \"$KOBIRAN_X\"; pwd");
    options.working_directory = dir.path().string();
    options.environment.emplace_back("KOBIRAN_X", "42");
    TerminalSession term(options);
    ASSERT_TRUE(term.wait_exit());
    EXPECT_EQ(term.row_text(1), "xterm-256color|C.UTF-8|unset|42|" + dir.path().string())
        << term.screen_text();
}

TEST(TerminalSession, ReportsTheTerminalModesTheProgramLeaves) {
    struct Case {
        const char* script;
        bool canonical_and_echo;
    };
    const Case cases[] = {
        {"stty raw -echo; stty sane", true},
        {"stty raw -echo", false},
        {"true", true},
    };
    for (const Case& c : cases) {
        TerminalSession term(shell(c.script));
        const auto status = term.wait_exit();
        ASSERT_TRUE(status) << c.script;
        EXPECT_EQ(status->code, 0) << c.script;
        const termios modes = term.terminal_modes();
        EXPECT_EQ((modes.c_lflag & ICANON) != 0, c.canonical_and_echo) << c.script;
        EXPECT_EQ((modes.c_lflag & ECHO) != 0, c.canonical_and_echo) << c.script;
    }
    // And while the program runs.
    TerminalSession term(shell("stty -icanon -echo; printf raw; read a"));
    ASSERT_TRUE(term.wait_for_text("raw"));
    EXPECT_EQ(term.terminal_modes().c_lflag & (ICANON | ECHO), 0u);
}

TEST(TerminalSession, ReportsExitStatusesAndSignals) {
    struct Case {
        std::string program;
        std::string script;
        int signal_to_send;
        bool exited;
        int code;
        int signal;
    };
    const Case cases[] = {
        {"/bin/sh", "exit 3", 0, true, 3, 0},
        {"/bin/sh", "printf x; exit 0", 0, true, 0, 0},
        {"/bin/sh", "kill -TERM $$", 0, false, 0, SIGTERM},
        {"/bin/sh", "printf ready; exec sleep 30", SIGINT, false, 0, SIGINT},
        {"/bin/sh", "printf ready; exec sleep 30", SIGHUP, false, 0, SIGHUP},
        {"/nonexistent/program", "", 0, true, 127, 0},
    };
    for (const Case& c : cases) {
        TerminalOptions options = shell(c.script);
        options.program = c.program;
        TerminalSession term(options);
        if (c.signal_to_send != 0) {
            ASSERT_TRUE(term.wait_for_text("ready")) << c.script;
            term.send_signal(c.signal_to_send);
        }
        const auto status = term.wait_exit();
        ASSERT_TRUE(status) << c.script;
        EXPECT_EQ(status->exited, c.exited) << c.script;
        EXPECT_EQ(status->code, c.code) << c.script;
        EXPECT_EQ(status->signaled, c.signal != 0) << c.script;
        EXPECT_EQ(status->signal, c.signal) << c.script;
        EXPECT_EQ(term.exit_status()->code, c.code) << c.script;
    }
    TerminalOptions missing;
    missing.program = "/nonexistent/program";
    TerminalSession term(missing);
    ASSERT_TRUE(term.wait_exit());
    EXPECT_TRUE(term.contains("cannot execute /nonexistent/program")) << term.screen_text();
}

// Waits that time out return (the bounds leave room for a loaded machine:
// they only tell a timeout kept from one not kept at all).
TEST(TerminalSession, NeverHangsAndKillsWhatStillRuns) {
    pid_t pid = 0;
    {
        TerminalSession term(shell("printf quiet; exec sleep 60"));
        ASSERT_TRUE(term.wait_for_text("quiet"));
        pid = term.pid();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(term.wait_for_text("never", milliseconds(200)));
        EXPECT_FALSE(term.wait_exit(milliseconds(200)));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
        EXPECT_EQ(kill(pid, 0), 0) << "still running";
    }
    EXPECT_EQ(kill(pid, 0), -1) << "killed and reaped by the destructor";
    // A program that ended: waiting for a text it never wrote returns at once,
    // long before its timeout.
    TerminalSession term(shell("printf done"));
    ASSERT_TRUE(term.wait_exit());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(term.wait_for_text("never", std::chrono::seconds(120)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

// Input the program has not read yet is told from input it has read: a
// script that reads only when it is sent SIGUSR1.
TEST(TerminalSession, WaitsUntilTheProgramHasReadItsInput) {
    TerminalSession term(
        shell("stty raw -echo; trap 'dd bs=3 count=1 >/dev/null 2>&1; printf took' USR1; "
              "printf ready; while :; do sleep 0.01; done"));
    ASSERT_TRUE(term.wait_for_text("ready"));
    EXPECT_TRUE(term.wait_input_read(milliseconds(0))) << "nothing sent yet";
    ASSERT_TRUE(term.send("abc"));
    EXPECT_FALSE(term.wait_input_read(milliseconds(200))) << "the script has not read it";
    term.send_signal(SIGUSR1);
    EXPECT_TRUE(term.wait_input_read());
    EXPECT_TRUE(term.wait_for_text("took")) << term.screen_text();
}

// Letting time pass lasts as long as asked, while the program runs and after
// it has ended.
TEST(TerminalSession, LetsTimePass) {
    TerminalSession term(shell("printf ready; read a"));
    ASSERT_TRUE(term.wait_for_text("ready"));
    auto start = std::chrono::steady_clock::now();
    term.let_time_pass(milliseconds(100));
    EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(100));
    ASSERT_TRUE(term.send("\r"));
    ASSERT_TRUE(term.wait_exit());
    start = std::chrono::steady_clock::now();
    term.let_time_pass(milliseconds(50));
    EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(50));
}

// A frame marked for synchronized output is judged only once its end has
// come, even when its first part stands on the screen long before; the query
// for the mode gets the answer that the terminal takes it, in order with the
// terminal's other answers.
TEST(TerminalSession, JudgesAScreenOnlyBetweenFramesAndAnswersForSynchronizedOutput) {
    TerminalSession term(
        shell("stty raw -echo; printf '\\033[?2026$p\\033[c'; "
              "a=$(dd bs=1 count=11 2>/dev/null | od -An -c | tr -d ' \\n'); stty sane; "
              "printf 'got:%s\\n' \"$a\"; "
              "printf '\\033[?2026hfirst half '; read -r b; "
              "printf 'second half\\033[?2026l'; read -r b"));
    // Everything up to the first half has been read into the terminal.
    for (int i = 0; i < 2000 && term.transcript().find("half ") == std::string::npos; ++i)
        term.pump(milliseconds(10));
    ASSERT_NE(term.transcript().find("first half "), std::string::npos);
    EXPECT_TRUE(term.contains("first half"));  // on the screen, but inside the frame
    EXPECT_TRUE(term.inside_frame());
    EXPECT_FALSE(term.wait_for([&] { return term.contains("first half"); }, milliseconds(50)));
    // The answer to the query came first, before the device attributes.
    EXPECT_TRUE(term.contains("got:033[?2026;2$y")) << term.screen_text();
    ASSERT_TRUE(term.send("\r"));
    ASSERT_TRUE(term.wait_for([&] { return term.contains("second half"); }));
    EXPECT_FALSE(term.inside_frame());
    EXPECT_TRUE(term.contains("first half"));
    term.send("\r");
    EXPECT_TRUE(term.wait_exit());
}

}  // namespace
}  // namespace kobiran
