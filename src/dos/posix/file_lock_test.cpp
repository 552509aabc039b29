// The lock between runs on POSIX: a lock file beside the file (beside the
// file a link leads to), held by one process at a time, deleted by the
// holder when it lets go.
#include "dos/file_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "temp_dir.h"

namespace kobiran {
namespace {

namespace fs = std::filesystem;

/// Another process holding the lock of `file` until told to let go.
class OtherHolder {
  public:
    // Returns only after the child has reported its try, so a test can rely on the lock being held
    // at once. If a pipe cannot be made, pid_ stays -1 and held() is false.
    explicit OtherHolder(const std::string& file) {
        if (::pipe(ready_) != 0 || ::pipe(release_) != 0) return;
        // A real process is needed: fcntl record locks belong to the process, so a second FileLock
        // in this one would not be refused by the first.
        pid_ = ::fork();
        if (pid_ == 0) {
            FileLock lock;
            const char said = lock.try_lock(file) == FileLock::Result::locked ? 'y' : 'n';
            (void)!::write(ready_[1], &said, 1);
            char c = 0;
            (void)!::read(release_[0], &c, 1);
            // Unlocked by hand, because _exit runs no destructors and the lock file would stay
            // behind.
            lock.unlock();
            ::_exit(0);
        }
        char said = 0;
        held_ = ::read(ready_[0], &said, 1) == 1 && said == 'y';
    }
    ~OtherHolder() { release(); }
    bool held() const { return held_; }
    // May be called twice: after a test's own call pid_ is -1, and the destructor's call returns
    // at once.
    void release() {
        if (pid_ <= 0) return;
        (void)!::write(release_[1], "x", 1);
        // Waiting for the child's exit means its unlock is done, so the caller may check straight
        // away that the lock file is gone.
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        for (int fd : {ready_[0], ready_[1], release_[0], release_[1]}) ::close(fd);
    }

  private:
    // Child to parent: 'y' or 'n' for the lock. The other pipe carries the one byte that ends the
    // hold.
    int ready_[2] = {-1, -1};
    int release_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool held_ = false;
};

TEST(PosixFileLock, OneHolderAtATimeAndNoLockFileLeft) {
    TempDir dir;
    dir.write("history.txt", "x");
    {
        OtherHolder other(dir.file("history.txt"));
        ASSERT_TRUE(other.held());
        EXPECT_TRUE(dir.exists("history.txt.lock"));
        FileLock lock;
        EXPECT_EQ(lock.try_lock(dir.file("history.txt")), FileLock::Result::busy);
        EXPECT_FALSE(lock.locked());
        other.release();
        // The holder deleted the lock file when it let go.
        EXPECT_FALSE(dir.exists("history.txt.lock"));
        EXPECT_EQ(lock.try_lock(dir.file("history.txt")), FileLock::Result::locked);
        EXPECT_TRUE(dir.exists("history.txt.lock"));
    }
    EXPECT_FALSE(dir.exists("history.txt.lock"));
    EXPECT_EQ(dir.read("history.txt"), "x");
}

TEST(PosixFileLock, EveryNameOfOneFileSharesItsLock) {
    TempDir dir;
    fs::create_directories(dir.path() / "shared");
    dir.write("shared/hist.txt", "x");
    fs::create_symlink(dir.path() / "shared" / "hist.txt", dir.path() / "history.txt");
    OtherHolder other(dir.file("shared/hist.txt"));
    ASSERT_TRUE(other.held());
    FileLock lock;
    // Busy only because the link is resolved before ".lock" is added, which brings both names to
    // shared/hist.txt.lock.
    EXPECT_EQ(lock.try_lock(dir.file("history.txt")), FileLock::Result::busy);
    EXPECT_TRUE(dir.exists("shared/hist.txt.lock"));
    EXPECT_FALSE(dir.exists("history.txt.lock"));
}

TEST(PosixFileLock, ALinkOrADirectoryAtTheLockNameIsNeverUsed) {
    TempDir dir;
    dir.write("history.txt", "x");
    dir.write("keep.txt", "the user's");
    fs::create_symlink(dir.path() / "keep.txt", dir.path() / "history.txt.lock");
    FileLock lock;
    // O_NOFOLLOW makes the open itself fail on the link, so neither the mode nor the content of
    // keep.txt is touched.
    EXPECT_EQ(lock.try_lock(dir.file("history.txt")), FileLock::Result::failed);
    EXPECT_FALSE(lock.error().empty());
    EXPECT_EQ(dir.read("keep.txt"), "the user's");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.path() / "history.txt.lock")));

    fs::remove(dir.path() / "history.txt.lock");
    fs::create_directory(dir.path() / "history.txt.lock");
    // A directory cannot be opened for writing, so this too fails at the open.
    EXPECT_EQ(lock.try_lock(dir.file("history.txt")), FileLock::Result::failed);
    EXPECT_TRUE(fs::is_directory(dir.path() / "history.txt.lock"));
}

}  // namespace
}  // namespace kobiran
