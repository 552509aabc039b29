#include "full_disk.h"

namespace kobiran {

// Windows has no limit on the size of a process's files.
FullDisk::FullDisk(std::size_t) {}
FullDisk::~FullDisk() = default;
bool FullDisk::available() { return false; }

}  // namespace kobiran
