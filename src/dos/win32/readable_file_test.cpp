// Files opened for reading on Windows: a device name and a directory are
// refused as what they are, never opened as files to be read.
#include "dos/readable_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dos/file_environment.h"
#include "temp_dir.h"

namespace kobiran {
namespace {

TEST(Win32ReadableFile, ADeviceOrADirectoryIsRefusedAsWhatItIs) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "history.txt");
    struct Case {
        std::string path;
        FileKind kind;
    };
    const Case cases[] = {
        {"NUL", FileKind::device},
        {dir.file("history.txt"), FileKind::directory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const OpenedFile opened = system_files().open_for_reading(c.path);
        EXPECT_FALSE(opened.ok());
        EXPECT_EQ(opened.status, OpenStatus::not_a_file);
        EXPECT_EQ(opened.kind, c.kind);
    }
    dir.write("jwc_temp.txt", "hs 1\r\n");
    const FileBytes read = read_whole_file(system_files(), dir.file("jwc_temp.txt"));
    EXPECT_TRUE(read.ok());
    EXPECT_EQ(read.bytes, "hs 1\r\n");
}

}  // namespace
}  // namespace kobiran
