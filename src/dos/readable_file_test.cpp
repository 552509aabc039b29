// Why a file was not read whole, as the tools tell it.
#include "dos/readable_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "faulty_files_fixture.h"
#include "temp_dir.h"

namespace kobiran {
namespace {

TEST(ReadingFailureText, ARefusedOpenIsToldWithTheSystemsReasonANameUnderAFileAsMissing) {
    TempDir dir;
    dir.write("plain.TWD", "/a\r\nb\r\n");
    dir.write("locked.TWD", "/a\r\nb\r\n");
    FaultyFiles files;
    files.refuse_opens("locked.TWD", EACCES);

    errno = 0;
    const FileBytes locked = read_whole_file(files, dir.file("locked.TWD"));
    EXPECT_EQ(locked.status, OpenStatus::refused);
    EXPECT_EQ(reading_failure_text(locked), std::strerror(EACCES));

    // A directory part that is a file: nothing of that name.
    errno = 0;
    const FileBytes under_a_file = read_whole_file(files, dir.file("plain.TWD") + "/x.TWD");
    EXPECT_EQ(under_a_file.status, OpenStatus::missing);
    EXPECT_EQ(reading_failure_text(under_a_file), std::strerror(ENOENT));
}

}  // namespace
}  // namespace kobiran
