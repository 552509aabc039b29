// Files opened for reading on POSIX: the name looked at first (a FIFO, a
// device or a directory is never opened), then opened with O_NONBLOCK, so
// that whatever may have taken its place meanwhile cannot make the open
// wait, and looked at again on the open descriptor; O_NONBLOCK is then
// cleared for the reads of the regular file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "dos/cp932.h"
#include "dos/native_path.h"
#include "dos/readable_file.h"
#include "dos/system_file_parts.h"

namespace kobiran {
namespace {

FileKind kind_of(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::regular;
    if (S_ISDIR(mode)) return FileKind::directory;
    if (S_ISFIFO(mode)) return FileKind::fifo;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return FileKind::device;
    if (S_ISSOCK(mode)) return FileKind::socket;
    return FileKind::other;
}

OpenedFile failed_open(int error) {
    OpenedFile result;
    const bool missing = error == ENOENT || error == ENOTDIR;
    result.status = missing ? OpenStatus::missing : OpenStatus::refused;
    result.kind = missing ? FileKind::missing : FileKind::regular;
    return result;
}

OpenedFile not_a_file(mode_t mode) {
    OpenedFile result;
    result.status = OpenStatus::not_a_file;
    result.kind = kind_of(mode);
    return result;
}

class PosixReadableFile final : public ReadableFile {
  public:
    explicit PosixReadableFile(int fd) : fd_(fd) {}
    ~PosixReadableFile() override { ::close(fd_); }
    PosixReadableFile(const PosixReadableFile&) = delete;
    PosixReadableFile& operator=(const PosixReadableFile&) = delete;

    std::ptrdiff_t read(char* buffer, std::size_t size) override {
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, size);
            if (n >= 0) return n;
            if (errno != EINTR) return -1;
        }
    }

    bool seek(std::int64_t offset) override {
        return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
    }

  private:
    int fd_;
};

}  // namespace

namespace {

OpenedFile not_a_file(FileKind kind) {
    OpenedFile result;
    result.status = OpenStatus::not_a_file;
    result.kind = kind;
    return result;
}

/// The regular file open on `fd` (O_NONBLOCK cleared for its reads).
OpenedFile opened_file(int fd, const struct stat& info) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    OpenedFile result;
    result.file = std::make_unique<PosixReadableFile>(fd);
    result.status = OpenStatus::opened;
    result.kind = FileKind::regular;
    result.permission_bits = static_cast<unsigned>(info.st_mode & 0777);
    return result;
}

}  // namespace

OpenedFile system_file_parts::open_any_name(const std::filesystem::path& native_name) {
    const std::string native = native_name.string();
    struct stat info {};
    if (::stat(native.c_str(), &info) != 0) return failed_open(errno);
    if (!S_ISREG(info.st_mode)) return not_a_file(info.st_mode);
    const int fd = ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return failed_open(errno);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const mode_t mode = info.st_mode;
        ::close(fd);
        return not_a_file(mode);
    }
    return opened_file(fd, info);
}

// Looked at without following a link, opened with O_NOFOLLOW, and looked at
// again on the open descriptor: the file read is the one looked at, under
// this name alone.
OpenedFile system_file_parts::open_single_name(const std::filesystem::path& native_name) {
    const std::string native = native_name.string();
    struct stat named {};
    if (::lstat(native.c_str(), &named) != 0) return failed_open(errno);
    if (S_ISLNK(named.st_mode)) return not_a_file(FileKind::link);
    if (!S_ISREG(named.st_mode)) return not_a_file(named.st_mode);
    if (named.st_nlink > 1) return not_a_file(FileKind::linked_file);
    const int fd = ::open(native.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno == ELOOP ? not_a_file(FileKind::link) : failed_open(errno);
    struct stat info {};
    const bool same = ::fstat(fd, &info) == 0 && info.st_dev == named.st_dev &&
                      info.st_ino == named.st_ino && S_ISREG(info.st_mode);
    if (!same || info.st_nlink > 1) {
        ::close(fd);
        return not_a_file(same ? FileKind::linked_file : FileKind::other);
    }
    return opened_file(fd, info);
}

// A file this run made, or found at the end of its links: opened as it is,
// never through a link.
OpenedFile system_file_parts::open_own_file(const std::filesystem::path& native_name) {
    const int fd = ::open(native_name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return failed_open(errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return failed_open(error);
    }
    return opened_file(fd, info);
}


BrokenLink system_file_parts::broken_link(const std::filesystem::path& native) {
    struct stat info {};
    if (::lstat(native.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return {};
    if (::stat(native.c_str(), &info) == 0) return {};
    if (errno == ELOOP) return {BrokenLink::Kind::loop, ""};
    if (errno != ENOENT && errno != ENOTDIR) return {};
    std::error_code unreadable;
    const std::filesystem::path to = std::filesystem::read_symlink(native, unreadable);
    return {BrokenLink::Kind::dangling,
            unreadable ? std::string("a name") : utf8_to_cp932(to.string())};
}

}  // namespace kobiran
