#pragma once
// An exclusive lock between the runs that share a file (two drawings, one
// data directory), held around the read, the rewrite and the replace of the
// file, so that each run's rewrite starts from the file as the previous run
// left it. It is the lock of the file itself (the file a link leads to, so
// that every name of one file shares one lock), not of anything beside it
// that someone else could put there first:
// - POSIX: a lock of the open file (fcntl's open-file locks, which network
//   file systems offer too, and which closing another descriptor of the file
//   does not drop). The file is replaced while the lock is held; a run that
//   gets the lock on a file no longer under the name sees so and locks the
//   file now there. Only on a file system that has no locks at all (it
//   answers ENOLCK) is the lock a lock file beside the file, created new and
//   exclusively (as git locks its index): while one stands under that name,
//   whatever it is, the lock is busy.
// - Windows, which refuses to rename over a file that is open: a lock file
//   beside it ("history.txt" gives "history.txt.lock"), locked with
//   LockFileEx, opened for reading only and never through a link; a name
//   that holds something else (a directory, a link, a file with more than
//   one name) is never used and the lock cannot be had.
// FileEnvironment::lock takes the program's Shift-JIS paths.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace kobiran {

class FileLock {
  public:
    enum class Result {
        locked,     ///< this lock now holds it
        busy,       ///< another run holds it: try again later
        read_only,  ///< this user may not write the file, so it is not locked (nor written)
        no_file,    ///< no regular file stands under the name (nothing, a directory, ...)
        failed,     ///< no lock can be had (error() says why)
    };

    FileLock() = default;
    /// Releases a lock held.
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    /// One try, without waiting, to take the lock of the file of the native
    /// path (after its links), which must exist. The system's own try: the
    /// program takes a lock through its FileEnvironment::lock.
    Result try_lock(const std::filesystem::path& native);
    /// A try that the file environment answered itself without the
    /// system's (an environment with faults): failed, error() says why.
    Result refuse(std::string why) {
        unlock();
        without_locks_ = false;
        error_ = std::move(why);
        return Result::failed;
    }
    /// Releases the lock when it is held; a lock file this lock created is
    /// deleted, nothing else ever.
    void unlock();
    bool locked() const { return locked_; }
    /// True when the file system has no locks and the lock is (or, when
    /// busy, would be) the exclusively created lock file.
    bool without_file_system_locks() const { return without_locks_; }
    /// What the system said about the last failure.
    const std::string& error() const { return error_; }

  private:
    /// The lock file beside `file`, created exclusively (POSIX, where the
    /// file system keeps no locks).
    Result lock_by_exclusive_file(const std::filesystem::path& file);

    bool locked_ = false;
    bool without_locks_ = false;
    std::filesystem::path lock_file_;  // the lock file, while held
    std::intptr_t handle_ = -1;        // the descriptor or handle the lock is held on
    std::string error_;
};

/// The lock file of a file: beside it, its name with ".lock" added.
std::filesystem::path lock_file_path(const std::filesystem::path& native_file);

}  // namespace kobiran
