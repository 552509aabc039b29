#include "dos/safe_replace.h"
#include "dos/system_file_parts.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace kobiran {
namespace {

// The system's own text for an error code, without its line end.
std::string error_text(DWORD code) {
    char* text = nullptr;
    const DWORD n = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = n > 0 && text != nullptr ? std::string(text, n) : "";
    if (text != nullptr) ::LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    if (message.empty()) message = "error " + std::to_string(code);
    return message;
}

/// Attributes a new file takes over from the one it replaces; read-only is
/// never among them (such a file is not replaced).
constexpr DWORD KEPT_ATTRIBUTES =
    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
    FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

/// The file a symbolic link (a reparse point) leads to, as the system
/// resolves it; false when it cannot be opened.
bool final_path(const std::filesystem::path& link, std::filesystem::path& to) {
    const HANDLE handle = ::CreateFileW(link.c_str(), 0,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    std::wstring text(MAX_PATH, L'\0');
    DWORD n = ::GetFinalPathNameByHandleW(handle, text.data(), static_cast<DWORD>(text.size()),
                                          FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n >= text.size()) {
        text.resize(n + 1);
        n = ::GetFinalPathNameByHandleW(handle, text.data(), static_cast<DWORD>(text.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    }
    ::CloseHandle(handle);
    if (n == 0 || n >= text.size()) return false;
    text.resize(n);
    to = text;
    return true;
}

/// The number of names of the file (hard links; 1 when it cannot be told)
/// and what tells it from every other file (its volume and file index).
long long link_count(const std::filesystem::path& path, std::string& id) {
    const HANDLE handle = ::CreateFileW(path.c_str(), 0,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return 1;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(handle, &info) != 0;
    ::CloseHandle(handle);
    if (!known) return 1;
    char text[64];
    std::snprintf(text, sizeof text, "%lx-%lx%08lx", static_cast<unsigned long>(info.dwVolumeSerialNumber),
                  static_cast<unsigned long>(info.nFileIndexHigh),
                  static_cast<unsigned long>(info.nFileIndexLow));
    id = text;
    return static_cast<long long>(info.nNumberOfLinks);
}

/// The errno of a system error, as the C library would set it.
int errno_of(DWORD code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
            return ENOENT;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            return EACCES;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        default:
            return EIO;
    }
}

/// A file open for writing on its handle.
class Win32WritableFile final : public WritableFile {
  public:
    explicit Win32WritableFile(HANDLE handle) : handle_(handle) {}
    ~Win32WritableFile() override { close(); }
    Win32WritableFile(const Win32WritableFile&) = delete;
    Win32WritableFile& operator=(const Win32WritableFile&) = delete;

    bool write(const char* bytes, std::size_t size) override {
        if (handle_ == INVALID_HANDLE_VALUE) {
            errno = EBADF;
            return false;
        }
        while (size > 0) {
            const DWORD wanted = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
            DWORD written = 0;
            if (::WriteFile(handle_, bytes, wanted, &written, nullptr) == 0) {
                errno = errno_of(::GetLastError());
                return false;
            }
            if (written == 0) {
                errno = ENOSPC;
                return false;
            }
            bytes += written;
            size -= written;
        }
        return true;
    }
    bool sync() override {
        return handle_ != INVALID_HANDLE_VALUE && ::FlushFileBuffers(handle_) != 0;
    }
    bool truncate(std::int64_t length) override {
        LARGE_INTEGER at;
        at.QuadPart = length;
        return handle_ != INVALID_HANDLE_VALUE &&
               ::SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN) != 0 &&
               ::SetEndOfFile(handle_) != 0;
    }
    bool close() override {
        if (handle_ == INVALID_HANDLE_VALUE) return false;
        const bool closed = ::CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }
    std::intptr_t handle() const override {
        return handle_ == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<std::intptr_t>(handle_);
    }

  private:
    HANDLE handle_;
};

}  // namespace

void FileHold::release() {
    if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle_)));
    handle_ = -1;
}

ReplaceTarget system_file_parts::find_replace_target(const std::filesystem::path& native_path) {
    ReplaceTarget target;
    target.path = native_path;
    DWORD attributes = ::GetFileAttributesW(target.path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Nothing there yet (a link whose file is gone is still replaced
        // as a name: Windows does not tell it from a missing file here).
        return target;
    }
    // The file itself, whatever links lead to it: a symbolic link (a reparse
    // point, or a link of the file system beneath, which Wine does not show
    // as one) is resolved by the system, so that the file it leads to is
    // replaced and the link stays.
    std::filesystem::path to;
    if (final_path(target.path, to)) {
        target.path = to;
        attributes = ::GetFileAttributesW(target.path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return target;
    } else if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        target.exists = true;
        target.read_only = true;  // a link that leads nowhere readable is not replaced
        return target;
    }
    target.exists = true;
    target.mode = attributes;
    target.read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    target.regular = (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    target.links = target.regular ? link_count(target.path, target.id) : 1;
    return target;
}

namespace system_file_parts {

// Opened as POSIX opens files: others may still read, write, delete or
// rename over the file (an editor saving a dictionary).
WritableOpen create_file(const std::filesystem::path& native, WriteMode mode,
                         const ReplaceTarget* like) {
    DWORD disposition = OPEN_EXISTING;
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    if (mode == WriteMode::create_or_empty) {
        disposition = CREATE_ALWAYS;
    } else if (mode == WriteMode::create_new) {
        // CREATE_NEW: a new file or nothing; a link of that name is an
        // existing name too, and is never opened through. Shared for this
        // run's own hold of it (hold_created_file); its write access keeps
        // any other run from opening it as a leftover.
        disposition = CREATE_NEW;
        if (like != nullptr && like->exists && (like->mode & KEPT_ATTRIBUTES) != 0)
            attributes = like->mode & KEPT_ATTRIBUTES;
        attributes |= FILE_FLAG_OPEN_REPARSE_POINT;
    }
    const HANDLE handle = ::CreateFileW(native.c_str(), GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, disposition, attributes, nullptr);
    WritableOpen result;
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        result.error = errno_of(code);
        result.error_text = error_text(code);
        return result;
    }
    result.file = std::make_unique<Win32WritableFile>(handle);
    return result;
}

TemporaryFile create_temporary_file(std::string_view prefix) {
    wchar_t directory[MAX_PATH + 1];
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, directory);
    if (n == 0 || n > MAX_PATH) return {};
    std::wstring letters;
    for (const char c : prefix.substr(0, 3)) letters.push_back(static_cast<wchar_t>(c));
    wchar_t name[MAX_PATH + 1];
    // Made here, empty, under a name no other file has.
    if (::GetTempFileNameW(directory, letters.c_str(), 0, name) == 0) return {};
    const HANDLE file = ::CreateFileW(name, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                      FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ::DeleteFileW(name);
        return {};
    }
    return {std::filesystem::path(name), std::make_unique<Win32WritableFile>(file)};
}

// MoveFileEx with MOVEFILE_REPLACE_EXISTING puts the new file under the old
// name in one step, so the name never goes missing; MOVEFILE_WRITE_THROUGH
// returns only once the move is on the disk. The temporary file's bytes are
// already there (DosTextWriter::commit flushes them with FlushFileBuffers).
// Windows refuses to rename over a file that is open: another run that is
// reading the file at start-up holds it for a moment, so a refusal is tried
// again a few times before it counts.
bool rename_over(const std::filesystem::path& temp, const std::filesystem::path& target,
                 std::string& error) {
    constexpr int TRIES = 40;
    constexpr DWORD PAUSE_MS = 25;
    for (int n = 1;; ++n) {
        if (::MoveFileExW(temp.c_str(), target.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0)
            return true;
        const DWORD code = ::GetLastError();
        if (n == TRIES || (code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION)) {
            error = error_text(code);
            return false;
        }
        ::Sleep(PAUSE_MS);
    }
}

bool rename_to_new(const std::filesystem::path& from, const std::filesystem::path& to,
                   std::string& error) {
    if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0) return true;
    error = error_text(::GetLastError());
    return false;
}

bool remove_file(const std::filesystem::path& path) { return ::DeleteFileW(path.c_str()) != 0; }

std::filesystem::path own_directory(bool make) {
    const wchar_t* local = ::_wgetenv(L"LOCALAPPDATA");
    if (local == nullptr || *local == L'\0') return {};
    const std::filesystem::path dir = std::filesystem::path(local) / L"KOBIRAN";
    const DWORD attributes = ::GetFileAttributesW(dir.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? dir : std::filesystem::path();
    if (!make || ::CreateDirectoryW(dir.c_str(), nullptr) == 0) return {};
    return dir;
}

// MOVEFILE_WRITE_THROUGH has already put the rename on the disk.
bool sync_directory(const std::filesystem::path&) { return true; }

bool hold_created_file(WritableFile&, const std::filesystem::path& name, FileHold& hold) {
    // A handle of its own, with write access, so that the file stays held
    // after the stream is closed and until the rename; renames and deletes
    // of this run are shared with it.
    const HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle != INVALID_HANDLE_VALUE) hold.set(reinterpret_cast<intptr_t>(handle));
    return true;  // the file's own handle holds it meanwhile in any case
}

bool rename_keeps_file(WritableFile&, const ReplaceTarget& target) { return target.links <= 1; }

bool hold_unheld_file(const std::filesystem::path& name, FileHold& hold) {
    // Sharing no writing: refused while any other handle with write access is
    // open, as each run's own hold of its files is.
    const HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_READ | DELETE,
                                        FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(handle, &info) == 0 ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
        info.nNumberOfLinks != 1) {
        ::CloseHandle(handle);
        return false;
    }
    hold.set(reinterpret_cast<intptr_t>(handle));
    return true;
}

}  // namespace system_file_parts

}  // namespace kobiran
