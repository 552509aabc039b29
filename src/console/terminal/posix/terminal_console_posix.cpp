/*
 * Opens the console on standard input and output, or returns null, with a message if the caller
 * gave a place for it, when either is no terminal.
 */
#include <unistd.h>

#include <cstdlib>

#include "console/terminal/posix/posix_terminal.h"
#include "console/terminal/terminal_console.h"
#include "dos/text_encoding.h"

namespace kobiran {

std::unique_ptr<ConsoleDevice> open_terminal_console(std::string* error) {
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        if (error) *error = "KOBIRAN needs a terminal: standard input and output must both be one.";
        return nullptr;
    }
    // getenv gives null for an unset TERM, which is passed on as empty text.
    const char* term = std::getenv("TERM");
    return std::make_unique<PosixTerminal>(STDIN_FILENO, STDOUT_FILENO,
                                           terminal_flavour(term ? term : ""),
                                           user_text_encoding());
}

}  // namespace kobiran
