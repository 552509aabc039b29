#pragma once
// What tells whether a file has changed since it was last read: whether it
// is there, its size, its modification time and (where the system has one)
// its identity, which a file replaced by a rename changes. A file's stamp is
// taken through the file environment (FileEnvironment::file_stamp), which
// never opens the file, so it never blocks on one.
#include <cstdint>

namespace kobiran {

struct FileStamp {
    bool exists = false;
    std::int64_t size = 0;
    /// The modification time in the system's own units (nanoseconds on POSIX,
    /// 100-nanosecond intervals on Windows); only compared.
    std::int64_t modified = 0;
    /// The file's identity on its volume (device and inode), 0 where unknown.
    std::uint64_t identity = 0;

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

}  // namespace kobiran
