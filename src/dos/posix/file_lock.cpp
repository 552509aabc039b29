#include "dos/file_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dos/native_path.h"
#include "dos/safe_replace.h"

namespace kobiran {
namespace {

/// Lock files found replaced under the name between opening and locking
/// before the try counts as busy.
constexpr int SWAPPED_FILE_TRIES = 8;

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::filesystem::path lock_file_path(const std::filesystem::path& native_file) {
    std::filesystem::path lock = native_file;
    lock += ".lock";
    return lock;
}

FileLock::~FileLock() { unlock(); }

// The lock file is deleted by the holder when it lets go, so that none is
// left in the directory. A run that opened it meanwhile and then gets the
// lock holds it on a file that no longer has the name: it sees so (the name
// now leads to another file, or to none) and starts again with the file now
// under the name. Whoever holds the lock on the file under the name is the
// only holder.
FileLock::Result FileLock::try_lock(std::string_view sjis_path) {
    unlock();
    error_.clear();
    const ReplaceTarget target = find_replace_target(native_path(sjis_path));
    const std::filesystem::path path = lock_file_path(target.path);
    for (int n = 0; n < SWAPPED_FILE_TRIES; ++n) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd < 0) {
            error_ = std::strerror(errno);
            return Result::failed;
        }
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            error_ = "not a file";
            ::close(fd);
            return Result::failed;
        }
        // Whoever may write the file may take its lock.
        if (target.exists && opened.st_uid == ::geteuid())
            (void)::fchmod(fd, static_cast<mode_t>(target.mode) & 0666);
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (::fcntl(fd, F_SETLK, &whole) != 0) {
            const int e = errno;
            ::close(fd);
            if (e == EACCES || e == EAGAIN) return Result::busy;
            error_ = std::strerror(e);
            return Result::failed;
        }
        struct stat named {};
        if (::lstat(path.c_str(), &named) == 0 && same_file(opened, named)) {
            locked_ = true;
            path_ = path;
            handle_ = fd;
            return Result::locked;
        }
        ::close(fd);  // the holder before has deleted it: try the name again
    }
    return Result::busy;
}

void FileLock::unlock() {
    if (!locked_) return;
    // Deleted while still held, so nobody takes the lock on it unseen.
    ::unlink(path_.c_str());
    ::close(static_cast<int>(handle_));
    locked_ = false;
    handle_ = -1;
    path_.clear();
}

}  // namespace kobiran
