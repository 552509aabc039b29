#pragma once
// The CAD stand-in's child: KOBIRAN started in the stand-in's console and
// waited for, as the CAD waits for its add-on. One half per platform
// (tools/cad/posix: posix_spawn and waitpid; tools/cad/win32: CreateProcessW
// and WaitForSingleObject).
#include <string>
#include <vector>

namespace kobiran {

/// How the child ended.
struct ChildEnd {
    bool started = false;  ///< false: it could not be started (`error` says why)
    bool exited = false;   ///< ended by exit (else by a signal, POSIX only)
    int code = -1;         ///< its exit status when it exited
    int signal = 0;        ///< the signal that ended it otherwise
    std::string error;
};

/// The KOBIRAN beside this program ("kobiran", "kobiran.exe"), else the
/// name for a search of the PATH.
std::string kobiran_beside_this_program();

/// Starts the command (its words in UTF-8, the first the program, looked up
/// on the PATH when it has no directory) in this console and waits for its
/// end. Ctrl+C (and Ctrl+\, Ctrl+Break) belong to the child meanwhile: this
/// program lets them pass and the child has their default actions.
ChildEnd run_and_wait(const std::vector<std::string>& command);

/// "KOBIRAN ended with status N." or how a signal ended it.
std::string how_it_ended(const ChildEnd& end);

/// The status this program ends with: the child's, or 128 + its signal.
inline int exit_status_of(const ChildEnd& end) { return end.exited ? end.code : 128 + end.signal; }

}  // namespace kobiran
