#pragma once
// A program running in a pseudo-terminal, with the screen that a terminal
// would show read back through libvterm: the end-to-end tests start the real
// program in it, type keys and mouse reports as a terminal sends them, and
// read the screen, the terminal modes and the exit status.
//
// Coordinates are 1-based, column first, as on the program's own screen.
// Every wait is for an event (a text on the screen, the input read, the
// program's end) and has a timeout, generous for a loaded machine; the
// destructor kills the program if it still runs. No wait takes a quiet
// moment as proof that keys were handled: a key whose effect is seen (a
// sentinel typed behind them) is.
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kobiran {

/// How to start the program.
struct TerminalOptions {
    std::string program;                 ///< path of the executable
    std::vector<std::string> arguments;  ///< argv[1..]
    std::string working_directory;       ///< empty: the test's own
    /// Variables set (or replaced) in the program's environment, which is
    /// otherwise the test's own.
    std::vector<std::pair<std::string, std::string>> environment{{"TERM", "xterm-256color"},
                                                                 {"LANG", "C.UTF-8"}};
    /// Variables removed from the program's environment (they would override
    /// LANG or the terminal size).
    std::vector<std::string> unset_environment{"LC_ALL", "LC_CTYPE", "COLUMNS", "LINES"};
    int columns = 80;
    int rows = 25;
    /// Runs the program as a job-control shell runs a job: in a process
    /// group of its own in the foreground of the terminal, its parent (the
    /// session leader) waiting for it and ending as it ends. Without this the
    /// program's process group has no parent in the session (it is orphaned),
    /// and the kernel does not stop it for SIGTSTP.
    bool job_control = false;
    /// false: a terminal that answers none of the program's queries (as a
    /// serial line or a logging pseudo-terminal): libvterm's replies are
    /// dropped; keys, mouse reports and bytes sent are still passed on.
    bool answers_queries = true;
    /// The terminal takes synchronized output (DEC mode 2026), as kitty,
    /// foot, WezTerm and Windows Terminal do: it says so when the program
    /// asks, and a program that marks its frames has each judged only once
    /// it has all come (TerminalSession::wait_for). false: the terminal
    /// knows nothing of the mode (as xterm), the marks go to libvterm, which
    /// ignores them.
    bool synchronized_output = true;
};

/// A colour of a cell: an index into the terminal's 256-colour palette, the
/// terminal's default colour, or a direct RGB colour.
struct TerminalColor {
    static constexpr int DEFAULT = -1;  ///< `index` of the default colour
    static constexpr int RGB = -2;      ///< `index` of a direct colour (see `rgb`)
    int index = DEFAULT;
    std::uint32_t rgb = 0;  ///< 0xRRGGBB when `index` is RGB
    bool operator==(const TerminalColor&) const = default;
};

/// What the terminal shows in one cell besides its character.
struct TerminalAttributes {
    TerminalColor foreground;
    TerminalColor background;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool underline = false;
};

/// How the program ended.
struct ExitStatus {
    bool exited = false;  ///< ended by exit(); `code` holds the status
    int code = 0;
    bool signaled = false;  ///< killed by a signal; `signal` holds it
    int signal = 0;
};

/// Mouse reporting the program asked the terminal for (VTERM_PROP_MOUSE).
enum class MouseMode { none = 0, click = 1, drag = 2, move = 3 };

/// Keys the terminal encodes itself (in the modes the program has set, for
/// instance application cursor keys), like a keyboard on a real terminal.
enum class TerminalKey {
    enter,
    tab,
    backspace,
    escape,
    up,
    down,
    left,
    right,
    insert,
    del,
    home,
    end,
    page_up,
    page_down,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
};

/// Modifier bits for keys and mouse reports (xterm's: 1 + these = the modifier parameter).
enum TerminalModifier : int { MOD_NONE = 0, MOD_SHIFT = 1, MOD_ALT = 2, MOD_CTRL = 4 };

/// Terminal byte sequences, for sending exact bytes with TerminalSession::send.
namespace terminal_bytes {
inline constexpr std::string_view UP = "\x1b[A";
inline constexpr std::string_view DOWN = "\x1b[B";
inline constexpr std::string_view RIGHT = "\x1b[C";
inline constexpr std::string_view LEFT = "\x1b[D";
inline constexpr std::string_view HOME = "\x1b[H";
inline constexpr std::string_view END = "\x1b[F";
inline constexpr std::string_view ENTER = "\r";
inline constexpr std::string_view ESCAPE = "\x1b";
inline constexpr std::string_view BACKSPACE = "\x7f";
/// An SGR mouse report "\x1b[<b;col;rowM" (press or motion) or "...m" (release);
/// button 0 left, 1 middle, 2 right, +32 for motion, 64/65 wheel up/down,
/// plus 4 Shift, 8 Alt, 16 Ctrl.
std::string sgr_mouse(int button, int column, int row, bool press);
}  // namespace terminal_bytes

/// The session's insides (terminal_session_state.h).
struct TerminalSessionState;

/// A program in a pseudo-terminal of a given size, its output fed into a
/// libvterm screen (UTF-8). Replies the terminal owes (device attributes,
/// cursor position reports) go back to the program.
class TerminalSession {
  public:
    /// How long the waits for input and output wait unless told otherwise.
    static constexpr std::chrono::seconds WAIT_TIMEOUT{20};
    /// How long wait_exit waits unless told otherwise.
    static constexpr std::chrono::seconds EXIT_TIMEOUT{30};

    /// Starts the program; throws std::runtime_error when the pseudo-terminal
    /// cannot be made. A program that cannot be executed shows a message on
    /// the screen and exits with status 127.
    explicit TerminalSession(const TerminalOptions& options);
    /// Kills the program (and its process group) if it still runs.
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    /// The program's process id.
    pid_t pid() const;

    // --- input -------------------------------------------------------------
    /// Writes bytes to the terminal's input as they are (keys, UTF-8 text,
    /// mouse reports), reading the program's output meanwhile; false when they
    /// could not all be written within the timeout.
    bool send(std::string_view bytes, std::chrono::milliseconds timeout = WAIT_TIMEOUT);
    /// Writes `first`, then `second` `gap` later, each in one write of its
    /// own and nothing read in between (a key and a Ctrl+C typed a fraction of
    /// a millisecond apart); false when they could not be written.
    bool send_apart(std::string_view first, std::string_view second,
                    std::chrono::microseconds gap);
    /// Presses a key as the terminal encodes it in its current modes.
    bool press(TerminalKey key, int modifiers = MOD_NONE);
    /// Moves the mouse to a cell and reports it if the program asked for motion.
    bool mouse_move(int column, int row, int modifiers = MOD_NONE);
    /// Presses or releases a mouse button (1 left, 2 middle, 3 right, 4/5 wheel)
    /// at the last position of mouse_move, reported in the protocol the program
    /// chose; nothing is sent when it did not turn mouse reporting on.
    bool mouse_button(int button, bool pressed, int modifiers = MOD_NONE);
    /// Changes the terminal size (TIOCSWINSZ, which sends the program SIGWINCH).
    void resize(int columns, int rows);
    /// Sends a signal to the program (nothing once it has ended).
    void send_signal(int signal_number);
    /// Closes the terminal, as when its window is closed: the kernel sends
    /// SIGHUP to the program, whose reads and writes on it then fail. Nothing
    /// more is read from it afterwards.
    void hang_up();

    // --- output ------------------------------------------------------------
    /// Reads what the program writes within `timeout` (at least what is
    /// already there); true when anything came.
    bool pump(std::chrono::milliseconds timeout = std::chrono::milliseconds(0));
    /// Pumps until the condition holds; false when it still does not after the
    /// timeout, or when the program's output ended without it holding. The
    /// condition is looked at only between frames: never while the program
    /// has begun a frame (synchronized output) whose end has not come.
    bool wait_for(const std::function<bool()>& condition,
                  std::chrono::milliseconds timeout = WAIT_TIMEOUT);
    /// Waits until some row contains the UTF-8 text.
    bool wait_for_text(std::string_view utf8, std::chrono::milliseconds timeout = WAIT_TIMEOUT);
    /// Waits until the program has read every byte sent to it, reading its
    /// output meanwhile; false when some are still unread after the timeout.
    /// Only for a program that reads the terminal raw (not line by line), and
    /// only where a key has no effect to wait for: reading a key is not
    /// handling it.
    bool wait_input_read(std::chrono::milliseconds timeout = WAIT_TIMEOUT);
    /// Reads the program's output for `duration`. Only to let a timer of the
    /// program run out when its end shows nothing (a settle window started
    /// before an effect that has been seen); never to let keys be handled.
    void let_time_pass(std::chrono::milliseconds duration);
    /// Waits for the program to end, reading its output; nullopt on timeout.
    std::optional<ExitStatus> wait_exit(std::chrono::milliseconds timeout = EXIT_TIMEOUT);
    /// The status once the program has been seen to end (by wait_exit or a pump).
    std::optional<ExitStatus> exit_status() const;
    /// True while the program is stopped (job control), as the system reports it.
    bool stopped() const;
    /// Waits until the program is stopped, reading its output meanwhile.
    bool wait_stopped(std::chrono::milliseconds timeout = std::chrono::seconds(5));

    /// Every byte the program has written so far.
    const std::string& transcript() const;
    /// True while a frame the program has begun (synchronized output) has
    /// not ended yet.
    bool inside_frame() const;

    // --- the screen --------------------------------------------------------
    /// The terminal's width in columns.
    int columns() const;
    /// The terminal's height in rows.
    int rows() const;
    /// UTF-8 text of columns [column, column + width) of a row: a wide
    /// character counts two columns and belongs to the range when its first
    /// column does; empty cells read as spaces.
    std::string text(int column, int row, int width) const;
    /// The whole row, trailing spaces removed.
    std::string row_text(int row) const;
    /// All rows, each trailing-trimmed, joined with "\n" (for failure messages).
    std::string screen_text() const;
    /// True when some row contains the UTF-8 text.
    bool contains(std::string_view utf8) const;
    /// Attributes of one cell.
    TerminalAttributes attributes(int column, int row) const;
    /// Columns the cell's character takes: 1, 2 for a wide one, 0 for the right half of one.
    int cell_width(int column, int row) const;

    /// The cursor's column (1-based).
    int cursor_column() const;
    /// The cursor's row (1-based).
    int cursor_row() const;
    /// Whether the cursor is shown ("\x1b[?25h" / "\x1b[?25l").
    bool cursor_visible() const;
    /// Whether the alternate screen is in use ("\x1b[?1049h" and the like).
    bool alternate_screen() const;
    /// The mouse reporting the program turned on.
    MouseMode mouse_mode() const;
    /// The window title the program set (OSC 0/2).
    std::string title() const;
    /// BEL characters the program has sent.
    int bell_count() const;
    /// Blanks the terminal's normal and alternate screens without the
    /// program's knowing, so that whatever shows afterwards was drawn
    /// afterwards. The screen in use stays the one in use.
    void clear_screens();

    /// The terminal modes of the pseudo-terminal as the program left them
    /// (tcgetattr on the master side, which reports the terminal's own).
    termios terminal_modes() const;

  private:
    std::unique_ptr<TerminalSessionState> state_;
};

}  // namespace kobiran
