#pragma once
// What a TerminalSession holds: the pseudo-terminal, the child process and the
// libvterm terminal with what it has reported. Shared by the two files that
// implement the session (process and input; reading the screen).
#include <vterm.h>

#include <optional>
#include <string>

#include "terminal_session.h"

namespace kobiran {

struct TerminalSessionState {
    int master = -1;
    pid_t pid = -1;          ///< the child of the test (with job control, the session leader)
    pid_t program_pid = -1;  ///< the program itself
    std::optional<ExitStatus> status;  ///< set once the child has been reaped
    bool output_ended = false;         ///< the master side read end-of-file or EIO

    VTerm* vt = nullptr;
    VTermScreen* screen = nullptr;
    VTermState* vstate = nullptr;
    int columns = 80;
    int rows = 25;

    std::string transcript;  ///< everything the program wrote
    std::string to_program;  ///< bytes for the program not yet written (input, replies)
    /// libvterm's replies are passed on to the program.
    bool answers_queries = true;
    /// libvterm is taking the program's output: what it sends now is a reply.
    bool reading_output = false;
    /// The terminal takes synchronized output (TerminalOptions).
    bool synchronized_output = true;
    /// Between the begin and end marks of a frame.
    bool inside_frame = false;
    /// Output not yet given to libvterm: it may be the start of a mark.
    std::string held_output;

    // What libvterm reported through its callbacks.
    bool cursor_visible = true;
    bool alternate_screen = false;
    int mouse_mode = 0;
    std::string title;
    int bells = 0;
    int mouse_row = 0;  // 0-based, last mouse_move
    int mouse_column = 0;

    /// The cell at a 1-based column and row; false outside the screen.
    bool cell(int column, int row, VTermScreenCell& out) const;
};

}  // namespace kobiran
