/*
 * Runs a command through env(1) as a ChildProcess, collects its output in a scratch file and reads
 * that file afterwards. Unlike a pipe, the file needs no reader while the command runs. After a
 * signal or a timeout the result keeps exited false and status -1, but still carries the output.
 */
#include "run_command.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "child_process.h"
#include "temp_dir.h"

namespace kobiran {

CommandResult run_command(const std::vector<std::string>& argv,
                          const std::vector<std::pair<std::string, std::string>>& environment,
                          const std::string& working_directory) {
    if (argv.empty()) throw std::invalid_argument("run_command: no command");
    // env(1) sets the variables and finds the program on PATH.
    std::vector<std::string> arguments;
    for (const auto& [name, value] : environment) {
        if (value.empty()) {
            arguments.push_back("-u");
            arguments.push_back(name);
        } else {
            arguments.push_back(name + "=" + value);
        }
    }
    arguments.insert(arguments.end(), argv.begin(), argv.end());

    TempDir scratch;
    const std::string log = scratch.file("output");
    // Output and error share this one open file and thus its offset, so neither overwrites the
    // other.
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("run_command: cannot make " + log);
    CommandResult result;
    {
        // Leaving this scope kills and reaps a child that outlasted the timeout, before the log is
        // read.
        ChildProcess child("/usr/bin/env", arguments, ChildStdio{-1, fd, fd}, working_directory);
        ::close(fd);
        const auto status = child.wait_exit();
        if (status && WIFEXITED(*status)) {
            result.exited = true;
            result.status = WEXITSTATUS(*status);
        }
    }
    result.output = read_file(log);
    return result;
}

}  // namespace kobiran
