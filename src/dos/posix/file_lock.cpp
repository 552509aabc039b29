#include "dos/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "dos/safe_replace.h"
#include "dos/system_file_parts.h"

namespace kobiran {
namespace {

/// Files found replaced under the name between opening and locking before
/// the try counts as busy.
constexpr int SWAPPED_FILE_TRIES = 8;

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

/// The answer of a file system that keeps no locks (or of a system without
/// open-file locks).
bool no_locks_here(int error) {
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

/// The exclusive lock of the whole open file, without waiting: 0 or the
/// system's error. An open-file lock belongs to this descriptor alone, so
/// the run may open and close the file elsewhere meanwhile (a process-wide
/// fcntl lock would go with the first close of any descriptor of the file).
int lock_whole_file(int fd) {
#ifdef F_OFD_SETLK
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &whole) == 0) return 0;
        if (errno != EINTR) return errno == EACCES ? EAGAIN : errno;
    }
#else
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
        if (errno != EINTR) return errno == EWOULDBLOCK ? EAGAIN : errno;
    }
#endif
}

}  // namespace

std::filesystem::path lock_file_path(const std::filesystem::path& native_file) {
    std::filesystem::path lock = native_file;
    lock += ".lock";
    return lock;
}

FileLock::~FileLock() { unlock(); }

// The lock is the file's own, so nothing put beside the file can take it
// away. The holder replaces the file (a new file renamed over the name) and
// then lets go; a run that was waiting on the old file then holds the lock
// of a file that no longer has the name: it sees so (the name now leads to
// another file) and starts again with the file now under the name. Whoever
// holds the lock of the file under the name is the only holder.
FileLock::Result FileLock::try_lock(const std::filesystem::path& name) {
    unlock();
    error_.clear();
    without_locks_ = false;
    for (int n = 0; n < SWAPPED_FILE_TRIES; ++n) {
        const ReplaceTarget target = system_file_parts::find_replace_target(name);
        // A directory, a FIFO or a device is never opened to be locked.
        struct stat named {};
        if (::lstat(target.path.c_str(), &named) != 0 || !S_ISREG(named.st_mode))
            return Result::no_file;
        const int fd =
            ::open(target.path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            const int e = errno;
            if (e == EACCES || e == EPERM || e == EROFS || e == ETXTBSY) return Result::read_only;
            if (e == ELOOP || e == ENOENT || e == EISDIR) continue;  // replaced meanwhile
            error_ = std::strerror(e);
            return Result::failed;
        }
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            error_ = "not a file";
            ::close(fd);
            return Result::failed;
        }
        const int e = lock_whole_file(fd);
        if (e != 0) {
            ::close(fd);
            if (e == EAGAIN) return Result::busy;
            if (no_locks_here(e)) return lock_by_exclusive_file(target.path);
            error_ = std::strerror(e);
            return Result::failed;
        }
        const ReplaceTarget now = system_file_parts::find_replace_target(name);
        if (now.path == target.path && ::lstat(now.path.c_str(), &named) == 0 &&
            same_file(opened, named)) {
            locked_ = true;
            handle_ = fd;
            return Result::locked;
        }
        ::close(fd);  // the holder before has replaced it: lock the file now there
    }
    return Result::busy;
}

// Where the file system keeps no locks: a lock file created new, never
// through a link and never over anything already under its name, as git
// takes the lock of its index. Whatever stands under the name means busy;
// it is never opened, changed or deleted. Only the holder deletes the file
// it created.
FileLock::Result FileLock::lock_by_exclusive_file(const std::filesystem::path& file) {
    without_locks_ = true;
    const std::filesystem::path lock = lock_file_path(file);
    const int fd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST) return Result::busy;
        error_ = std::strerror(errno);
        return Result::failed;
    }
    // Who holds it, for whoever finds one left by a run that was killed.
    const std::string holder = "KOBIRAN " + std::to_string(::getpid()) + "\n";
    (void)!::write(fd, holder.data(), holder.size());
    locked_ = true;
    lock_file_ = lock;
    handle_ = fd;
    return Result::locked;
}

void FileLock::unlock() {
    if (!locked_) return;
    const int fd = static_cast<int>(handle_);
    if (!lock_file_.empty()) {
        struct stat mine {};
        struct stat named {};
        if (::fstat(fd, &mine) == 0 && ::lstat(lock_file_.c_str(), &named) == 0 &&
            same_file(mine, named))
            ::unlink(lock_file_.c_str());
    }
    ::close(fd);
    locked_ = false;
    handle_ = -1;
    lock_file_.clear();
}

}  // namespace kobiran
