#pragma once
// fopen of a file named in UTF-8, as the tools' command lines give names on
// every platform: on POSIX the bytes as they are, on Windows the wide-character
// API (so that a Japanese name opens whatever the system's code page).
#include <cstdio>
#include <filesystem>
#include <string>

namespace kobiran {

/// The stream, or nullptr with errno set.
std::FILE* open_utf8_file(const std::string& utf8_path, const char* mode);

/// The native path of a name in UTF-8, for dos/readable_file.h.
std::filesystem::path utf8_file_path(const std::string& utf8_path);

}  // namespace kobiran
