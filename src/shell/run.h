#pragma once
// One whole run of the program on a console: start-up, the interactive
// phase and shut-down.
#include <cstdio>
#include <functional>

#include "console/console_device.h"
#include "dos/command_interpreter.h"
#include "dos/file_environment.h"

namespace kobiran {

/// Where a run reports its failures and how it lets the user read them.
struct RunEnvironment {
    /// A run whose files are in `run_files` and whose editors run through
    /// `interpreter`.
    RunEnvironment(FileEnvironment& run_files, CommandInterpreter& interpreter)
        : files(run_files), command_interpreter(interpreter) {}

    /// The environment of every file the run reads and writes.
    FileEnvironment& files;
    /// The command interpreter the editors run through.
    CommandInterpreter& command_interpreter;
    /// The standard error stream of the messages ("Cannot open file: ...").
    std::FILE* error_stream = stderr;
    /// The command interpreter's "pause", run after the message that
    /// "history.txt" was found nowhere; empty: no pause.
    std::function<void()> pause;
    /// Ends the program by the signal that cancelled the run, once the run is
    /// over (the console put back, the CAD's answer written); when it returns
    /// (or is empty) the run returns its exit status instead.
    std::function<void(int signal)> end_by_signal;
};

/// Prepares the console and the screen, runs the main loop until the user
/// has finished, puts the console back and returns the exit status; messages
/// go to stderr, and the pause prompts on stdout and waits for a key.
///
/// A run cancelled (ConsoleDevice::cancel_signal) before the history file
/// has been rewritten leaves "history.txt" as it was, removes "history.$$$"
/// and gives the CAD the answer for an empty text; a cancel that comes later
/// lets the run finish. Either way the program then ends by the signal, as
/// it would have without the program's handlers (an ignored signal stays
/// ignored, and a cancelled run then returns 1).
int run_kobiran(ConsoleDevice& console, FileEnvironment& files,
                CommandInterpreter& interpreter);

/// The same run in a given environment (tests give their own streams).
int run_kobiran(ConsoleDevice& console, const RunEnvironment& environment);

}  // namespace kobiran
