/*
 * Reads a file's existence, size, modification time and identity with one stat, following links to
 * their target.
 */
#include "dos/system_file_parts.h"

#include <sys/stat.h>


namespace kobiran {

FileStamp system_file_parts::file_stamp(const std::filesystem::path& native) {
    struct stat st {};
    FileStamp stamp;
    if (::stat(native.c_str(), &st) != 0) return stamp;
    stamp.exists = true;
    stamp.size = static_cast<std::int64_t>(st.st_size);
    stamp.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    // Inode numbers repeat from one device to another, so the device is mixed in.
    stamp.identity = static_cast<std::uint64_t>(st.st_dev) * 0x9E3779B97F4A7C15ULL ^
                     static_cast<std::uint64_t>(st.st_ino);
    return stamp;
}

}  // namespace kobiran
