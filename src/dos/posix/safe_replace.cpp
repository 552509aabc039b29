#include "dos/safe_replace.h"
#include "dos/system_file_parts.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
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

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

/// True when `name` is (still) the file open as `fd`.
bool name_is(int fd, const std::filesystem::path& name) {
    struct stat open_file {};
    struct stat named {};
    return ::fstat(fd, &open_file) == 0 && ::lstat(name.c_str(), &named) == 0 &&
           same_file(open_file, named);
}

/// A file open for writing on its descriptor.
class PosixWritableFile final : public WritableFile {
  public:
    explicit PosixWritableFile(int fd) : fd_(fd) {}
    ~PosixWritableFile() override { close(); }
    PosixWritableFile(const PosixWritableFile&) = delete;
    PosixWritableFile& operator=(const PosixWritableFile&) = delete;

    bool write(const char* bytes, std::size_t size) override {
        if (fd_ < 0) {
            errno = EBADF;
            return false;
        }
        while (size > 0) {
            const ssize_t n = ::write(fd_, bytes, size);
            if (n < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            if (n == 0) {
                errno = ENOSPC;
                return false;
            }
            bytes += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }
    bool sync() override { return fd_ >= 0 && ::fsync(fd_) == 0; }
    bool truncate(std::int64_t length) override {
        return fd_ >= 0 && ::ftruncate(fd_, static_cast<off_t>(length)) == 0;
    }
    bool close() override {
        if (fd_ < 0) return false;
        const int closed = ::close(fd_);
        fd_ = -1;
        return closed == 0;
    }
    std::intptr_t handle() const override { return fd_; }

  private:
    int fd_;
};

}  // namespace

void FileHold::release() {
    if (handle_ != -1) ::close(static_cast<int>(handle_));
    handle_ = -1;
}

ReplaceTarget system_file_parts::find_replace_target(const std::filesystem::path& native_path) {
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
    target.links = static_cast<long long>(st.st_nlink);
    target.regular = S_ISREG(st.st_mode);
    char id[64];
    std::snprintf(id, sizeof id, "%llx-%llx", static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    target.id = id;
    // Read-only by the bits, so that it holds for root as well, or because
    // this user may not write the file.
    target.read_only = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
                       ::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0;
    return target;
}

namespace system_file_parts {

WritableOpen create_file(const std::filesystem::path& native, WriteMode mode,
                         const ReplaceTarget* like) {
    WritableOpen result;
    auto failed = [&](int error) {
        result.error = error;
        result.error_text = std::strerror(error);
        return std::move(result);
    };
    if (mode == WriteMode::create_or_empty) {
        const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) return failed(errno);
        result.file = std::make_unique<PosixWritableFile>(fd);
        return result;
    }
    if (mode == WriteMode::write_over) {
        const int fd = ::open(native.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return failed(errno);
        result.file = std::make_unique<PosixWritableFile>(fd);
        return result;
    }
    // Created for this user alone; the target's own bits are given once the
    // group is right, so the file is never more open than the one it replaces.
    const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return failed(errno);
    mode_t bits = 0;
    if (like != nullptr && like->exists) {
        // The owner can be given only by root, the group by its members;
        // where that is refused the file keeps this user's.
        if (::geteuid() == 0 && like->owner >= 0)
            (void)!::fchown(fd, static_cast<uid_t>(like->owner), static_cast<gid_t>(like->group));
        else if (like->group >= 0)
            (void)!::fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(like->group));
        bits = static_cast<mode_t>(like->mode);
    } else {
        // A new file gets what fopen would give it: 0666 less the umask.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        bits = 0666 & ~mask;
    }
    if (::fchmod(fd, bits) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(native.c_str());
        return failed(error);
    }
    result.file = std::make_unique<PosixWritableFile>(fd);
    return result;
}

TemporaryFile create_temporary_file(std::string_view prefix) {
    std::error_code unknown;
    std::filesystem::path directory = std::filesystem::temp_directory_path(unknown);
    if (unknown) directory = "/tmp";
    std::string name = (directory / (std::string(prefix) + "-XXXXXX")).string();
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return {};
    return {name, std::make_unique<PosixWritableFile>(fd)};
}

bool rename_over(const std::filesystem::path& temp, const std::filesystem::path& target,
                 std::string& error) {
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

bool rename_to_new(const std::filesystem::path& from, const std::filesystem::path& to,
                   std::string& error) {
    // In one step and never over a file that is there (no second name in
    // between, which would keep a leftover from counting as one). A system
    // without that rename gets a look first, then the plain rename.
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) {
        error = std::strerror(errno);
        return false;
    }
#endif
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) {
        error = std::strerror(EEXIST);
        return false;
    }
    return rename_over(from, to, error);
}

bool remove_file(const std::filesystem::path& path) { return ::unlink(path.c_str()) == 0; }

std::filesystem::path own_directory(bool make) {
    std::filesystem::path base;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && *state == '/')
        base = state;
    else if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/')
        base = std::filesystem::path(home) / ".local" / "state";
    else
        return {};
    const std::filesystem::path dir = base / "kobiran";
    struct stat st {};
    if (::lstat(dir.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() ? dir : std::filesystem::path();
    if (!make) return {};
    std::error_code failed;
    std::filesystem::create_directories(base, failed);
    if (::mkdir(dir.c_str(), 0700) != 0) return {};
    return dir;
}

bool sync_directory(const std::filesystem::path& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // Some file systems cannot sync a directory (EINVAL): their renames are
    // as durable as they make them.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return synced;
}

bool hold_created_file(WritableFile& file, const std::filesystem::path& name, FileHold& hold) {
    // A descriptor of its own, so the hold outlives the file's (closed when
    // its bytes are on the disk) until the rename.
    const int open_fd = static_cast<int>(file.handle());
    const int fd = open_fd < 0 ? -1 : ::fcntl(open_fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return true;  // not held: at worst not taken for a leftover either
    // Waits while another run looks at the name (a moment); a file system
    // without these locks holds nothing, and then nothing is taken for a
    // leftover either.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    if (!name_is(fd, name)) {
        ::close(fd);
        return false;
    }
    hold.set(fd);
    return true;
}

bool rename_keeps_file(WritableFile& file, const ReplaceTarget& target) {
    struct stat st {};
    if (::fstat(static_cast<int>(file.handle()), &st) != 0) return false;
    return target.links <= 1 && st.st_uid == static_cast<uid_t>(target.owner) &&
           st.st_gid == static_cast<gid_t>(target.group);
}

bool hold_unheld_file(const std::filesystem::path& name, FileHold& hold) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // Only a lock that is had proves that no run holds the file; a file
    // system without locks keeps every such file.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
        ::flock(fd, LOCK_EX | LOCK_NB) != 0 || !name_is(fd, name)) {
        ::close(fd);
        return false;
    }
    hold.set(fd);
    return true;
}

}  // namespace system_file_parts

}  // namespace kobiran
