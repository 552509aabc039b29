#pragma once
// The command interpreter, and the little of the system around it that the
// launch of an editor asks about: running a command line in the foreground of
// the program's terminal and waiting for it, quoting a file name for it,
// finding a program on the search path, the user's environment, and whether
// the user's text is UTF-8. One implementation per platform (dos/posix,
// dos/win32); the tests use a fake of their own.
#include <string>
#include <string_view>

namespace kobiran {

/// How a command line ran.
struct CommandResult {
    /// False when nothing could be started: the interpreter could not be
    /// run, or it found no program to run (on POSIX its exit status 127 or
    /// 126).
    bool started = false;
    /// The exit status of the command when it ended normally, else -1.
    int status = -1;
};

class CommandInterpreter {
  public:
    virtual ~CommandInterpreter() = default;

    /// The native file name quoted as one word for the command interpreter,
    /// so that no byte of it (a blank, a quote, "$"; "&", "^", "%") changes
    /// what runs. On Windows the word names a variable that the next run()
    /// sets to the name ("%KOBIRAN_NAME_1%" in double quotes): cmd.exe
    /// replaces each variable once, so nothing in a name is ever read as a
    /// command or another variable.
    virtual std::string quote(std::string_view native_name) const = 0;
    /// True when an executable program file of exactly this name, case
    /// included, stands in a directory of the search path.
    virtual bool program_on_path(std::string_view name) const = 0;
    /// The value of an environment variable; empty when it is not set.
    virtual std::string environment(std::string_view name) const = 0;
    /// The editor of the system, for a user who names none ("vi";
    /// "notepad.exe" on Windows).
    virtual std::string system_editor() const = 0;
    /// True when the system editor takes "+LINE" before the file (vi does,
    /// notepad.exe would take it for a file name).
    virtual bool system_editor_takes_line() const { return true; }
    /// True when the text the user's own editor shows is UTF-8 (the
    /// codeset of the user's locale, as the terminal console decides it).
    virtual bool utf8_text() const = 0;
    /// Runs the native command line, one command with its arguments,
    /// through the command interpreter in the foreground of the program's
    /// terminal and waits for it to end. The interpreter hands its place
    /// over to the command where the platform can (POSIX: exec), so that no
    /// interpreter waits in between: one killed by the quit key would end
    /// the wait while the command still runs. While it runs, the interrupt
    /// and quit keys are the command's alone (the program ignores them),
    /// and a stop key stops the program together with it. The caller hands
    /// the terminal over first.
    virtual CommandResult run(std::string_view native_command_line) = 0;
};

/// The command interpreter of this platform (POSIX: /bin/sh -c, the PATH,
/// the environment and the locale of the process; Windows: cmd.exe /c, the
/// PATH with the extensions of PATHEXT, the process's environment).
CommandInterpreter& system_command_interpreter();

/// A name quoted for a POSIX shell: in single quotes, each single quote in
/// it written as '\'' (the quote ended, an escaped quote, the quote begun
/// again). Nothing inside single quotes is expanded.
std::string quote_for_posix_shell(std::string_view name);

/// A name as the value of a variable that cmd.exe puts between double
/// quotes ("%NAME%"): its trailing backslashes doubled, so that the program's
/// own reading of its arguments (the Microsoft C rules) takes the closing
/// quote for a quote.
std::string cmd_quoted_value(std::string_view name);

}  // namespace kobiran
