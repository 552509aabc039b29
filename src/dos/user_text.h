#pragma once
// A tool's command line and its report in the user's own text: UTF-8 inside,
// the platform's form outside (POSIX: the bytes as they are; Windows: the
// wide command line, and UTF-16 for a console whatever its code page).
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace kobiran {

/// The command-line arguments after the program's name, in UTF-8.
std::vector<std::string> utf8_arguments(int argc, char** argv);

/// Writes UTF-8 text to the stream (flushed): a Windows console gets it as
/// UTF-16, a file or a pipe the bytes.
void write_utf8(std::FILE* stream, std::string_view text);

}  // namespace kobiran
