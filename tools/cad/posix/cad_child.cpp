/*
 * Finds the KOBIRAN program, runs it as a child process and words how it ended. The caller passes
 * a non-empty command and stays blocked until the child is gone; the sentence is meant for a child
 * that did start. While the child runs, Ctrl+C and the quit key act on it and not on this process.
 */
#include "cad/cad_child.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace kobiran {

std::string kobiran_beside_this_program() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path beside = self.parent_path() / "kobiran";
        if (::access(beside.c_str(), X_OK) == 0) return beside.string();
    }
    // A bare name leaves the search to posix_spawnp, which looks along the PATH.
    return "kobiran";
}

ChildEnd run_and_wait(const std::vector<std::string>& command) {
    ChildEnd end;
    // posix_spawnp wants writable char pointers; args must not change once argv points into its
    // strings.
    std::vector<std::string> args = command;
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // Ignored here as system() ignores them, their default actions in the child.
    struct sigaction ignore {
    }, old_int{}, old_quit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    // An ignored signal stays ignored across an exec, so without this set the child could not be
    // cancelled with Ctrl+C.
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argv[0], nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (error == 0) {
        int status = 0;
        // A signal handled here can break the wait; it is taken up again so that status is filled
        // in.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        end.started = true;
        end.exited = WIFEXITED(status);
        if (end.exited) end.code = WEXITSTATUS(status);
        else end.signal = WTERMSIG(status);
    } else {
        end.error = std::strerror(error);
    }
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    return end;
}

std::string how_it_ended(const ChildEnd& end) {
    if (end.exited) return "KOBIRAN ended with status " + std::to_string(end.code) + ".";
    std::string out = "KOBIRAN was ended by signal " + std::to_string(end.signal);
    if (end.signal == SIGINT) out += " (Ctrl+C: cancelled)";
    return out + ".";
}

}  // namespace kobiran
