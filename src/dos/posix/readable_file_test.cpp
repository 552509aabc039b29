// Files opened for reading on POSIX: a FIFO without a writer, a device and a
// directory are refused at once (the open never waits), a link to a file is
// followed, and the permission bits are reported as they are.
#include "dos/readable_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "dos/file_environment.h"
#include "temp_dir.h"

namespace kobiran {
namespace {

TEST(PosixReadableFile, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
    std::filesystem::create_directory(dir.path() / "directory");
    std::filesystem::create_symlink("/dev/null", dir.path() / "device");
    struct Case {
        const char* name;
        FileKind kind;
    };
    const Case cases[] = {
        {"fifo", FileKind::fifo},  // no writer: an open without O_NONBLOCK would wait for one
        {"directory", FileKind::directory},
        {"device", FileKind::device},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OpenedFile opened = system_files().open_for_reading(dir.file(c.name));
        EXPECT_FALSE(opened.ok());
        EXPECT_EQ(opened.status, OpenStatus::not_a_file);
        EXPECT_EQ(opened.kind, c.kind);
    }
}

TEST(PosixReadableFile, ALinkToAFileIsReadAndItsBitsAreTold) {
    TempDir dir;
    dir.write("shared.txt", "abc");
    std::filesystem::create_symlink(dir.path() / "shared.txt", dir.path() / "history.txt");
    ::chmod(dir.file("shared.txt").c_str(), 0600);
    const FileBytes read = read_whole_file(system_files(), dir.file("history.txt"));
    EXPECT_TRUE(read.ok());
    EXPECT_EQ(read.bytes, "abc");
    EXPECT_EQ(read.permission_bits, 0600u);
    // No read permission at all: as root the file still opens, and its bits
    // say what the user left.
    ::chmod(dir.file("shared.txt").c_str(), 0);
    const OpenedFile opened = system_files().open_for_reading(dir.file("history.txt"));
    if (opened.ok()) EXPECT_EQ(opened.permission_bits, 0u);
    else EXPECT_EQ(opened.status, OpenStatus::refused);
    const OpenedFile dangling = system_files().open_for_reading(dir.file("none/history.txt"));
    EXPECT_EQ(dangling.status, OpenStatus::missing);
}

}  // namespace
}  // namespace kobiran
