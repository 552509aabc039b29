#include "dos/posix/name_case.h"

#include <optional>
#include <string_view>
#include <vector>

#include "dos/file_environment.h"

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

bool exists(FileEnvironment& files, const std::string& path) {
    return files.look(path, false) != NameKind::nothing;
}

bool is_directory(FileEnvironment& files, const std::string& path) {
    return files.look(path, true) == NameKind::directory;
}

/// The first name (in byte order) of the directory `dir` ("" for the
/// current one) that is `name` but for the case of its letters; a directory
/// when `directory` is set.
std::optional<std::string> name_in_other_case(FileEnvironment& files, const std::string& dir,
                                              std::string_view name, bool directory) {
    // The directory is listed by its own name ("a/b", not "a/b/").
    std::string listed = dir.empty() ? "." : dir;
    while (listed.size() > 1 && listed.back() == '/') listed.pop_back();
    const std::optional<std::vector<std::filesystem::path>> names = files.list_directory(listed);
    if (!names) return std::nullopt;
    std::optional<std::string> best;
    for (const std::filesystem::path& entry : *names) {
        const std::string_view candidate(entry.native());
        if (!same_but_case(candidate, name)) continue;
        if (best && std::string_view(*best).compare(candidate) <= 0) continue;
        if (directory && !is_directory(files, dir + std::string(candidate))) continue;
        best = std::string(candidate);
    }
    return best;
}

}  // namespace

std::string match_name_case(FileEnvironment& files, std::string path, std::size_t fixed) {
    if (fixed >= path.size() || exists(files, path)) return path;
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
        if (name.empty() || name == "." || name == ".." ||
            (last ? exists(files, as_written) : is_directory(files, as_written))) {
            matched += path.substr(at, next - at);
            at = next;
            continue;
        }
        const std::optional<std::string> found = name_in_other_case(files, matched, name, !last);
        if (!found) return matched + path.substr(at);  // nothing there: as written
        matched += *found;
        if (!last) matched += '/';
        at = next;
    }
    return matched;
}

}  // namespace kobiran
