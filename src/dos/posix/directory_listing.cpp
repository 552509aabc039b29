// The looks at a name and the listings of a directory of the system's file
// environment.
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <string_view>

#include "dos/system_file_parts.h"

namespace kobiran {

// Without follow_links a link is itself looked at and is other, even when it leads to a directory;
// with it, a dangling link is nothing.
NameKind system_file_parts::look(const std::filesystem::path& native, bool follow_links) {
    struct stat st {};
    const int looked = follow_links ? ::stat(native.c_str(), &st) : ::lstat(native.c_str(), &st);
    if (looked != 0) return NameKind::nothing;
    return S_ISDIR(st.st_mode) ? NameKind::directory : NameKind::other;
}

// A directory that cannot be opened gives nullopt, not an empty vector; the names come without the
// directory and in readdir's order, which is not sorted.
std::optional<std::vector<std::filesystem::path>> system_file_parts::list_directory(
    const std::filesystem::path& directory) {
    DIR* d = ::opendir(directory.c_str());
    if (d == nullptr) return std::nullopt;
    std::vector<std::filesystem::path> names;
    while (const dirent* entry = ::readdir(d)) {
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(d);
    return names;
}

}  // namespace kobiran
