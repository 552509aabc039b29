/*
 * On POSIX, hands UTF-8 paths byte for byte to fopen and std::filesystem, without conversion.
 */
#include "preview/utf8_file.h"

namespace kobiran {

std::FILE* open_utf8_file(const std::string& utf8_path, const char* mode) {
    return std::fopen(utf8_path.c_str(), mode);
}

std::filesystem::path utf8_file_path(const std::string& utf8_path) { return utf8_path; }

}  // namespace kobiran
