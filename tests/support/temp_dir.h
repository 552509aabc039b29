#pragma once
// A temporary directory for one test, removed with everything in it at the end.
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

}  // namespace kobiran
