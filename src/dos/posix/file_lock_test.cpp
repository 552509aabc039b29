// The lock between runs on POSIX: the lock of the file itself (of the file a
// link leads to), held by one process at a time, whatever stands beside the
// file; nothing is left in the directory.
#include "dos/file_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "dos/file_environment.h"
#include "dos/readable_file.h"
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

void write_native(const fs::path& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

/// The user id nobody has (65534), as the other user of a shared directory.
constexpr uid_t OTHER_USER = 65534;

/// What another process's try at the lock of `file` answers; run as
/// `user` when one is given (the test runs as root).
FileLock::Result other_try(const std::string& file, uid_t user = static_cast<uid_t>(-1)) {
    int answer[2];
    if (::pipe(answer) != 0) return FileLock::Result::failed;
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (user != static_cast<uid_t>(-1) && (::setgid(user) != 0 || ::setuid(user) != 0))
            ::_exit(1);
        FileLock lock;
        const char said = static_cast<char>(lock.try_lock(file));
        (void)!::write(answer[1], &said, 1);
        ::_exit(0);
    }
    char said = static_cast<char>(FileLock::Result::failed);
    (void)!::read(answer[0], &said, 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(answer[0]);
    ::close(answer[1]);
    return static_cast<FileLock::Result>(said);
}

TEST(PosixFileLock, OneHolderAtATimeAndNothingLeft) {
    TempDir dir;
    dir.write("history.txt", "x");
    {
        OtherHolder other(dir.file("history.txt"));
        ASSERT_TRUE(other.held());
        FileLock lock;
        EXPECT_EQ(lock.try_lock(dir.file("history.txt")), FileLock::Result::busy);
        EXPECT_FALSE(lock.locked());
        other.release();
        EXPECT_EQ(lock.try_lock(dir.file("history.txt")), FileLock::Result::locked);
        EXPECT_EQ(other_try(dir.file("history.txt")), FileLock::Result::busy);
    }
    EXPECT_EQ(other_try(dir.file("history.txt")), FileLock::Result::locked);
    EXPECT_EQ(dir.read("history.txt"), "x");
    std::size_t names = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++names;
    EXPECT_EQ(names, 1u);
}

TEST(PosixFileLock, ReadingTheFileMeanwhileKeepsTheLock) {
    // The run reads the file it holds the lock of (its rewrite, an edit taken
    // back): the descriptors of those reads are closed, the lock stays.
    TempDir dir;
    dir.write("history.txt", "x");
    FileLock lock;
    ASSERT_EQ(lock.try_lock(dir.file("history.txt")), FileLock::Result::locked);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(read_whole_native_file(system_files(), dir.path() / "history.txt").bytes, "x");
    EXPECT_EQ(other_try(dir.file("history.txt")), FileLock::Result::busy);
}

TEST(PosixFileLock, EveryNameOfOneFileSharesItsLock) {
    TempDir dir;
    fs::create_directories(dir.path() / "shared");
    dir.write("shared/hist.txt", "x");
    fs::create_symlink(dir.path() / "shared" / "hist.txt", dir.path() / "history.txt");
    OtherHolder other(dir.file("shared/hist.txt"));
    ASSERT_TRUE(other.held());
    FileLock lock;
    EXPECT_EQ(lock.try_lock(dir.file("history.txt")), FileLock::Result::busy);
}

TEST(PosixFileLock, TheFileReplacedUnderTheNameIsTheOneLocked) {
    // The holder replaces the file and lets go: the next run locks the file
    // now under the name, not the old one.
    TempDir dir;
    dir.write("history.txt", "old");
    FileLock holder;
    ASSERT_EQ(holder.try_lock(dir.file("history.txt")), FileLock::Result::locked);
    dir.write("history.new", "new");
    fs::rename(dir.path() / "history.new", dir.path() / "history.txt");
    holder.unlock();
    FileLock next;
    ASSERT_EQ(next.try_lock(dir.file("history.txt")), FileLock::Result::locked);
    EXPECT_EQ(other_try(dir.file("history.txt")), FileLock::Result::busy);
}

/// What someone may have put at "history.txt.lock" (an older program's lock
/// file, another user's, a trap), and how to see that it is as it was.
struct PlantedCase {
    const char* name;
    std::function<void(const fs::path& lock, const fs::path& secret)> plant;
};

TEST(PosixFileLock, NothingPlantedBesideTheFileTurnsTheLockOffAndNothingOfItIsTouched) {
    const PlantedCase cases[] = {
        {"a FIFO", [](const fs::path& l, const fs::path&) { ASSERT_EQ(::mkfifo(l.c_str(), 0644), 0); }},
        {"a directory", [](const fs::path& l, const fs::path&) { fs::create_directory(l); }},
        {"a link to a private file",
         [](const fs::path& l, const fs::path& s) { fs::create_symlink(s, l); }},
        {"a dangling link", [](const fs::path& l, const fs::path&) { fs::create_symlink("gone", l); }},
        {"a hard link to a private file",
         [](const fs::path& l, const fs::path& s) { fs::create_hard_link(s, l); }},
        {"another user's lock file, mode 600",
         [](const fs::path& l, const fs::path&) {
             write_native(l, "");
             ASSERT_EQ(::chmod(l.c_str(), 0600), 0);
             ASSERT_EQ(::chown(l.c_str(), OTHER_USER, OTHER_USER), 0);
         }},
        {"the user's own read-only lock file",
         [](const fs::path& l, const fs::path&) {
             write_native(l, "");
             ASSERT_EQ(::chmod(l.c_str(), 0444), 0);
         }},
    };
    for (const PlantedCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.write("history.txt", "x");
        dir.write("secret", "private");
        ASSERT_EQ(::chmod(dir.file("secret").c_str(), 0600), 0);
        const fs::path lock_name = dir.path() / "history.txt.lock";
        c.plant(lock_name, dir.path() / "secret");
        if (::testing::Test::HasFatalFailure()) return;
        struct stat before {};
        ASSERT_EQ(::lstat(lock_name.c_str(), &before), 0);

        FileLock lock;
        ASSERT_EQ(lock.try_lock(dir.file("history.txt")), FileLock::Result::locked) << lock.error();
        EXPECT_EQ(other_try(dir.file("history.txt")), FileLock::Result::busy);
        lock.unlock();
        EXPECT_EQ(other_try(dir.file("history.txt")), FileLock::Result::locked);

        struct stat after {};
        ASSERT_EQ(::lstat(lock_name.c_str(), &after), 0) << "the planted object is gone";
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_nlink, before.st_nlink);
        EXPECT_EQ(after.st_size, before.st_size);
        struct stat secret {};
        ASSERT_EQ(::stat(dir.file("secret").c_str(), &secret), 0);
        EXPECT_EQ(secret.st_mode & 07777, 0600u);
        EXPECT_EQ(dir.read("secret"), "private");
    }
}

struct NoFileCase {
    const char* name;
    std::function<void(const fs::path&)> make;
};

TEST(PosixFileLock, OnlyARegularFileIsLockedAndOnlyByWhoMayWriteIt) {
    const NoFileCase no_file[] = {
        {"nothing", [](const fs::path&) {}},
        {"a directory", [](const fs::path& p) { fs::create_directory(p); }},
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"a dangling link", [](const fs::path& p) { fs::create_symlink("gone", p); }},
    };
    for (const NoFileCase& c : no_file) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.make(dir.path() / "history.txt");
        FileLock lock;
        EXPECT_EQ(lock.try_lock(dir.file("history.txt")), FileLock::Result::no_file);
        EXPECT_FALSE(lock.locked());
    }
    // A file this user may not write is not locked: it is not to be
    // replaced either. Another user, in a directory both may read.
    if (::geteuid() != 0) GTEST_SKIP() << "another user's try needs root to become that user";
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    dir.write("history.txt", "x");
    ASSERT_EQ(::chmod(dir.file("history.txt").c_str(), 0644), 0);
    EXPECT_EQ(other_try(dir.file("history.txt"), OTHER_USER), FileLock::Result::read_only);
    ASSERT_EQ(::chmod(dir.file("history.txt").c_str(), 0666), 0);
    EXPECT_EQ(other_try(dir.file("history.txt"), OTHER_USER), FileLock::Result::locked);
}

}  // namespace
}  // namespace kobiran
