#include "dos/safe_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

namespace kobiran {
namespace {

/// Links followed before the chain is taken for a loop (as the kernel's
/// own limit).
constexpr int LINK_LIMIT = 40;

/// Permission bits alone (a file's own bits, not its type).
constexpr mode_t PERMISSION_BITS = 07777;

}  // namespace

ReplaceTarget find_replace_target(const std::filesystem::path& native_path) {
    ReplaceTarget target;
    target.path = native_path;
    struct stat st {};
    for (int hops = 0; hops < LINK_LIMIT; ++hops) {
        if (::lstat(target.path.c_str(), &st) != 0) return target;  // nothing there yet
        if (!S_ISLNK(st.st_mode)) break;
        std::error_code unreadable;
        const std::filesystem::path to = std::filesystem::read_symlink(target.path, unreadable);
        if (unreadable) break;
        target.path = to.is_absolute() ? to : target.path.parent_path() / to;
    }
    if (S_ISLNK(st.st_mode)) {
        // A loop or an unreadable link: the rename would replace the link,
        // which the user did not ask for, and there is no file to write to.
        target.exists = true;
        target.read_only = true;
        return target;
    }
    target.exists = true;
    target.mode = st.st_mode & PERMISSION_BITS;
    target.owner = st.st_uid;
    target.group = st.st_gid;
    // Read-only by the bits, so that it holds for root as well, or because
    // this user may not write the file.
    target.read_only = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
                       ::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0;
    return target;
}

namespace replace_detail {

std::FILE* create_temp_file(const std::filesystem::path& temp, const ReplaceTarget& target,
                            bool& name_taken, std::string& error) {
    name_taken = false;
    // Created for this user alone; the target's own bits are given once the
    // group is right, so the file is never more open than the one it replaces.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        name_taken = errno == EEXIST;
        error = std::strerror(errno);
        return nullptr;
    }
    mode_t mode = 0;
    if (target.exists) {
        // The owner can be given only by root, the group by its members;
        // where that is refused the file keeps this user's.
        if (::geteuid() == 0 && target.owner >= 0)
            (void)!::fchown(fd, static_cast<uid_t>(target.owner), static_cast<gid_t>(target.group));
        else if (target.group >= 0)
            (void)!::fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(target.group));
        mode = static_cast<mode_t>(target.mode);
    } else {
        // A new file gets what fopen would give it: 0666 less the umask.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) {
        error = std::strerror(errno);
        ::close(fd);
        ::unlink(temp.c_str());
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        error = std::strerror(errno);
        ::close(fd);
        ::unlink(temp.c_str());
    }
    return file;
}

// The directory is not synced after the rename. The temporary file's bytes
// are on the disk before the rename is asked for (DosTextWriter::commit), and
// the rename replaces the name in one step: whatever a crash keeps, the name
// holds the old file or the new one, whole. Syncing the directory would only
// make the new name itself survive a crash that comes after the rename, and a
// crash before that sync leaves the old file, which is just as whole.
bool rename_over(const std::filesystem::path& temp, const std::filesystem::path& target,
                 std::string& error) {
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

bool remove_file(const std::filesystem::path& path) { return ::unlink(path.c_str()) == 0; }

}  // namespace replace_detail

}  // namespace kobiran
