#include "dos/system_file_parts.h"

#include <windows.h>


namespace kobiran {

FileStamp system_file_parts::file_stamp(const std::filesystem::path& native) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    FileStamp stamp;
    if (GetFileAttributesExW(native.c_str(), GetFileExInfoStandard, &data) == 0)
        return stamp;
    stamp.exists = true;
    stamp.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                                           data.nFileSizeLow);
    // 100-nanosecond intervals since 1601.
    const std::uint64_t ticks =
        (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
        data.ftLastWriteTime.dwLowDateTime;
    stamp.modified = static_cast<std::int64_t>(ticks);
    return stamp;
}

}  // namespace kobiran
