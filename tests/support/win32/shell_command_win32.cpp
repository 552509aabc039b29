#include <cstdlib>
#include <string>

#include "dos/unicode.h"
#include "shell_command.h"

namespace kobiran {

int run_shell_command(const std::string& command) {
    // cmd.exe /c takes the rest of its line with its outer quotes removed
    // when the line starts with a quote: one more pair keeps the program's.
    // The line in UTF-16, so that a Japanese name reaches the program's wide
    // command line whatever the system's code page.
    const std::u16string line = utf8_to_utf16("\"" + command + "\"");
    return ::_wsystem(reinterpret_cast<const wchar_t*>(line.c_str()));
}

std::string shell_quote(const std::string& argument) {
    // The test paths hold no quote, so double quotes keep blanks and the
    // like together (for cmd.exe and for the program's own arguments).
    return "\"" + argument + "\"";
}

std::string shell_change_directory(const std::string& directory) {
    return "cd /d " + shell_quote(directory);
}

std::string null_device() {
    return "NUL";
}

bool shell_runs_posix_scripts() {
    return false;
}

}  // namespace kobiran
