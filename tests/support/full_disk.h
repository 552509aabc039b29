#pragma once
// A file whose every write fails as on a full disk, where the platform has a
// device for it (/dev/full on Linux).
#include <filesystem>

namespace kobiran {

/// True when make_full_disk_file can work here.
bool full_disk_device_available();
/// Makes `path` a name for the full device; false when it cannot.
bool make_full_disk_file(const std::filesystem::path& path);

}  // namespace kobiran
