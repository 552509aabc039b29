#pragma once
// An exclusive lock between the runs that share a file (two drawings, one
// data directory), held around the read, the rewrite and the replace of the
// file, so that each run's rewrite starts from the file as the previous run
// left it. The lock is taken on a lock file beside the file ("history.txt"
// gives "history.txt.lock"; beside the file a link leads to, so that every
// name of one file shares one lock), not on the file itself, because the
// file is replaced while the lock is held: the POSIX locks (fcntl, which
// network file systems offer too) and the Windows ones (LockFileEx) would go
// with the old file, and Windows refuses to rename over a file that is open.
// Paths are the program's Shift-JIS byte strings.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace kobiran {

class FileLock {
  public:
    enum class Result {
        locked,  ///< this lock now holds it
        busy,    ///< another run holds it: try again later
        failed,  ///< no lock can be had here (error() says why)
    };

    FileLock() = default;
    /// Releases a lock held.
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    /// One try, without waiting, to take the lock of the file named by the
    /// Shift-JIS path (after its links).
    Result try_lock(std::string_view sjis_path);
    /// Releases the lock when it is held; the lock file is deleted.
    void unlock();
    bool locked() const { return locked_; }
    /// What the system said about the last failure.
    const std::string& error() const { return error_; }

  private:
    bool locked_ = false;
    std::filesystem::path path_;  // the lock file, while held
    std::intptr_t handle_ = -1;   // its descriptor or handle, while held
    std::string error_;
};

/// The lock file of a file: beside it, its name with ".lock" added.
std::filesystem::path lock_file_path(const std::filesystem::path& native_file);

}  // namespace kobiran
