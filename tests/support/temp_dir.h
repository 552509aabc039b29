#pragma once
// A temporary directory for one test, removed with everything in it at the
// end, and a test run inside a directory.
#include <filesystem>
#include <string>
#include <string_view>

namespace kobiran {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    /// path() / name as a string.
    std::string file(std::string_view name) const;
    /// Writes the bytes to path() / name (exactly, no line-end translation).
    void write(std::string_view name, std::string_view bytes) const;
    /// The bytes of path() / name; empty when the file does not exist.
    std::string read(std::string_view name) const;
    bool exists(std::string_view name) const;

private:
    std::filesystem::path path_;
};

/// The bytes of a file; empty when it does not exist.
std::string read_file(const std::filesystem::path& path);

/// Runs a test inside its temporary directory: "history.txt" is looked for in
/// the current directory first.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::filesystem::path& path)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~CurrentDirectory() { std::filesystem::current_path(previous_); }
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

private:
    std::filesystem::path previous_;
};

}  // namespace kobiran
