#include "dos/file_lock.h"

#include <windows.h>

#include "dos/safe_replace.h"
#include "dos/system_file_parts.h"

namespace kobiran {
namespace {

/// What stands under the lock file's name when it is no plain file of one
/// name; nullptr when it is one (or nothing is there).
const char* not_a_lock_file(const std::filesystem::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return nullptr;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return "a link";
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "a directory";
    return nullptr;
}

}  // namespace

std::filesystem::path lock_file_path(const std::filesystem::path& native_file) {
    std::filesystem::path lock = native_file;
    lock += L".lock";
    return lock;
}

FileLock::~FileLock() { unlock(); }

// The holder marks the lock file for deletion before it lets go, so that
// none is left in the directory. Windows keeps the name of such a file while
// another run still has it open and refuses to open it again meanwhile: that
// refusal is a lock in use, and whoever has the file open then holds the
// only lock there is until it closes it. The file is opened for reading
// only (LockFileEx needs no more), so a lock file made read-only still
// serves; one that is a link, a directory or a file with a second name is
// never used, and the lock then cannot be had: nothing is written without it.
FileLock::Result FileLock::try_lock(const std::filesystem::path& native) {
    unlock();
    error_.clear();
    without_locks_ = false;
    const ReplaceTarget target = system_file_parts::find_replace_target(native);
    const std::filesystem::path path = lock_file_path(target.path);
    if (const char* what = not_a_lock_file(path)) {
        error_ = "history.txt.lock is " + std::string(what);
        return Result::failed;
    }
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ | DELETE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        // A lock file that another run is deleting is in use.
        if (code == ERROR_SHARING_VIOLATION || code == ERROR_ACCESS_DENIED) return Result::busy;
        error_ = "error " + std::to_string(code);
        return Result::failed;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(handle, &info) == 0 ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0 ||
        info.nNumberOfLinks > 1) {
        ::CloseHandle(handle);
        error_ = info.nNumberOfLinks > 1 ? "history.txt.lock is a file with another name"
                                         : "history.txt.lock is not a plain file";
        return Result::failed;
    }
    OVERLAPPED at{};
    if (::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) == 0) {
        const DWORD code = ::GetLastError();
        ::CloseHandle(handle);
        if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) return Result::busy;
        error_ = "error " + std::to_string(code);
        return Result::failed;
    }
    locked_ = true;
    lock_file_ = path;
    handle_ = reinterpret_cast<std::intptr_t>(handle);
    return Result::locked;
}

void FileLock::unlock() {
    if (!locked_) return;
    const auto handle = reinterpret_cast<HANDLE>(handle_);
    FILE_DISPOSITION_INFO gone{};
    gone.DeleteFile = TRUE;
    ::SetFileInformationByHandle(handle, FileDispositionInfo, &gone, sizeof gone);
    OVERLAPPED at{};
    ::UnlockFileEx(handle, 0, 1, 0, &at);
    ::CloseHandle(handle);
    locked_ = false;
    handle_ = -1;
    lock_file_.clear();
}

}  // namespace kobiran
