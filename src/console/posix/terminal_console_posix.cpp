/*
 * Opens the console on standard input and output when both are terminals, and otherwise returns
 * null with a message if the caller asked for one. The kind of terminal is chosen from TERM and
 * the text encoding from the codeset of the user's locale.
 */
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>

#include "console/posix/posix_terminal.h"
#include "console/terminal_console.h"

namespace kobiran {
namespace {

// The codeset of the user's locale, read without changing the program's own
// locale.
std::string user_codeset() {
    locale_t user = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (user == static_cast<locale_t>(nullptr)) return "";
    // Copied into a string before the locale is freed, because the returned pointer may not
    // outlive it.
    std::string codeset = ::nl_langinfo_l(CODESET, user);
    ::freelocale(user);
    return codeset;
}

}  // namespace

std::unique_ptr<ConsoleDevice> open_terminal_console(std::string* error) {
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        if (error) *error = "KOBIRAN needs a terminal: standard input and output must both be one.";
        return nullptr;
    }
    const char* term = std::getenv("TERM");
    return std::make_unique<PosixTerminal>(STDIN_FILENO, STDOUT_FILENO,
                                           terminal_flavour(term ? term : ""),
                                           terminal_encoding(user_codeset()));
}

}  // namespace kobiran
