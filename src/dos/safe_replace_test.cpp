/*
 * Checks the replacement of files in a real directory: what stands on disk before and after
 * commit(), abandon(), keep() and a failed rename, and what the plain replace_file() and
 * delete_file() report. Each test builds its files in its own TempDir, and names_in() lists that
 * directory so that leftover temporary files show up as extra names.
 */
#include "dos/safe_replace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "temp_dir.h"

namespace kobiran {
namespace {

std::vector<std::string> names_in(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no particular order, so the names are sorted to compare with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SafeReplace, ANewVersionTakesTheFilesPlaceOnlyWhenCommitted) {
    TempDir dir;
    dir.write("history.txt", "old\r\n");
    FileReplacement replacement;
    ASSERT_EQ(replacement.create(dir.file("history.txt"), "history.$$$"), ReplaceStatus::ok);
    // A name of its own beside the file, made from the pattern.
    const std::string name = replacement.temp_name();
    // 18 is 7 for "history", 1 for the dash, 6 for the random letters and 4 for ".$$$".
    EXPECT_TRUE(name.starts_with("history-") && name.ends_with(".$$$") && name.size() == 18) << name;
    EXPECT_TRUE(dir.exists(name));
    replacement.out().write("new\n");
    // The new text goes to the temporary file; the old name still gives the old bytes until
    // commit().
    EXPECT_EQ(dir.read("history.txt"), "old\r\n");
    EXPECT_EQ(replacement.commit(), ReplaceStatus::ok);
    EXPECT_EQ(dir.read("history.txt"), "new\r\n");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"history.txt"});

    // A file that is not there yet is made.
    FileReplacement fresh;
    ASSERT_EQ(fresh.create(dir.file("fresh.txt"), "fresh.$$$"), ReplaceStatus::ok);
    // There is no line feed, so the bytes on disk equal the text.
    fresh.out().write("made");
    EXPECT_EQ(fresh.commit(), ReplaceStatus::ok);
    EXPECT_EQ(dir.read("fresh.txt"), "made");
}

TEST(SafeReplace, AnAbandonedVersionLeavesNothingAndDeletesNothingElse) {
    TempDir dir;
    dir.write("jwc_temp.txt", "old");
    // A file under exactly the pattern's name must survive: temporary names carry a dash and
    // letters, so they never equal it.
    dir.write("jwc_temp.$$$", "left by an older run");
    {
        FileReplacement replacement;
        ASSERT_EQ(replacement.create(dir.file("jwc_temp.txt"), "jwc_temp.$$$"), ReplaceStatus::ok);
        replacement.out().write("half");
        replacement.abandon();
        EXPECT_FALSE(replacement.active());
        // temp_path_ is empty by now, so the second call has no file to remove.
        replacement.abandon();  // twice: still nothing else deleted
    }
    {
        FileReplacement dropped;  // going out of scope abandons it
        ASSERT_EQ(dropped.create(dir.file("jwc_temp.txt"), "jwc_temp.$$$"), ReplaceStatus::ok);
    }
    EXPECT_EQ(dir.read("jwc_temp.txt"), "old");
    EXPECT_EQ(dir.read("jwc_temp.$$$"), "left by an older run");
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"jwc_temp.$$$", "jwc_temp.txt"}));
}

TEST(SafeReplace, AFailedRenameLeavesTheFileAndTheNewContentsCanBeKept) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "target");
    dir.write("target/inside", "x");  // a directory that is not empty: no file replaces it
    FileReplacement replacement;
    // create() succeeds here, as the temporary file goes beside the directory, not into it; only
    // the rename fails.
    ASSERT_EQ(replacement.create(dir.file("target"), "target.$$$"), ReplaceStatus::ok);
    replacement.out().write("new");
    EXPECT_EQ(replacement.commit(), ReplaceStatus::not_replaced);
    EXPECT_FALSE(replacement.error().empty());
    // Without this the destructor would delete the temporary file.
    replacement.keep();
    EXPECT_EQ(dir.read(replacement.temp_name()), "new");
    EXPECT_EQ(dir.read("target/inside"), "x");
}

TEST(SafeReplace, RenamesTheTemporaryFileOverTheTarget) {
    TempDir dir;
    dir.write("jwc_temp.txt", "old");
    dir.write("jwc_temp.$$$", "new");
    std::string error;
    EXPECT_TRUE(replace_file(dir.file("jwc_temp.$$$"), dir.file("jwc_temp.txt"), &error));
    EXPECT_EQ(dir.read("jwc_temp.txt"), "new");
    EXPECT_FALSE(dir.exists("jwc_temp.$$$"));
    EXPECT_TRUE(error.empty());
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
    // The name is gone, so a second deletion reports false.
    EXPECT_FALSE(delete_file(dir.file("a.txt")));
}

}  // namespace
}  // namespace kobiran
