// Files opened for reading on Windows, through the wide-character API: a
// directory is refused by its attributes before anything is opened, and an
// open handle that is no disk file (a pipe, a console or another device) is
// closed again at once. Opened as POSIX opens files: others may still read,
// write, delete or rename over the file (an editor saving a dictionary).
#include <windows.h>

#include "dos/native_path.h"
#include "dos/readable_file.h"
#include "dos/system_file_parts.h"

#include <cerrno>

namespace kobiran {
namespace {

// Only errors that say the name leads nowhere count as missing. Others, such as a denied access or
// a sharing violation, are a refusal, and the kind is then given as regular although nothing was
// opened to check it.
OpenedFile failed_open(DWORD error) {
    OpenedFile result;
    const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                         error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH;
    result.status = missing ? OpenStatus::missing : OpenStatus::refused;
    result.kind = missing ? FileKind::missing : FileKind::regular;
    return result;
}

OpenedFile not_a_file(FileKind kind) {
    OpenedFile result;
    result.status = OpenStatus::not_a_file;
    result.kind = kind;
    return result;
}

// Owns the handle from construction on and closes it exactly once; a copy would close it a second
// time, so copying is deleted.
class Win32ReadableFile final : public ReadableFile {
  public:
    explicit Win32ReadableFile(HANDLE handle) : handle_(handle) {}
    ~Win32ReadableFile() override { ::CloseHandle(handle_); }
    Win32ReadableFile(const Win32ReadableFile&) = delete;
    Win32ReadableFile& operator=(const Win32ReadableFile&) = delete;

    std::ptrdiff_t read(char* buffer, std::size_t size) override {
        // ReadFile takes a 32-bit count: a size of 4 GiB would be cut to 0 and the result would
        // look like the end of the file. A request is therefore capped at 1 GiB, and a caller must
        // expect fewer bytes than it asked for.
        const DWORD wanted = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD got = 0;
        if (::ReadFile(handle_, buffer, wanted, &got, nullptr) == 0) return -1;
        // 0 is the end of the file; -1 above is a failed read.
        return static_cast<std::ptrdiff_t>(got);
    }

    // The offset counts from the start of the file and moves the position the next read()
    // continues from. A place past the end is accepted, and reading there gives 0 bytes.
    bool seek(std::int64_t offset) override {
        LARGE_INTEGER distance;
        distance.QuadPart = offset;
        return ::SetFilePointerEx(handle_, distance, nullptr, FILE_BEGIN) != 0;
    }

  private:
    HANDLE handle_;
};

// The regular file open on `handle`, which it then owns.
OpenedFile opened_file(HANDLE handle, unsigned permission_bits) {
    OpenedFile result;
    result.file = std::make_unique<Win32ReadableFile>(handle);
    result.status = OpenStatus::opened;
    result.kind = FileKind::regular;
    result.permission_bits = permission_bits;
    return result;
}

// The permission bits a file's attributes stand for: 0444 when it is
// read-only, else 0666.
unsigned permission_bits_of(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
}

}  // namespace

OpenedFile system_file_parts::open_any_name(const std::filesystem::path& native_name) {
    const std::wstring native = native_name.wstring();
    const DWORD attributes = ::GetFileAttributesW(native.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return failed_open(::GetLastError());
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return not_a_file(FileKind::directory);
    const HANDLE handle =
        ::CreateFileW(native.c_str(), GENERIC_READ,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return failed_open(::GetLastError());
    const DWORD type = ::GetFileType(handle);
    BY_HANDLE_FILE_INFORMATION info{};
    const bool disk_file = type == FILE_TYPE_DISK &&
                           ::GetFileInformationByHandle(handle, &info) != 0 &&
                           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    if (!disk_file) {
        ::CloseHandle(handle);
        return not_a_file(type == FILE_TYPE_PIPE   ? FileKind::fifo
                          : type == FILE_TYPE_CHAR ? FileKind::device
                          : type == FILE_TYPE_DISK ? FileKind::directory
                                                   : FileKind::other);
    }
    return opened_file(handle, permission_bits_of(info.dwFileAttributes));
}

// The name itself is opened (FILE_FLAG_OPEN_REPARSE_POINT: a link is not
// followed) and looked at on the handle: a link, a directory or a file with
// another name too is refused.
OpenedFile system_file_parts::open_single_name(const std::filesystem::path& native_name) {
    const std::wstring native = native_name.wstring();
    const DWORD attributes = ::GetFileAttributesW(native.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return failed_open(::GetLastError());
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return not_a_file(FileKind::link);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return not_a_file(FileKind::directory);
    const HANDLE handle =
        ::CreateFileW(native.c_str(), GENERIC_READ,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return failed_open(::GetLastError());
    BY_HANDLE_FILE_INFORMATION info{};
    FileKind refused = FileKind::regular;
    if (::GetFileType(handle) != FILE_TYPE_DISK || ::GetFileInformationByHandle(handle, &info) == 0)
        refused = FileKind::other;
    else if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        refused = FileKind::link;
    else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        refused = FileKind::directory;
    else if (info.nNumberOfLinks > 1)
        refused = FileKind::linked_file;
    if (refused != FileKind::regular) {
        ::CloseHandle(handle);
        return not_a_file(refused);
    }
    return opened_file(handle, permission_bits_of(info.dwFileAttributes));
}

// A file this run made, or found at the end of its links: opened as it is.
OpenedFile system_file_parts::open_own_file(const std::filesystem::path& native_name) {
    const HANDLE handle = ::CreateFileW(native_name.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        errno = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? ENOENT : EACCES;
        return failed_open(code);
    }
    return opened_file(handle, 0);
}


// A symbolic link (a reparse point) is seen by its own attributes; the
// system then cannot open what it leads to. Where it leads is not told: the
// reparse data has no plain form here.
BrokenLink system_file_parts::broken_link(const std::filesystem::path& native_name) {
    const std::wstring native = native_name.wstring();
    const DWORD attributes = ::GetFileAttributesW(native.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return {};
    const HANDLE handle = ::CreateFileW(native.c_str(), 0,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        ::CloseHandle(handle);
        return {};
    }
    const DWORD code = ::GetLastError();
    if (code == ERROR_CANT_RESOLVE_FILENAME) return {BrokenLink::Kind::loop, ""};
    if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) return {};
    return {BrokenLink::Kind::dangling, "a file"};
}

}  // namespace kobiran
