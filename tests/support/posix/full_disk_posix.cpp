#include <unistd.h>

#include "full_disk.h"

namespace kobiran {

bool full_disk_device_available() {
    return ::access("/dev/full", W_OK) == 0;
}

bool make_full_disk_file(const std::filesystem::path& path) {
    return full_disk_device_available() && ::symlink("/dev/full", path.c_str()) == 0;
}

}  // namespace kobiran
