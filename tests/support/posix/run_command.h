#pragma once
// A command run to its end as a child of the test process (ChildProcess:
// posix_spawn, never fork), with variables set in its environment, its
// standard output and error caught together.
#include <string>
#include <utility>
#include <vector>

namespace kobiran {

/// How a command ended and what it printed.
struct CommandResult {
    bool exited = false;  ///< ended by exit() (not by a signal or the timeout)
    int status = -1;      ///< its exit status when it exited
    std::string output;   ///< standard output and standard error, interleaved
};

/// Runs argv[0] (a path, or a name looked up on PATH) with the rest of argv
/// as its arguments in `working_directory` (empty: the test's own), with the
/// variables of `environment` set (an empty value removes the variable) and
/// standard input from /dev/null; waits for its end (ChildProcess's timeout).
CommandResult run_command(const std::vector<std::string>& argv,
                          const std::vector<std::pair<std::string, std::string>>& environment = {},
                          const std::string& working_directory = "");

}  // namespace kobiran
