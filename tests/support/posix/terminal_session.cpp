// The process side of a TerminalSession: starting the program in a
// pseudo-terminal, passing bytes both ways, waiting, ending.
#include "terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "child_process.h"
#include "dos/c_format.h"
#include "terminal_session_state.h"

extern char** environ;

namespace kobiran {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long one step of a wait lasts, so that conditions are looked at often.
constexpr milliseconds WAIT_STEP{10};

int remaining_ms(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// ---- libvterm callbacks ---------------------------------------------------

void on_output(const char* bytes, size_t length, void* user) {
    auto& s = *static_cast<TerminalSessionState*>(user);
    if (s.reading_output && !s.answers_queries) return;  // a terminal that answers nothing
    s.to_program.append(bytes, length);
}

int on_settermprop(VTermProp prop, VTermValue* value, void* user) {
    auto& s = *static_cast<TerminalSessionState*>(user);
    switch (prop) {
        case VTERM_PROP_CURSORVISIBLE:
            s.cursor_visible = value->boolean != 0;
            break;
        case VTERM_PROP_ALTSCREEN:
            s.alternate_screen = value->boolean != 0;
            break;
        case VTERM_PROP_MOUSE:
            s.mouse_mode = value->number;
            break;
        case VTERM_PROP_TITLE:
            s.title = value->string != nullptr ? value->string : "";
            break;
        default:
            break;
    }
    return 1;
}

int on_bell(void* user) {
    ++static_cast<TerminalSessionState*>(user)->bells;
    return 1;
}

const VTermScreenCallbacks SCREEN_CALLBACKS = {
    nullptr,         // damage
    nullptr,         // moverect
    nullptr,         // movecursor
    on_settermprop,  // settermprop
    on_bell,         // bell
    nullptr,         // resize
    nullptr,         // sb_pushline
    nullptr,         // sb_popline
};

// ---- the child ------------------------------------------------------------

// The environment of the child: the test's own with the options applied.
std::vector<std::string> child_environment(const TerminalOptions& options) {
    std::vector<std::string> result;
    auto overridden = [&](std::string_view entry) {
        const std::string_view name = entry.substr(0, entry.find('='));
        for (const auto& unset : options.unset_environment) {
            if (name == unset) return true;
        }
        for (const auto& [key, value] : options.environment) {
            if (name == key) return true;
        }
        return false;
    };
    for (char** e = environ; *e != nullptr; ++e) {
        if (!overridden(*e)) result.emplace_back(*e);
    }
    for (const auto& [key, value] : options.environment) result.push_back(key + "=" + value);
    return result;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (auto& s : strings) result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

void write_message(const char* a, const char* b) {
    ssize_t ignored = ::write(STDERR_FILENO, a, std::strlen(a));
    ignored = ::write(STDERR_FILENO, b, std::strlen(b));
    ignored = ::write(STDERR_FILENO, "\r\n", 2);
    (void)ignored;
}

// The session leader of a job-control run: waits for the program and ends
// as it ended. Only async-signal-safe calls.
[[noreturn]] void lead_session(pid_t program) {
    int status = 0;
    while (waitpid(program, &status, 0) < 0) {
        if (errno != EINTR) _exit(127);
    }
    if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
    const int sig = WTERMSIG(status);
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigaction(sig, &default_action, nullptr);
    kill(getpid(), sig);
    _exit(128 + sig);
}

// With job control: the program forked off into a process group of its own,
// made the foreground of the terminal by both sides (as shells do, so that
// neither waits for the other); its pid goes to the test through pid_pipe.
// Returns in the program's process.
void start_job(int pid_pipe) {
    const pid_t program = fork();
    if (program < 0) _exit(127);
    if (program == 0) {
        setpgid(0, 0);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        struct sigaction default_action {};
        default_action.sa_handler = SIG_DFL;
        sigaction(SIGTTOU, &ignore, nullptr);  // tcsetpgrp from a background group
        tcsetpgrp(STDIN_FILENO, getpid());
        sigaction(SIGTTOU, &default_action, nullptr);
        return;
    }
    setpgid(program, program);
    tcsetpgrp(STDIN_FILENO, program);
    ssize_t ignored = write(pid_pipe, &program, sizeof program);
    (void)ignored;
    close_range(3, ~0U, 0);
    lead_session(program);
}

// Runs in the forked child: only async-signal-safe calls until exec.
[[noreturn]] void exec_child(const TerminalOptions& options, char** argv, char** envp,
                             int pid_pipe) {
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &default_action, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (options.job_control) start_job(pid_pipe);
    close_range(3, ~0U, 0);
    if (!options.working_directory.empty() && chdir(options.working_directory.c_str()) != 0) {
        write_message("cannot change to directory ", options.working_directory.c_str());
        _exit(127);
    }
    execve(argv[0], argv, envp);
    write_message("cannot execute ", argv[0]);
    _exit(127);
}

}  // namespace

// ---- starting and ending --------------------------------------------------

TerminalSession::TerminalSession(const TerminalOptions& options)
    : state_(std::make_unique<TerminalSessionState>()) {
    TerminalSessionState& s = *state_;
    s.columns = options.columns;
    s.rows = options.rows;
    s.answers_queries = options.answers_queries;
    s.synchronized_output = options.synchronized_output;
    s.vt = vterm_new(s.rows, s.columns);
    if (s.vt == nullptr) throw std::runtime_error("vterm_new failed");
    vterm_set_utf8(s.vt, 1);
    vterm_output_set_callback(s.vt, on_output, &s);
    s.vstate = vterm_obtain_state(s.vt);
    s.screen = vterm_obtain_screen(s.vt);
    vterm_screen_set_callbacks(s.screen, &SCREEN_CALLBACKS, &s);
    vterm_screen_enable_altscreen(s.screen, 1);
    vterm_screen_reset(s.screen, 1);

    std::vector<std::string> args{options.program};
    args.insert(args.end(), options.arguments.begin(), options.arguments.end());
    std::vector<std::string> env = child_environment(options);
    std::vector<char*> argv = pointers(args);
    std::vector<char*> envp = pointers(env);

    winsize size{};
    size.ws_row = static_cast<unsigned short>(s.rows);
    size.ws_col = static_cast<unsigned short>(s.columns);
    int pid_pipe[2] = {-1, -1};
    if (options.job_control && pipe2(pid_pipe, O_CLOEXEC) != 0) {
        vterm_free(s.vt);
        throw std::runtime_error(std::string("pipe failed: ") + std::strerror(errno));
    }
    s.pid = forkpty(&s.master, nullptr, nullptr, &size);
    if (s.pid < 0) {
        vterm_free(s.vt);
        throw std::runtime_error(std::string("forkpty failed: ") + std::strerror(errno));
    }
    if (s.pid == 0) exec_child(options, argv.data(), envp.data(), pid_pipe[1]);
    s.program_pid = s.pid;
    if (options.job_control) {
        close(pid_pipe[1]);
        pid_t program = -1;
        ssize_t n = 0;
        while ((n = read(pid_pipe[0], &program, sizeof program)) < 0 && errno == EINTR) {
        }
        close(pid_pipe[0]);
        if (n == static_cast<ssize_t>(sizeof program)) s.program_pid = program;
    }
    fcntl(s.master, F_SETFD, FD_CLOEXEC);
    fcntl(s.master, F_SETFL, fcntl(s.master, F_GETFL) | O_NONBLOCK);
}

TerminalSession::~TerminalSession() {
    TerminalSessionState& s = *state_;
    if (!s.status && s.pid > 0) {
        kill(-s.program_pid, SIGKILL);  // the program's process group
        kill(-s.pid, SIGKILL);          // the child leads its own session and process group
        kill(s.pid, SIGKILL);
        int status = 0;
        while (waitpid(s.pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (s.master >= 0) close(s.master);
    vterm_free(s.vt);
}

pid_t TerminalSession::pid() const {
    return state_->program_pid;
}

// ---- passing bytes ----------------------------------------------------------

namespace {

// The marks of synchronized output (DEC mode 2026), and the answer to the
// program's query for it: "reset", the mode known and usable.
constexpr std::string_view FRAME_BEGIN = "\x1b[?2026h";
constexpr std::string_view FRAME_END = "\x1b[?2026l";
constexpr std::string_view SYNCHRONIZED_OUTPUT_QUERY = "\x1b[?2026$p";
constexpr std::string_view SYNCHRONIZED_OUTPUT_ANSWER = "\x1b[?2026;2$y";
constexpr std::string_view MARKS[] = {FRAME_BEGIN, FRAME_END, SYNCHRONIZED_OUTPUT_QUERY};

void show(TerminalSessionState& s, std::string_view bytes) {
    if (bytes.empty()) return;
    s.reading_output = true;
    vterm_input_write(s.vt, bytes.data(), bytes.size());
    s.reading_output = false;
}

// Gives the program's output to libvterm, taking the marks of frames and the
// query for them out of it on the way (a mark split between two reads is
// held back until its rest has come).
void take_output(TerminalSessionState& s, std::string_view bytes) {
    if (!s.synchronized_output) {
        show(s, bytes);
        return;
    }
    s.held_output.append(bytes);
    const std::string_view out = s.held_output;
    std::size_t shown = 0;  // out up to here is taken
    std::size_t at = 0;
    std::size_t keep = out.size();  // out from here waits for more
    while ((at = out.find('\x1b', at)) != std::string_view::npos) {
        const std::string_view rest = out.substr(at);
        const std::string_view* mark = nullptr;
        bool partial = false;
        for (const std::string_view& m : MARKS) {
            if (rest.starts_with(m)) mark = &m;
            if (rest.size() < m.size() && m.starts_with(rest)) partial = true;
        }
        if (mark == nullptr && partial) {
            keep = at;
            break;
        }
        if (mark == nullptr) {
            ++at;
            continue;
        }
        show(s, out.substr(shown, at - shown));
        if (*mark == FRAME_BEGIN) {
            s.inside_frame = true;
        } else if (*mark == FRAME_END) {
            s.inside_frame = false;
        } else if (s.answers_queries) {
            s.to_program.append(SYNCHRONIZED_OUTPUT_ANSWER);  // in order with libvterm's
        }
        at += mark->size();
        shown = at;
    }
    show(s, out.substr(shown, keep - shown));
    s.held_output.erase(0, keep);
}

// Reads everything the program has written so far into the terminal; true
// when anything came.
bool read_available(TerminalSessionState& s) {
    bool got = false;
    char buffer[4096];
    while (!s.output_ended) {
        const ssize_t n = ::read(s.master, buffer, sizeof buffer);
        if (n > 0) {
            s.transcript.append(buffer, static_cast<size_t>(n));
            take_output(s, std::string_view(buffer, static_cast<size_t>(n)));
            got = true;
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            s.output_ended = true;  // EIO: no process has the terminal open any more
        } else if (errno == EAGAIN) {
            break;
        }
    }
    return got;
}

void reap(TerminalSessionState& s) {
    if (s.status || s.pid <= 0) return;
    int status = 0;
    if (waitpid(s.pid, &status, WNOHANG) != s.pid) return;
    ExitStatus result;
    if (WIFEXITED(status)) {
        result.exited = true;
        result.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signaled = true;
        result.signal = WTERMSIG(status);
    }
    s.status = result;
}

// Writes the queued bytes to the program, reading its output meanwhile so that
// neither side blocks the other; false when the time ran out first.
bool flush_to_program(TerminalSessionState& s, Clock::time_point deadline) {
    while (!s.to_program.empty()) {
        if (s.output_ended) return false;
        pollfd fd{s.master, POLLIN | POLLOUT, 0};
        const int ready = poll(&fd, 1, std::min(remaining_ms(deadline), 50));
        if (ready < 0 && errno != EINTR) return false;
        if (fd.revents & (POLLIN | POLLHUP | POLLERR)) read_available(s);
        if (fd.revents & POLLOUT) {
            const ssize_t n = ::write(s.master, s.to_program.data(), s.to_program.size());
            if (n > 0) s.to_program.erase(0, static_cast<size_t>(n));
        }
        if (Clock::now() >= deadline && !s.to_program.empty()) return false;
    }
    return true;
}

VTermKey vterm_key(TerminalKey key) {
    switch (key) {
        case TerminalKey::enter:
            return VTERM_KEY_ENTER;
        case TerminalKey::tab:
            return VTERM_KEY_TAB;
        case TerminalKey::backspace:
            return VTERM_KEY_BACKSPACE;
        case TerminalKey::escape:
            return VTERM_KEY_ESCAPE;
        case TerminalKey::up:
            return VTERM_KEY_UP;
        case TerminalKey::down:
            return VTERM_KEY_DOWN;
        case TerminalKey::left:
            return VTERM_KEY_LEFT;
        case TerminalKey::right:
            return VTERM_KEY_RIGHT;
        case TerminalKey::insert:
            return VTERM_KEY_INS;
        case TerminalKey::del:
            return VTERM_KEY_DEL;
        case TerminalKey::home:
            return VTERM_KEY_HOME;
        case TerminalKey::end:
            return VTERM_KEY_END;
        case TerminalKey::page_up:
            return VTERM_KEY_PAGEUP;
        case TerminalKey::page_down:
            return VTERM_KEY_PAGEDOWN;
        default:
            break;
    }
    const int function = static_cast<int>(key) - static_cast<int>(TerminalKey::f1) + 1;
    return static_cast<VTermKey>(VTERM_KEY_FUNCTION(function));
}

}  // namespace

bool TerminalSession::send(std::string_view bytes, std::chrono::milliseconds timeout) {
    state_->to_program.append(bytes);
    return flush_to_program(*state_, Clock::now() + timeout);
}

bool TerminalSession::send_apart(std::string_view first, std::string_view second,
                                 std::chrono::microseconds gap) {
    TerminalSessionState& s = *state_;
    if (!send("") || s.output_ended) return false;
    // Two writes of their own, nothing read in between: the gap is only the
    // clock's, spun out (a sleep lasts far longer than a few microseconds).
    const auto write_all = [&](std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::write(s.master, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    };
    if (!write_all(first)) return false;
    const Clock::time_point second_at = Clock::now() + gap;
    while (Clock::now() < second_at) {
    }
    return write_all(second);
}

bool TerminalSession::press(TerminalKey key, int modifiers) {
    vterm_keyboard_key(state_->vt, vterm_key(key), static_cast<VTermModifier>(modifiers));
    return send("");
}

bool TerminalSession::mouse_move(int column, int row, int modifiers) {
    state_->mouse_column = column - 1;
    state_->mouse_row = row - 1;
    vterm_mouse_move(state_->vt, row - 1, column - 1, static_cast<VTermModifier>(modifiers));
    return send("");
}

bool TerminalSession::mouse_button(int button, bool pressed, int modifiers) {
    vterm_mouse_button(state_->vt, button, pressed, static_cast<VTermModifier>(modifiers));
    return send("");
}

void TerminalSession::resize(int columns, int rows) {
    TerminalSessionState& s = *state_;
    s.columns = columns;
    s.rows = rows;
    vterm_set_size(s.vt, rows, columns);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(s.master, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH to the foreground group
}

void TerminalSession::send_signal(int signal_number) {
    reap(*state_);
    if (!state_->status) kill(state_->program_pid, signal_number);
}

void TerminalSession::hang_up() {
    TerminalSessionState& s = *state_;
    read_available(s);
    if (s.master >= 0) close(s.master);
    s.master = -1;
    s.output_ended = true;
}

// ---- waiting ----------------------------------------------------------------

bool TerminalSession::pump(std::chrono::milliseconds timeout) {
    TerminalSessionState& s = *state_;
    const auto deadline = Clock::now() + timeout;
    flush_to_program(s, deadline);
    bool got = read_available(s);
    if (!got && !s.output_ended && timeout.count() > 0) {
        pollfd fd{s.master, POLLIN, 0};
        if (poll(&fd, 1, remaining_ms(deadline)) > 0) got = read_available(s);
    }
    flush_to_program(s, deadline);  // replies to what just came
    reap(s);
    return got;
}

bool TerminalSession::wait_for(const std::function<bool()>& condition,
                               std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (true) {
        // A frame cut off by the program's end is as far as it will come.
        if ((!state_->inside_frame || state_->output_ended) && condition()) return true;
        if (state_->output_ended || Clock::now() >= deadline) {
            pump();
            return (!state_->inside_frame || state_->output_ended) && condition();
        }
        pump(std::min(WAIT_STEP, milliseconds(remaining_ms(deadline))));
    }
}

bool TerminalSession::wait_for_text(std::string_view utf8, std::chrono::milliseconds timeout) {
    return wait_for([&] { return contains(utf8); }, timeout);
}

namespace {

// Bytes sent to the program that it has not read yet, or -1 when that cannot
// be looked at: the input queue of the program's side of the terminal, after
// the kernel has handed on what it still held for that side (a poll of the
// side does that).
int unread_input(const TerminalSessionState& s) {
    const int side = ioctl(s.master, TIOCGPTPEER, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (side < 0) return -1;
    pollfd fd{side, POLLIN, 0};
    poll(&fd, 1, 0);
    int count = 0;
    const int result = ioctl(side, FIONREAD, &count);
    close(side);
    return result == 0 ? count : -1;
}

}  // namespace

bool TerminalSession::wait_input_read(std::chrono::milliseconds timeout) {
    TerminalSessionState& s = *state_;
    const auto deadline = Clock::now() + timeout;
    while (true) {
        if (s.to_program.empty()) {
            const int unread = unread_input(s);
            if (unread == 0) return true;
            if (unread < 0) return false;
        }
        if (s.output_ended || Clock::now() >= deadline) return false;
        pump(std::min(WAIT_STEP, milliseconds(remaining_ms(deadline))));
    }
}

void TerminalSession::let_time_pass(std::chrono::milliseconds duration) {
    const auto until = Clock::now() + duration;
    while (Clock::now() < until) {
        if (state_->output_ended) {
            poll(nullptr, 0, remaining_ms(until));  // nothing more to read
        } else {
            pump(std::min(WAIT_STEP, milliseconds(remaining_ms(until))));
        }
    }
}

std::optional<ExitStatus> TerminalSession::wait_exit(std::chrono::milliseconds timeout) {
    TerminalSessionState& s = *state_;
    const auto deadline = Clock::now() + timeout;
    while (!s.status && Clock::now() < deadline) {
        if (s.output_ended) {
            wait_child_end(s.pid, deadline);  // nothing to read: only the exit is awaited
            reap(s);
        } else {
            pump(std::min(WAIT_STEP, milliseconds(remaining_ms(deadline))));
        }
    }
    reap(s);
    // What the program wrote just before it ended is still in the terminal.
    while (!s.output_ended && pump(milliseconds(20))) {
    }
    return s.status;
}

std::optional<ExitStatus> TerminalSession::exit_status() const {
    return state_->status;
}

bool TerminalSession::stopped() const {
    if (state_->status) return false;
    // The state is the field after the command name, which ends in ")".
    std::ifstream stat("/proc/" + std::to_string(state_->program_pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t name_end = line.rfind(')');
    return name_end != std::string::npos && name_end + 2 < line.size() && line[name_end + 2] == 'T';
}

bool TerminalSession::wait_stopped(std::chrono::milliseconds timeout) {
    return wait_for([&] { return stopped(); }, timeout);
}

const std::string& TerminalSession::transcript() const {
    return state_->transcript;
}

bool TerminalSession::inside_frame() const {
    return state_->inside_frame;
}

termios TerminalSession::terminal_modes() const {
    termios modes{};
    tcgetattr(state_->master, &modes);
    return modes;
}

std::string terminal_bytes::sgr_mouse(int button, int column, int row, bool press) {
    return c_format("\x1b[<%d;%d;%d%c", button, column, row, press ? 'M' : 'm');
}

}  // namespace kobiran
