// What a replace keeps of the file it replaces on POSIX: permission bits,
// group, links; and what it refuses: read-only files, links at its own name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "dos/safe_replace.h"
#include "temp_dir.h"

namespace kobiran {
namespace {

namespace fs = std::filesystem;

// Follows links, so a link gives the bits of the file it leads to; a failed stat fails the test
// but still returns a zeroed structure.
struct stat stat_of(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

// A refusal by create comes back before a byte is written, so one status tells the callers of
// either outcome.
ReplaceStatus replace_with(const std::string& target, std::string_view bytes) {
    FileReplacement replacement;
    const ReplaceStatus created = replacement.create(target, "file.$$$");
    if (created != ReplaceStatus::ok) return created;
    replacement.out().write(bytes);
    return replacement.commit();
}

TEST(PosixSafeReplace, TheNewFileHasThePermissionBitsOfTheOld) {
    // The temporary file starts as 0600, so the other modes show that the old bits are really
    // given. They come by fchmod, which the umask does not touch: under a umask of 022, 0664 stays
    // 0664.
    for (const mode_t mode : {0600u, 0640u, 0664u, 0755u, 0604u}) {
        TempDir dir;
        dir.write("f.txt", "old");
        ASSERT_EQ(::chmod(dir.file("f.txt").c_str(), mode), 0);
        ASSERT_EQ(replace_with(dir.file("f.txt"), "new"), ReplaceStatus::ok);
        EXPECT_EQ(dir.read("f.txt"), "new");
        EXPECT_EQ(stat_of(dir.path() / "f.txt").st_mode & 07777, mode) << std::oct << mode;
    }
}

TEST(PosixSafeReplace, TheNewFileHasTheOwnerAndGroupOfTheOldWhereThatMayBeGiven) {
    TempDir dir;
    dir.write("f.txt", "old");
    // A group this process is in (any group when it runs as root).
    const gid_t group = ::geteuid() == 0 ? 12345 : ::getegid();
    // Root takes ids other than its own, so that they can only have come from the old file;
    // another user names its own, which chown allows.
    const uid_t owner = ::geteuid() == 0 ? 23456 : ::geteuid();
    ASSERT_EQ(::chown(dir.file("f.txt").c_str(), owner, group), 0);
    ASSERT_EQ(replace_with(dir.file("f.txt"), "new"), ReplaceStatus::ok);
    EXPECT_EQ(stat_of(dir.path() / "f.txt").st_gid, group);
    EXPECT_EQ(stat_of(dir.path() / "f.txt").st_uid, owner);
}

TEST(PosixSafeReplace, ANewFileGetsTheModeThatTheUmaskGives) {
    TempDir dir;
    // 0666 less 027 is 0640. The umask belongs to the whole process, so it is put back before the
    // ASSERT, which could leave the test early.
    const mode_t old_mask = ::umask(027);
    const ReplaceStatus status = replace_with(dir.file("new.txt"), "x");
    ::umask(old_mask);
    ASSERT_EQ(status, ReplaceStatus::ok);
    EXPECT_EQ(stat_of(dir.path() / "new.txt").st_mode & 07777, 0640u);
}

TEST(PosixSafeReplace, ALinkStaysALinkAndItsTargetIsReplacedInItsOwnDirectory) {
    TempDir dir;
    fs::create_directories(dir.path() / "shared" / "deep");
    dir.write("shared/deep/real.txt", "old");
    ASSERT_EQ(::chmod(dir.file("shared/deep/real.txt").c_str(), 0600), 0);
    // A chain: an absolute link to a relative one.
    fs::create_symlink("deep/real.txt", dir.path() / "shared" / "hop");
    fs::create_symlink(dir.path() / "shared" / "hop", dir.path() / "f.txt");
    // f.txt leads to shared/hop, whose relative text is resolved against the directory of hop, not
    // of f.txt, giving shared/deep/real.txt.
    ASSERT_EQ(replace_with(dir.file("f.txt"), "new"), ReplaceStatus::ok);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.path() / "f.txt")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.path() / "shared" / "hop")));
    EXPECT_EQ(dir.read("shared/deep/real.txt"), "new");
    EXPECT_EQ(stat_of(dir.path() / "shared/deep/real.txt").st_mode & 07777, 0600u);
    // One entry means that real.txt is alone: no temporary file stayed beside it.
    std::size_t in_deep = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path() / "shared" / "deep")) ++in_deep;
    EXPECT_EQ(in_deep, 1u);

    // A link whose file is not there yet: the file is made where it points.
    fs::create_symlink("shared/later.txt", dir.path() / "g.txt");
    // lstat fails at shared/later.txt, which ends the walk along the links with that path as the
    // target and exists still false.
    ASSERT_EQ(replace_with(dir.file("g.txt"), "made"), ReplaceStatus::ok);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.path() / "g.txt")));
    EXPECT_EQ(dir.read("shared/later.txt"), "made");
}

TEST(PosixSafeReplace, AReadOnlyFileOrALinkLoopIsNotReplaced) {
    TempDir dir;
    // None of these has a write bit, so the refusal holds for root too, whom the access check
    // alone would let through.
    for (const mode_t mode : {0444u, 0400u, 0000u, 0555u}) {
        dir.write("ro.txt", "old");
        ASSERT_EQ(::chmod(dir.file("ro.txt").c_str(), mode), 0);
        EXPECT_EQ(replace_with(dir.file("ro.txt"), "new"), ReplaceStatus::read_only) << std::oct << mode;
        ::chmod(dir.file("ro.txt").c_str(), 0600);
        // The bits are opened up first, as 0000 would keep an ordinary user from reading the file
        // back.
        EXPECT_EQ(dir.read("ro.txt"), "old");
        // Removed also so that the count at the end finds the two links alone.
        fs::remove(dir.path() / "ro.txt");
    }
    fs::create_symlink("loop.b", dir.path() / "loop.a");
    fs::create_symlink("loop.a", dir.path() / "loop.b");
    // The walk gives up after 40 hops while still on a link, and that is reported as read-only.
    EXPECT_EQ(replace_with(dir.file("loop.a"), "new"), ReplaceStatus::read_only);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.path() / "loop.a")));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 2u);
}

TEST(PosixSafeReplace, TheTemporaryFileIsNeverOpenedThroughALink) {
    // Whatever name the temporary file gets, it is made with O_EXCL and
    // O_NOFOLLOW: a link at that name is an existing name.
    TempDir dir;
    dir.write("keep.txt", "the user's");
    const fs::path temp = dir.path() / "planted.$$$";
    fs::create_symlink(dir.path() / "keep.txt", temp);
    // Left as not existing: the open fails before any owner, group or mode is looked at.
    ReplaceTarget target;
    target.path = dir.path() / "f.txt";
    bool name_taken = false;
    std::string error;
    EXPECT_EQ(replace_detail::create_temp_file(temp, target, name_taken, error), nullptr);
    EXPECT_TRUE(name_taken);
    EXPECT_EQ(dir.read("keep.txt"), "the user's");
    // A dangling one too.
    const fs::path dangling = dir.path() / "dangling.$$$";
    fs::create_symlink(dir.path() / "nowhere", dangling);
    // O_CREAT without O_EXCL and O_NOFOLLOW would follow the link and make the file nowhere.
    EXPECT_EQ(replace_detail::create_temp_file(dangling, target, name_taken, error), nullptr);
    // Set by this call, not left from the one above, since create_temp_file clears it on entry.
    EXPECT_TRUE(name_taken);
    EXPECT_FALSE(fs::exists(dir.path() / "nowhere"));
}

}  // namespace
}  // namespace kobiran
