#pragma once
// A program started as a child of the test process with posix_spawn, never
// with fork(): the test process may run threads (a terminal peer, the
// sanitizers' own), and a forked copy of a threaded process may only make
// async-signal-safe calls, as a lock another thread held at the fork stays
// locked in the copy for ever. The child starts with every signal at its
// default action and none blocked, whatever the test process inherited (a
// shell ignores SIGINT and SIGQUIT in a background job).
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace kobiran {

/// Sleeps until the child `pid` has ended (its process descriptor becomes
/// readable) or until `deadline`, whichever comes first; it does not reap
/// the child. Throws when the kernel gives no process descriptor.
void wait_child_end(pid_t pid, std::chrono::steady_clock::time_point deadline);

/// The descriptors a child gets as its standard input, output and error
/// (-1: /dev/null). Every other descriptor of the test process is closed in it.
struct ChildStdio {
    int input = -1;
    int output = -1;
    int error = -1;
};

/// A running child process; the destructor kills and reaps it if it still runs.
class ChildProcess {
  public:
    /// How long wait_exit waits unless told otherwise.
    static constexpr std::chrono::seconds EXIT_TIMEOUT{30};

    /// Starts `program` with argv[1..] = `arguments` in `working_directory`
    /// (empty: the test's own); throws std::runtime_error when it cannot be
    /// started.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 ChildStdio stdio = {}, const std::string& working_directory = "");
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    /// Waits for the child to end and returns its wait status (for WIFEXITED
    /// and the like); nullopt when it still runs after the timeout.
    std::optional<int> wait_exit(std::chrono::milliseconds timeout = EXIT_TIMEOUT);

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

}  // namespace kobiran
