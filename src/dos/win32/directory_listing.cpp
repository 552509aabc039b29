// The looks at a name and the listings of a directory of the system's file
// environment. The program lists no directory on Windows, whose names know
// no case; the environment has them all the same.
#include <windows.h>

#include <cerrno>
#include <string>

#include "dos/system_file_parts.h"

namespace kobiran {

NameKind system_file_parts::look(const std::filesystem::path& native, bool follow_links) {
    std::error_code error;
    const std::filesystem::file_status status = follow_links
                                                    ? std::filesystem::status(native, error)
                                                    : std::filesystem::symlink_status(native, error);
    if (!std::filesystem::exists(status)) return NameKind::nothing;
    return std::filesystem::is_directory(status) ? NameKind::directory : NameKind::other;
}

std::optional<std::vector<std::filesystem::path>> system_file_parts::list_directory(
    const std::filesystem::path& directory) {
    WIN32_FIND_DATAW found{};
    const std::wstring pattern = (directory / L"*").wstring();
    const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        // Nothing matched: a directory without even "." (a drive's root).
        if (::GetLastError() == ERROR_FILE_NOT_FOUND) return std::vector<std::filesystem::path>{};
        errno = ENOENT;
        return std::nullopt;
    }
    std::vector<std::filesystem::path> names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.emplace_back(name);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

}  // namespace kobiran
