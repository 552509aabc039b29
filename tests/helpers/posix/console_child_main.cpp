// A child process for the console tests, started with posix_spawn so that it
// is a process of its own with one thread, never a fork of the threaded test
// process.
//
//   console_child end-by <way>   enters the program's terminal state on the
//       terminal at standard input and output, then ends by <way>: sigterm,
//       sigint, sighup (each a cancel, taken at the next wait for input, the
//       terminal put back, then the signal's own action), sigquit, abort,
//       segv or exit (exit status 0); the status 99 means it did not end as
//       told.
//   console_child open-console   opens the console on standard input and
//       output and writes the refusal message to standard output; exit status
//       0 when it was refused, 1 when a console opened.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/terminal/posix/posix_terminal.h"
#include "console/terminal/terminal_console.h"

namespace {

constexpr int NOT_ENDED = 99;

int end_by(std::string_view way) {
    int signal_number = 0;
    if (way == "sigterm") signal_number = SIGTERM;
    if (way == "sigint") signal_number = SIGINT;
    if (way == "sighup") signal_number = SIGHUP;
    if (way == "sigquit") signal_number = SIGQUIT;
    if (way == "segv") signal_number = SIGSEGV;
    if (signal_number == 0 && way != "abort" && way != "exit") return 2;

    // Never destroyed (and kept reachable for the leak checker): each way out
    // below must put the terminal back by itself.
    static kobiran::PosixTerminal* const terminal = new kobiran::PosixTerminal(
        0, 1, kobiran::TerminalFlavour::xterm, kobiran::TextEncoding::utf8);
    terminal->redefine_function_keys();
    if (way == "abort") std::abort();
    if (way == "exit") std::exit(0);
    std::raise(signal_number);
    if (signal_number == SIGINT || signal_number == SIGTERM || signal_number == SIGHUP) {
        // A cancel only sets a flag. The program takes it where it waits for
        // input, puts the terminal back and then ends by the signal.
        if (terminal->wait_for_input(-1) || terminal->cancel_signal() != signal_number)
            return NOT_ENDED;
        terminal->restore_function_keys();
        std::signal(signal_number, SIG_DFL);
        std::raise(signal_number);
    }
    return NOT_ENDED;
}

int open_console() {
    std::string error;
    const auto console = kobiran::open_terminal_console(&error);
    std::fputs(error.c_str(), stdout);
    return console == nullptr ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "end-by" && argc == 3) return end_by(argv[2]);
    if (command == "open-console" && argc == 2) return open_console();
    std::fputs("usage: console_child end-by <way> | open-console\n", stderr);
    return 2;
}
