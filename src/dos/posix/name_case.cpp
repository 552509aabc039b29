/*
 * Resolves a path from left to right, one name at a time, against the directories on disk. The
 * part already resolved is both the directory searched for the next name and the beginning of the
 * result, so an early choice decides where later names are looked for and is not revisited. A
 * directory is read only when the name as written does not serve.
 */
#include "dos/posix/name_case.h"

#include <dirent.h>
#include <sys/stat.h>

#include <optional>
#include <string_view>

namespace kobiran {
namespace {

// Independent of the locale; the bytes of multi-byte UTF-8 characters pass unchanged.
char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_but_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

// lstat, so a link that leads nowhere still counts as a name that is there.
bool exists(const std::string& path) {
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0;
}

// stat, unlike exists(), so a link to a directory can be walked through.
bool is_directory(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

/// The first name (in byte order) of the directory `dir` ("" for the
/// current one) that is `name` but for the case of its letters; a directory
/// when `directory` is set.
std::optional<std::string> name_in_other_case(const std::string& dir, std::string_view name,
                                              bool directory) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return std::nullopt;
    std::optional<std::string> best;
    while (const dirent* entry = ::readdir(d)) {
        const std::string_view candidate(entry->d_name);
        if (!same_but_case(candidate, name)) continue;
        // Keeps the smallest match whatever order readdir gives, and spares the directory check
        // for names that could not win.
        if (best && std::string_view(*best).compare(candidate) <= 0) continue;
        // `dir` must be empty or end in "/", since the name is joined directly to it.
        if (directory && !is_directory(dir + std::string(candidate))) continue;
        best = std::string(candidate);
    }
    ::closedir(d);
    return best;
}

}  // namespace

std::string match_name_case(std::string path, std::size_t fixed) {
    if (fixed >= path.size() || exists(path)) return path;
    // Any leading "/" belongs to the part taken as it stands.
    while (fixed < path.size() && path[fixed] == '/') ++fixed;
    std::string matched = path.substr(0, fixed);
    std::size_t at = fixed;
    while (at < path.size()) {
        const std::size_t slash = path.find('/', at);
        const bool last = slash == std::string::npos;
        const std::string_view name =
            std::string_view(path).substr(at, last ? std::string::npos : slash - at);
        const std::size_t next = last ? path.size() : slash + 1;
        const std::string as_written = matched + std::string(name);
        // An empty name comes from a doubled "/" and is copied with its slash.
        if (name.empty() || name == "." || name == ".." ||
            (last ? exists(as_written) : is_directory(as_written))) {
            matched += path.substr(at, next - at);
            at = next;
            continue;
        }
        const std::optional<std::string> found = name_in_other_case(matched, name, !last);
        // With only Kbrdat there, "kbrdat/none/a.TWD" gives "Kbrdat/" plus the untouched
        // "none/a.TWD".
        if (!found) return matched + path.substr(at);  // nothing there: as written
        matched += *found;
        if (!last) matched += '/';
        at = next;
    }
    return matched;
}

}  // namespace kobiran
