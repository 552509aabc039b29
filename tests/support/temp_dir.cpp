/*
 * Makes a new directory under the system's temporary one for each object, writes and reads files
 * in it by UTF-8 name, and removes the whole tree when the object goes. The constructor settles
 * path_ once, and the methods that take a name join it to path_ through utf8_name.
 */
#include "temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

namespace kobiran {

namespace {

// A name in UTF-8 (the tests' file names are) as a path on every platform.
std::filesystem::path utf8_name(std::string_view name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

}  // namespace

TempDir::TempDir() {
    // A new directory of a name no one else has taken: create_directory says
    // whether it was made just now.
    std::random_device seed;
    std::mt19937_64 random(seed());
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "kobiran-test-%012llx",
                      static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
        // A taken name gives false and the loop draws another; an error such as a missing base
        // throws from here at once.
        if (std::filesystem::create_directory(base / name)) {
            path_ = base / name;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary directory");
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(std::string_view name) const { return (path_ / utf8_name(name)).string(); }

void TempDir::write(std::string_view name, std::string_view bytes) const {
    std::ofstream out(path_ / utf8_name(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write test fixture " + std::string(name));
}

std::string TempDir::read(std::string_view name) const { return read_file(path_ / utf8_name(name)); }

bool TempDir::exists(std::string_view name) const {
    return std::filesystem::exists(path_ / utf8_name(name));
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file and an empty one both give an empty string; TempDir::exists tells them apart.
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace kobiran
