#pragma once
// fopen of a file named in UTF-8, as the tools' command lines give names on
// every platform: on POSIX the bytes as they are, on Windows the wide-character
// API (so that a Japanese name opens whatever the system's code page).
#include <cstdio>
#include <string>

namespace kobiran {

/// The stream, or nullptr with errno set.
std::FILE* open_utf8_file(const std::string& utf8_path, const char* mode);

}  // namespace kobiran
