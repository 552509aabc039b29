#pragma once
// Standard streams that carry bytes as they are (no CR put before each LF,
// as a Windows text stream would).
#include <cstdio>

namespace kobiran {

/// Switches `stream` to binary: on Windows its text translation ends; on
/// POSIX, where streams carry bytes anyway, nothing changes.
void make_binary_stream(std::FILE* stream);

}  // namespace kobiran
