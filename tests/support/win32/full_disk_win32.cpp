#include "full_disk.h"

namespace kobiran {

// Windows has no device that is always full.
bool full_disk_device_available() {
    return false;
}

bool make_full_disk_file(const std::filesystem::path&) {
    return false;
}

}  // namespace kobiran
