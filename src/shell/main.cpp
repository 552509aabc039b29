// Entry point of KOBIRAN; the run itself lives in the library. Command-line
// arguments are ignored.
#include <cstdio>
#include <string>

#include "console/terminal_console.h"
#include "shell/run.h"

int main() {
    std::string error;
    const auto console = kobiran::open_terminal_console(&error);
    if (!console) {
        // Not on a terminal: nothing has been drawn and no file touched.
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return kobiran::run_kobiran(*console);
}
