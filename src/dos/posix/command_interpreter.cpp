// The command interpreter on POSIX: /bin/sh -c "exec <command line>", run as
// system(3) runs a command, the shell replaced by the command once it has
// taken the words apart.
// The command stays in the program's process group, which is the terminal's
// foreground group, so it reads and writes the terminal as a job of its own
// would. While it runs the program ignores SIGINT and SIGQUIT (the keys that
// send them belong to the command) and takes SIGTSTP with the default action
// (a stop key stops the program with the command, and the shell that started
// the program sees the whole job stopped); the command starts with the
// default actions of these signals unless the program's own user had them
// ignored. SIGHUP and SIGTERM, which end the run, are passed on to the
// command (a closed terminal tells a command that does not read it nothing),
// and once it has ended they are raised again for the program's own handlers.
#include <dirent.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pthread.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include "dos/command_interpreter.h"
#include "dos/text_encoding.h"

extern char** environ;

namespace kobiran {
namespace {

constexpr const char* SHELL = "/bin/sh";
constexpr int SHELL_NOT_FOUND = 127;      // the shell found no program of that name
constexpr int SHELL_NOT_EXECUTABLE = 126;  // the shell found one it could not run

/// The search path: PATH, or the system's default path when it is not set.
std::string search_path() {
    if (const char* path = std::getenv("PATH"); path != nullptr) return path;
    const std::size_t size = ::confstr(_CS_PATH, nullptr, 0);
    if (size == 0) return "/usr/bin:/bin";
    std::string path(size, '\0');
    ::confstr(_CS_PATH, path.data(), size);
    path.resize(size - 1);
    return path;
}

/// True when the directory has an entry of exactly this name (a file system
/// that ignores case finds "jed" for "JED"; the entry itself tells).
bool entry_named(const std::string& directory, std::string_view name) {
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) return false;
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        if (name == entry->d_name) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

bool executable_file(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

/// The signal that is to end the run, taken while a command runs; 0 for none.
volatile std::sig_atomic_t ending_signal = 0;

extern "C" void take_ending_signal(int sig) {
    if (ending_signal == 0) ending_signal = sig;
}

/// SIGCHLD's handler while a command runs: the signal only ends the wait.
extern "C" void note_child_change(int) {}

/// The signals that end the wait for a command: SIGHUP and SIGTERM to be
/// passed on, SIGCHLD when the command has ended.
sigset_t wait_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGHUP);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGCHLD);
    return set;
}

/// The signal mask of the thread changed for the time of a command, and put
/// back (a signal blocked meanwhile is taken then).
class MaskDuring {
  public:
    MaskDuring(int how, const sigset_t& set) { ::pthread_sigmask(how, &set, &previous_); }
    ~MaskDuring() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    MaskDuring(const MaskDuring&) = delete;
    MaskDuring& operator=(const MaskDuring&) = delete;
    const sigset_t& previous() const { return previous_; }

  private:
    sigset_t previous_{};
};

/// A signal's action replaced for the time of a command, and put back.
class SignalDuring {
  public:
    /// An ignored signal stays ignored, in the program and in the command,
    /// unless `even_ignored` is set.
    SignalDuring(int sig, void (*handler)(int), bool even_ignored = false) : sig_(sig) {
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        ::sigaction(sig_, nullptr, &previous_);
        was_ignored_ = previous_.sa_handler == SIG_IGN;
        replaced_ = !was_ignored_ || even_ignored;
        if (replaced_) ::sigaction(sig_, &action, nullptr);
    }
    ~SignalDuring() {
        if (replaced_) ::sigaction(sig_, &previous_, nullptr);
    }
    SignalDuring(const SignalDuring&) = delete;
    SignalDuring& operator=(const SignalDuring&) = delete;

    /// True when the program's user had the signal ignored.
    bool was_ignored() const { return was_ignored_; }

  private:
    int sig_;
    struct sigaction previous_ {};
    bool was_ignored_ = false;
    bool replaced_ = false;
};

class PosixCommandInterpreter final : public CommandInterpreter {
  public:
    std::string quote(std::string_view native_name) const override {
        return quote_for_posix_shell(native_name);
    }

    bool program_on_path(std::string_view name) const override {
        if (name.empty() || name.find('/') != std::string_view::npos) return false;
        const std::string path = search_path();
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = path.find(':', start);
            std::string directory = path.substr(start, end == std::string::npos ? end : end - start);
            if (directory.empty()) directory = ".";  // an empty entry is the current directory
            if (executable_file(directory + "/" + std::string(name)) && entry_named(directory, name))
                return true;
            if (end == std::string::npos) return false;
            start = end + 1;
        }
    }

    std::string environment(std::string_view name) const override {
        const char* value = std::getenv(std::string(name).c_str());
        return value != nullptr ? value : "";
    }

    std::string system_editor() const override { return "vi"; }

    bool utf8_text() const override {
        return user_text_encoding() == TextEncoding::utf8;
    }

    CommandResult run(std::string_view native_command_line) override {
        ending_signal = 0;
        const CommandResult result = run_with_signals(native_command_line);
        // The program's own handlers are back: they take the signal now.
        if (ending_signal != 0) ::raise(ending_signal);
        return result;
    }

  private:
    CommandResult run_with_signals(std::string_view native_command_line) {
        // SIGHUP, SIGTERM and SIGCHLD are blocked from before the command
        // starts and let through only inside the wait (sigsuspend), so that
        // one that comes between the look at the flag and the wait is
        // never left untaken until the command ends by itself. The command
        // starts with no signal blocked.
        const MaskDuring blocked(SIG_BLOCK, wait_signals());
        const SignalDuring hangup(SIGHUP, take_ending_signal);
        const SignalDuring terminate(SIGTERM, take_ending_signal);
        // The end of the command must reach the wait, even where the user
        // had SIGCHLD ignored (the command would then be reaped unseen).
        const SignalDuring child_change(SIGCHLD, note_child_change, true);
        const SignalDuring interrupt(SIGINT, SIG_IGN);
        const SignalDuring quit(SIGQUIT, SIG_IGN);
        const SignalDuring stop(SIGTSTP, SIG_DFL);

        posix_spawnattr_t attributes;
        if (::posix_spawnattr_init(&attributes) != 0) return {};
        sigset_t defaults;
        sigemptyset(&defaults);
        if (!interrupt.was_ignored()) sigaddset(&defaults, SIGINT);
        if (!quit.was_ignored()) sigaddset(&defaults, SIGQUIT);
        if (!stop.was_ignored()) sigaddset(&defaults, SIGTSTP);
        sigset_t no_signals;
        sigemptyset(&no_signals);
        ::posix_spawnattr_setsigdefault(&attributes, &defaults);
        ::posix_spawnattr_setsigmask(&attributes, &no_signals);
        ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

        // The shell becomes the command: the program waits for the command
        // itself, and a quit key cannot end a shell that waits for it.
        std::string command = "exec " + std::string(native_command_line);
        char shell[] = "sh";
        char option[] = "-c";
        char* argv[] = {shell, option, command.data(), nullptr};
        pid_t child = 0;
        const int spawned = ::posix_spawn(&child, SHELL, nullptr, &attributes, argv, environ);
        ::posix_spawnattr_destroy(&attributes);
        if (spawned != 0) return {};

        sigset_t during_wait = blocked.previous();
        sigdelset(&during_wait, SIGHUP);
        sigdelset(&during_wait, SIGTERM);
        sigdelset(&during_wait, SIGCHLD);
        int status = 0;
        bool passed_on = false;
        for (;;) {
            if (ending_signal != 0 && !passed_on) {
                ::kill(child, ending_signal);
                passed_on = true;
            }
            const pid_t ended = ::waitpid(child, &status, WNOHANG);
            if (ended == child) break;
            if (ended < 0 && errno != EINTR) return {};
            // Returns once a handler has run: a signal pending since the
            // look at the flag is taken here at once.
            if (ended == 0) ::sigsuspend(&during_wait);
        }
        if (!WIFEXITED(status)) return {true, -1};
        const int code = WEXITSTATUS(status);
        return {code != SHELL_NOT_FOUND && code != SHELL_NOT_EXECUTABLE, code};
    }
};

}  // namespace

CommandInterpreter& system_command_interpreter() {
    static PosixCommandInterpreter interpreter;
    return interpreter;
}

}  // namespace kobiran
