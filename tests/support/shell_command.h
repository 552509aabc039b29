#pragma once
// Running a program through the platform's shell from a test (/bin/sh on
// POSIX, cmd.exe on Windows), with arguments quoted for that shell.
#include <string>

namespace kobiran {

/// Runs the command line and returns the program's exit status (-1 when it
/// did not end normally).
int run_shell_command(const std::string& command);
/// The argument quoted so that the shell passes it on unchanged.
std::string shell_quote(const std::string& argument);
/// The command that makes `directory` the current one (also across drives).
std::string shell_change_directory(const std::string& directory);
/// The device that swallows output ("/dev/null", "NUL").
std::string null_device();
/// True where the shell runs the project's POSIX shell scripts (scripts/).
bool shell_runs_posix_scripts();

}  // namespace kobiran
