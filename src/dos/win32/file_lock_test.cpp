// The lock between runs on Windows: a lock file beside the file, one holder
// at a time, deleted when it lets go; a read-only lock file still serves,
// and one that is a directory or a second name of another file is never
// used: the lock then cannot be had, and says why.
#include "dos/file_lock.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "temp_dir.h"

namespace kobiran {
namespace {

namespace fs = std::filesystem;

TEST(Win32FileLock, OneHolderAtATimeAndNoLockFileLeft) {
    TempDir dir;
    dir.write("history.txt", "x");
    {
        FileLock first;
        ASSERT_EQ(first.try_lock(dir.file("history.txt")), FileLock::Result::locked) << first.error();
        FileLock second;
        EXPECT_EQ(second.try_lock(dir.file("history.txt")), FileLock::Result::busy);
        first.unlock();
        EXPECT_FALSE(dir.exists("history.txt.lock"));
        EXPECT_EQ(second.try_lock(dir.file("history.txt")), FileLock::Result::locked);
    }
    EXPECT_FALSE(dir.exists("history.txt.lock"));
    EXPECT_EQ(dir.read("history.txt"), "x");
}

TEST(Win32FileLock, AReadOnlyLockFileStillLocks) {
    TempDir dir;
    dir.write("history.txt", "x");
    dir.write("history.txt.lock", "");
    const std::wstring lock = (dir.path() / "history.txt.lock").wstring();
    ASSERT_NE(::SetFileAttributesW(lock.c_str(), FILE_ATTRIBUTE_READONLY), 0);
    FileLock first;
    ASSERT_EQ(first.try_lock(dir.file("history.txt")), FileLock::Result::locked) << first.error();
    FileLock second;
    EXPECT_EQ(second.try_lock(dir.file("history.txt")), FileLock::Result::busy);
    first.unlock();
    ::SetFileAttributesW(lock.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(Win32FileLock, ADirectoryOrASecondNameIsNeverTakenForTheLockFile) {
    TempDir dir;
    dir.write("history.txt", "x");
    fs::create_directory(dir.path() / "history.txt.lock");
    FileLock lock;
    EXPECT_EQ(lock.try_lock(dir.file("history.txt")), FileLock::Result::failed);
    EXPECT_EQ(lock.error(), "history.txt.lock is a directory");
    EXPECT_TRUE(fs::is_directory(dir.path() / "history.txt.lock"));
    fs::remove(dir.path() / "history.txt.lock");

    dir.write("secret.txt", "private");
    std::error_code refused;
    fs::create_hard_link(dir.path() / "secret.txt", dir.path() / "history.txt.lock", refused);
    if (refused) GTEST_SKIP() << "no hard link can be made here: " << refused.message();
    EXPECT_EQ(lock.try_lock(dir.file("history.txt")), FileLock::Result::failed);
    EXPECT_EQ(lock.error(), "history.txt.lock is a file with another name");
    EXPECT_EQ(dir.read("secret.txt"), "private");
    EXPECT_TRUE(dir.exists("history.txt.lock"));
}

}  // namespace
}  // namespace kobiran
