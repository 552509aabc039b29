#include "dos/safe_replace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "faulty_files_fixture.h"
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
    ASSERT_EQ(replacement.create(system_files(), dir.file("history.txt"), "history.$$$"), ReplaceStatus::ok);
    // A name of its own beside the file, made from the pattern.
    const std::string name = replacement.temp_name();
    EXPECT_TRUE(name.starts_with("history-") && name.ends_with(".$$$") && name.size() == 18) << name;
    EXPECT_TRUE(dir.exists(name));
    replacement.out().write("new\n");
    EXPECT_EQ(dir.read("history.txt"), "old\r\n");
    EXPECT_EQ(replacement.commit(), ReplaceStatus::ok);
    EXPECT_EQ(dir.read("history.txt"), "new\r\n");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"history.txt"});

    // A file that is not there yet is made.
    FileReplacement fresh;
    ASSERT_EQ(fresh.create(system_files(), dir.file("fresh.txt"), "fresh.$$$"), ReplaceStatus::ok);
    fresh.out().write("made");
    EXPECT_EQ(fresh.commit(), ReplaceStatus::ok);
    EXPECT_EQ(dir.read("fresh.txt"), "made");
}

TEST(SafeReplace, AnAbandonedVersionLeavesNothingAndDeletesNothingElse) {
    TempDir dir;
    dir.write("jwc_temp.txt", "old");
    dir.write("jwc_temp.$$$", "left by an older run");
    {
        FileReplacement replacement;
        ASSERT_EQ(replacement.create(system_files(), dir.file("jwc_temp.txt"), "jwc_temp.$$$"), ReplaceStatus::ok);
        replacement.out().write("half");
        replacement.abandon();
        EXPECT_FALSE(replacement.active());
        replacement.abandon();  // twice: still nothing else deleted
    }
    {
        FileReplacement dropped;  // going out of scope abandons it
        ASSERT_EQ(dropped.create(system_files(), dir.file("jwc_temp.txt"), "jwc_temp.$$$"), ReplaceStatus::ok);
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
    ASSERT_EQ(replacement.create(system_files(), dir.file("target"), "target.$$$"), ReplaceStatus::ok);
    replacement.out().write("new");
    EXPECT_EQ(replacement.commit(), ReplaceStatus::not_replaced);
    EXPECT_FALSE(replacement.error().empty());
    replacement.keep();
    EXPECT_EQ(dir.read(replacement.temp_name()), "new");
    // Under a name of its own, which no later run takes for a leftover.
    for (int slot = 0; slot < FIXED_TEMP_NAMES; ++slot)
        EXPECT_NE(replacement.temp_name(), fixed_temp_name("target.$$$", slot));
    FileReplacement later;
    ASSERT_EQ(later.create(system_files(), dir.file("other"), "target.$$$"), ReplaceStatus::ok);
    EXPECT_EQ(dir.read(replacement.temp_name()), "new");
    EXPECT_EQ(dir.read("target/inside"), "x");
}

TEST(SafeReplace, AFileWithASecondNameIsWrittenInPlaceAndBothNamesGetTheNewContents) {
    TempDir dir;
    dir.write("history.txt", "old\r\n");
    std::filesystem::create_hard_link(dir.path() / "history.txt", dir.path() / "office.txt");
    FileReplacement replacement;
    ASSERT_EQ(replacement.create(system_files(), dir.file("history.txt"), "history.$$$"), ReplaceStatus::ok);
    EXPECT_TRUE(replacement.in_place());
    replacement.out().write("the new version, longer than the old\n");
    ASSERT_EQ(replacement.commit(), ReplaceStatus::ok) << replacement.error();
    EXPECT_EQ(dir.read("history.txt"), "the new version, longer than the old\r\n");
    EXPECT_EQ(dir.read("office.txt"), "the new version, longer than the old\r\n");
    // Still one file under two names: what is written at one name is at the
    // other.
    {
        std::ofstream append(dir.path() / "history.txt", std::ios::binary | std::ios::app);
        append << "more";
    }
    EXPECT_EQ(dir.read("office.txt"), "the new version, longer than the old\r\nmore");
    // No copy and no temporary file stay behind.
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"history.txt", "office.txt"}));

    // A shorter version is cut to its length.
    ASSERT_EQ(replacement.create(system_files(), dir.file("office.txt"), "office.$$$"), ReplaceStatus::ok);
    replacement.out().write("short\n");
    ASSERT_EQ(replacement.commit(), ReplaceStatus::ok);
    EXPECT_EQ(dir.read("history.txt"), "short\r\n");

    // A file with one name is renamed over, as before.
    dir.write("alone.txt", "old");
    ASSERT_EQ(replacement.create(system_files(), dir.file("alone.txt"), "alone.$$$"), ReplaceStatus::ok);
    EXPECT_FALSE(replacement.in_place());
    replacement.abandon();
}

TEST(SafeReplace, AFullDiskWhileAHardLinkedFileIsSavedKeepsItsOldContents) {
    TempDir dir;
    dir.write("history.txt", "old\r\n");
    std::filesystem::create_hard_link(dir.path() / "history.txt", dir.path() / "office.txt");
    // A disk with room for a few bytes of every file.
    FaultyFiles files;
    FileReplacement replacement;
    ASSERT_EQ(replacement.create(files, dir.file("history.txt"), "history.$$$"), ReplaceStatus::ok);
    files.fill_disk("*", 512);
    replacement.out().write(std::string(400, 'a'));
    ReplaceStatus status = replacement.commit();
    // Within the limit: the copy of the old contents, the new version and
    // the file written over all fit.
    EXPECT_EQ(status, ReplaceStatus::ok);
    EXPECT_EQ(dir.read("office.txt"), std::string(400, 'a'));

    files.clear();
    ASSERT_EQ(replacement.create(files, dir.file("history.txt"), "history.$$$"), ReplaceStatus::ok);
    files.fill_disk("*", 4096);
    // Beyond the limit: the file keeps the 400 bytes it had, at both names.
    replacement.out().write(std::string(5000, 'b'));
    status = replacement.commit();
    EXPECT_EQ(status, ReplaceStatus::not_written);
    EXPECT_EQ(dir.read("office.txt"), std::string(400, 'a'));
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"history.txt", "office.txt"}));
}

TEST(SafeReplace, TemporaryFilesLeftByKilledRunsAreDeletedAndThoseOfLiveRunsAreNot) {
    TempDir dir;
    dir.write("jwc_temp.txt", "old");
    // What killed runs left: files under the fixed names that no run holds.
    for (int slot = 0; slot < FIXED_TEMP_NAMES; ++slot)
        dir.write(fixed_temp_name("jwc_temp.$$$", slot), "left by a killed run");
    // Names that are not the fixed ones are not this kind's and stay.
    const std::vector<std::string> others = {"jwc_temp-k3x9q0.$$$", "jwc_temp.$$$",
                                             "jwc_temp-00000.$$$", "history-000000.$$$"};
    for (const std::string& name : others) dir.write(name, "someone's");
    FileReplacement live;
    ASSERT_EQ(live.create(system_files(), dir.file("jwc_temp.txt"), "jwc_temp.$$$"), ReplaceStatus::ok);
    EXPECT_EQ(live.temp_name(), "jwc_temp-000000.$$$");
    for (int slot = 1; slot < FIXED_TEMP_NAMES; ++slot)
        EXPECT_FALSE(dir.exists(fixed_temp_name("jwc_temp.$$$", slot))) << slot;
    for (const std::string& name : others) EXPECT_EQ(dir.read(name), "someone's") << name;

    // A second run meanwhile leaves the live run's file alone and takes the
    // next name.
    live.out().write("live");
    FileReplacement second;
    ASSERT_EQ(second.create(system_files(), dir.file("jwc_temp.txt"), "jwc_temp.$$$"), ReplaceStatus::ok);
    EXPECT_EQ(second.temp_name(), "jwc_temp-000001.$$$");
    second.out().write("second");
    ASSERT_EQ(second.commit(), ReplaceStatus::ok);
    ASSERT_EQ(live.commit(), ReplaceStatus::ok);
    EXPECT_EQ(dir.read("jwc_temp.txt"), "live");

    // A directory under a fixed name is no leftover.
    std::filesystem::create_directory(dir.path() / fixed_temp_name("jwc_temp.$$$", 0));
    ASSERT_EQ(second.create(system_files(), dir.file("jwc_temp.txt"), "jwc_temp.$$$"), ReplaceStatus::ok);
    EXPECT_EQ(second.temp_name(), "jwc_temp-000001.$$$");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / fixed_temp_name("jwc_temp.$$$", 0)));
}

TEST(SafeReplace, TheOldCopyOfAWriteInPlaceThatWasKilledIsPutBackFirst) {
    TempDir dir;
    // A run killed while it wrote the file over: the file torn, the complete
    // old contents in the copy.
    dir.write("history.txt", "the new versi");
    dir.write(old_copy_name("history.$$$"), "the old version\r\n");
    FileReplacement replacement;
    ASSERT_EQ(replacement.create(system_files(), dir.file("history.txt"), "history.$$$"), ReplaceStatus::ok);
    EXPECT_EQ(dir.read("history.txt"), "the old version\r\n");
    EXPECT_FALSE(dir.exists(old_copy_name("history.$$$")));
    replacement.abandon();
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"history.txt"});
    EXPECT_EQ(old_copy_name("jwc_temp.$$$"), "jwc_temp-old.$$$");
    EXPECT_EQ(fixed_temp_name("history.$$$", 7), "history-000007.$$$");
}

TEST(SafeReplace, RenamesTheTemporaryFileOverTheTarget) {
    TempDir dir;
    dir.write("jwc_temp.txt", "old");
    dir.write("jwc_temp.$$$", "new");
    std::string error;
    EXPECT_TRUE(system_files().replace_file(dir.file("jwc_temp.$$$"), dir.file("jwc_temp.txt"), &error));
    EXPECT_EQ(dir.read("jwc_temp.txt"), "new");
    EXPECT_FALSE(dir.exists("jwc_temp.$$$"));
    EXPECT_TRUE(error.empty());
}

TEST(SafeReplace, FailureLeavesTheTargetAndSaysWhy) {
    TempDir dir;
    dir.write("jwc_temp.txt", "old");
    std::string error;
    EXPECT_FALSE(system_files().replace_file(dir.file("missing.$$$"), dir.file("jwc_temp.txt"), &error));
    EXPECT_EQ(dir.read("jwc_temp.txt"), "old");
    EXPECT_FALSE(error.empty());
}

TEST(SafeReplace, DeletesFiles) {
    TempDir dir;
    dir.write("a.txt", "x");
    EXPECT_TRUE(system_files().delete_file(dir.file("a.txt")));
    EXPECT_FALSE(dir.exists("a.txt"));
    EXPECT_FALSE(system_files().delete_file(dir.file("a.txt")));
}

}  // namespace
}  // namespace kobiran
