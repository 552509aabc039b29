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

OpenedFile open_native_for_reading(const std::filesystem::path& native_name) {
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
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    OpenedFile result;
    result.file = std::make_unique<PosixReadableFile>(fd);
    result.status = OpenStatus::opened;
    result.kind = FileKind::regular;
    result.permission_bits = static_cast<unsigned>(info.st_mode & 0777);
    return result;
}

std::string broken_link_message(std::string_view sjis_name) {
    const std::filesystem::path native = native_path(sjis_name);
    struct stat info {};
    if (::lstat(native.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return "";
    if (::stat(native.c_str(), &info) == 0) return "";
    if (errno == ELOOP) return std::string(sjis_name) + " is a link that leads round in a loop";
    if (errno != ENOENT && errno != ENOTDIR) return "";
    std::error_code unreadable;
    const std::filesystem::path to = std::filesystem::read_symlink(native, unreadable);
    const std::string where = unreadable ? std::string("a name") : utf8_to_cp932(to.string());
    return std::string(sjis_name) + " is a link to " + where + " which does not exist";
}

namespace {

class PosixFiles final : public FileLayer {
  public:
    OpenedFile open_for_reading(std::string_view sjis_path) override {
        return open_native_for_reading(native_path(sjis_path));
    }
};

}  // namespace

FileLayer& system_files() {
    static PosixFiles files;
    return files;
}

}  // namespace kobiran
