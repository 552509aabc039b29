#include "dos/safe_replace.h"

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace kobiran {
namespace {

TEST(SafeReplace, RenamesTheTemporaryFileOverTheTarget) {
    TempDir dir;
    dir.write("jwc_temp.txt", "old");
    dir.write("jwc_temp.$$$", "new");
    std::string error;
    EXPECT_TRUE(replace_file(dir.file("jwc_temp.$$$"), dir.file("jwc_temp.txt"), &error));
    EXPECT_EQ(dir.read("jwc_temp.txt"), "new");
    EXPECT_FALSE(dir.exists("jwc_temp.$$$"));
    EXPECT_TRUE(error.empty());

    dir.write("fresh.$$$", "made");  // no target yet
    EXPECT_TRUE(replace_file(dir.file("fresh.$$$"), dir.file("fresh.txt")));
    EXPECT_EQ(dir.read("fresh.txt"), "made");
}

TEST(SafeReplace, FailureLeavesTheTargetAndSaysWhy) {
    TempDir dir;
    dir.write("jwc_temp.txt", "old");
    std::string error;
    EXPECT_FALSE(replace_file(dir.file("missing.$$$"), dir.file("jwc_temp.txt"), &error));
    EXPECT_EQ(dir.read("jwc_temp.txt"), "old");
    EXPECT_FALSE(error.empty());
}

TEST(SafeReplace, DeletesFiles) {
    TempDir dir;
    dir.write("a.txt", "x");
    EXPECT_TRUE(delete_file(dir.file("a.txt")));
    EXPECT_FALSE(dir.exists("a.txt"));
    EXPECT_FALSE(delete_file(dir.file("a.txt")));
}

}  // namespace
}  // namespace kobiran
