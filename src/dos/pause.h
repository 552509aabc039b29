#pragma once
// The command interpreter's "pause": a prompt and a wait for one key, so that
// the user can read a message before the program ends.
#include <cstdio>

namespace kobiran {

/// The prompt "pause" prints.
inline constexpr const char* PAUSE_PROMPT = "Press any key to continue . . .";

/// Prints PAUSE_PROMPT on `out`, waits for one key on standard input (read
/// from a terminal without echo or line editing, its modes put back
/// afterwards; the rest of a key's escape sequence is swallowed), then ends
/// the line. Returns at once at the end of the input. A terminating signal
/// (SIGINT, SIGTERM, SIGHUP, SIGQUIT) that arrives meanwhile ends the wait
/// and takes effect only after the terminal's modes have been put back. On
/// a Windows console the key is a key going down (a modifier alone does not
/// count; Ctrl+C is a key like any other), and a cancel of the run
/// (Ctrl+Break, the window closed) ends the wait.
void pause_for_key(std::FILE* out);

}  // namespace kobiran
