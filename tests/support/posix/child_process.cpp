/*
 * Starts a program with posix_spawn and waits for its end against a deadline. wait_exit alternates
 * a non-blocking waitpid, which reaps the child, with a sleep on a process descriptor, which only
 * watches it. The reaped status is kept in status_, which answers later waits and tells the
 * destructor that nothing is left to kill.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace kobiran {
namespace {

using Clock = std::chrono::steady_clock;

// Gives the child `fd` as `target`, or /dev/null when fd is -1.
void give(posix_spawn_file_actions_t& actions, int fd, int target) {
    if (fd < 0) {
        posix_spawn_file_actions_addopen(&actions, target, "/dev/null", O_RDWR, 0);
    } else {
        posix_spawn_file_actions_adddup2(&actions, fd, target);
    }
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           ChildStdio stdio, const std::string& working_directory) {
    std::vector<std::string> args{program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of args, so args must not change or go away before the
    // spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    give(actions, stdio.input, STDIN_FILENO);
    give(actions, stdio.output, STDOUT_FILENO);
    give(actions, stdio.error, STDERR_FILENO);
    // File actions run in the order they were added, so the descriptors must be duplicated before
    // this closes their sources.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // The child changes directory before the exec, so a relative `program` is looked up from
    // there.
    if (!working_directory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, working_directory.c_str());

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    // posix_spawn returns the error number itself, so errno is not consulted.
    const int error =
        posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(error));
    }
}

ChildProcess::~ChildProcess() {
    // Once reaped, the pid may belong to another process, so it must not be signalled.
    if (pid_ <= 0 || status_) return;
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
}

void wait_child_end(pid_t pid, std::chrono::steady_clock::time_point deadline) {
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0)
        throw std::runtime_error(std::string("pidfd_open: ") + std::strerror(errno));
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    // Less than a millisecond left counts as 0 and returns at once; wait_exit then looks again
    // until its deadline has passed.
    if (left > 0) {
        pollfd p{pidfd, POLLIN, 0};
        poll(&p, 1, static_cast<int>(left));
    }
    close(pidfd);
}

std::optional<int> ChildProcess::wait_exit(std::chrono::milliseconds timeout) {
    if (status_ || pid_ <= 0) return status_;
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        // Looking before the deadline is checked means that a child already ended is reaped even
        // with a timeout of 0.
        const pid_t got = waitpid(pid_, &status, WNOHANG);
        if (got == pid_) {
            status_ = status;
            break;
        }
        if (got < 0 && errno != EINTR) break;
        if (Clock::now() >= deadline) break;
        wait_child_end(pid_, deadline);
    }
    return status_;
}

}  // namespace kobiran
