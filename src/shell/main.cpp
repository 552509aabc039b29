// Entry point of KOBIRAN; the run itself lives in the library. Of the
// command-line arguments only a first "--help" or "--version" is looked at
// (they print and end before the terminal is touched); any other is ignored.
#include <cstdio>
#include <cstring>
#include <string>

#include "console/terminal/terminal_console.h"
#include "dos/command_interpreter.h"
#include "dos/file_environment.h"
#include "shell/memory_use.h"
#include "shell/run.h"

namespace {

constexpr const char USAGE[] =
    "usage: kobiran [--help | --version]\n"
    "\n"
    "KOBIRAN places Japanese text into a CAD drawing. The CAD writes its state\n"
    "into jwc_temp.txt in the drawing's directory and starts kobiran there; on\n"
    "one full-screen page you compose a text (typed, taken from earlier texts or\n"
    "picked from dictionaries) and set how it is placed; Enter writes the text's\n"
    "records back into jwc_temp.txt for the CAD, Ctrl+C cancels.\n"
    "\n"
    "Files:\n"
    "  jwc_temp.txt   the CAD's state in, the text to place out (drawing's directory)\n"
    "  history.txt    settings and earlier texts: in the drawing's directory, else\n"
    "                 in the data directory c:\\jwc\\kbrdat\\ (kobiran-setup makes it)\n"
    "  *.TWD          the dictionaries, beside the history.txt that was found\n"
    "\n"
    "F1 in the program shows the keys; the manual: man kobiran\n"
    "(kobiran.html in the Windows package).\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(USAGE, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs("kobiran " KOBIRAN_VERSION "\n", stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    kobiran::give_large_blocks_back();
    std::string error;
    const auto console = kobiran::open_terminal_console(&error);
    if (!console) {
        // Not on a terminal: nothing has been drawn and no file touched.
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // The system's files and command interpreter, handed down to everything
    // the run does with them.
    return kobiran::run_kobiran(*console, kobiran::system_files(),
                                kobiran::system_command_interpreter());
}
