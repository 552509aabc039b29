/*
 * Runs commands through system() and builds quoted pieces of them in POSIX shell syntax.
 */
#include <sys/wait.h>

#include <cstdlib>

#include "shell_command.h"

namespace kobiran {

int run_shell_command(const std::string& command) {
    const int status = std::system(command.c_str());
    // A shell ended by a signal, or a system() that fails with -1, gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string shell_quote(const std::string& argument) {
    std::string quoted = "'";
    for (const char c : argument) {
        if (c == '\'') {
            // Closes the quotes, adds an escaped quote and reopens them: it's becomes 'it'\''s'.
            quoted += "'\\''";
        } else {
            quoted.push_back(c);
        }
    }
    return quoted + "'";
}

std::string shell_change_directory(const std::string& directory) {
    return "cd " + shell_quote(directory);
}

std::string null_device() {
    return "/dev/null";
}

bool shell_runs_posix_scripts() {
    return true;
}

}  // namespace kobiran
