#include "dos/safe_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dos/native_path.h"

namespace kobiran {
namespace {

// The directory that holds a native path ("." for a bare file name).
std::string parent_directory(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Makes the rename itself durable: the directory entry reaches the disk.
void sync_directory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool replace_file(std::string_view sjis_temp_path, std::string_view sjis_target_path,
                  std::string* error) {
    const std::string temp = native_path(sjis_temp_path);
    const std::string target = native_path(sjis_target_path);
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        if (error != nullptr) *error = std::strerror(errno);
        return false;
    }
    sync_directory(parent_directory(target));
    return true;
}

bool delete_file(std::string_view sjis_path) {
    return ::unlink(native_path(sjis_path).c_str()) == 0;
}

}  // namespace kobiran
