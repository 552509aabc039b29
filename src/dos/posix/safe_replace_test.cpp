// What a replace keeps of the file it replaces on POSIX: permission bits,
// group, links; and what it refuses: read-only files, links at its own name.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdlib>
#include <filesystem>

#include "dos/safe_replace.h"
#include "temp_dir.h"

namespace kobiran {
namespace {

namespace fs = std::filesystem;

// Follows links, since it calls stat() and not lstat(): for a link it tells the bits, owner and
// inode of the file at the end. A failed stat() is reported without stopping the test, and the
// caller then gets a struct of zeros.
struct stat stat_of(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

// Runs one whole replace and tells the status that ended it: create()'s when that is not ok, with
// nothing written, else commit()'s.
ReplaceStatus replace_with(const std::string& target, std::string_view bytes) {
    FileReplacement replacement;
    const ReplaceStatus created = replacement.create(system_files(), target, "file.$$$");
    if (created != ReplaceStatus::ok) return created;
    replacement.out().write(bytes);
    return replacement.commit();
}

// The temporary file starts as 0600 and gets the old bits by fchmod(), which the umask does not
// touch. So 0664 has to come out whole, where a plain create under a umask of 022 would leave
// 0644. Each mode here has the owner's write bit, as a file without any write bit counts as
// read-only.
TEST(PosixSafeReplace, TheNewFileHasThePermissionBitsOfTheOld) {
    for (const mode_t mode : {0600u, 0640u, 0664u, 0755u, 0604u}) {
        TempDir dir;
        dir.write("f.txt", "old");
        ASSERT_EQ(::chmod(dir.file("f.txt").c_str(), mode), 0);
        ASSERT_EQ(replace_with(dir.file("f.txt"), "new"), ReplaceStatus::ok);
        EXPECT_EQ(dir.read("f.txt"), "new");
        // st_mode also holds the file type, so 0100640 has to be cut to 0640 before it is
        // compared.
        EXPECT_EQ(stat_of(dir.path() / "f.txt").st_mode & 07777, mode) << std::oct << mode;
    }
}

TEST(PosixSafeReplace, TheNewFileHasTheOwnerAndGroupOfTheOldWhereThatMayBeGiven) {
    TempDir dir;
    dir.write("f.txt", "old");
    // A group this process is in (any group when it runs as root).
    const gid_t group = ::geteuid() == 0 ? 12345 : ::getegid();
    // Only root may give a file to another user, so only a root run tests ids that differ from its
    // own; other runs use ids they already have, for which the chown is allowed.
    const uid_t owner = ::geteuid() == 0 ? 23456 : ::geteuid();
    ASSERT_EQ(::chown(dir.file("f.txt").c_str(), owner, group), 0);
    ASSERT_EQ(replace_with(dir.file("f.txt"), "new"), ReplaceStatus::ok);
    EXPECT_EQ(stat_of(dir.path() / "f.txt").st_gid, group);
    EXPECT_EQ(stat_of(dir.path() / "f.txt").st_uid, owner);
}

TEST(PosixSafeReplace, ANewFileGetsTheModeThatTheUmaskGives) {
    TempDir dir;
    // The umask belongs to the whole process, so it is put back before the first ASSERT, which
    // could leave the test early. The bits expected are 0666 & ~027 = 0640.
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
    // The relative link counts from its own directory, not from that of f.txt: f.txt leads to
    // shared/hop, and "deep/real.txt" beside it gives shared/deep/real.txt.
    fs::create_symlink(dir.path() / "shared" / "hop", dir.path() / "f.txt");
    ASSERT_EQ(replace_with(dir.file("f.txt"), "new"), ReplaceStatus::ok);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.path() / "f.txt")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.path() / "shared" / "hop")));
    EXPECT_EQ(dir.read("shared/deep/real.txt"), "new");
    EXPECT_EQ(stat_of(dir.path() / "shared/deep/real.txt").st_mode & 07777, 0600u);
    // One entry means that the temporary file is gone from the directory of the real file.
    std::size_t in_deep = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path() / "shared" / "deep")) ++in_deep;
    EXPECT_EQ(in_deep, 1u);

    // A link whose file is not there yet: the file is made where it points.
    fs::create_symlink("shared/later.txt", dir.path() / "g.txt");
    // lstat() fails on shared/later.txt, which ends the walk with that path as the target and
    // `exists` not set, so the new file goes there and g.txt stays a link.
    ASSERT_EQ(replace_with(dir.file("g.txt"), "made"), ReplaceStatus::ok);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.path() / "g.txt")));
    EXPECT_EQ(dir.read("shared/later.txt"), "made");
}

TEST(PosixSafeReplace, AReadOnlyFileOrALinkLoopIsNotReplaced) {
    TempDir dir;
    // No write bit for anyone is what counts (0555 & 0222 is 0), so the refusal holds when the
    // test runs as root, whom the kernel would let write. The bits are set to 0600 before the file
    // is read back, because 0000 would stop any other user.
    for (const mode_t mode : {0444u, 0400u, 0000u, 0555u}) {
        dir.write("ro.txt", "old");
        ASSERT_EQ(::chmod(dir.file("ro.txt").c_str(), mode), 0);
        EXPECT_EQ(replace_with(dir.file("ro.txt"), "new"), ReplaceStatus::read_only) << std::oct << mode;
        ::chmod(dir.file("ro.txt").c_str(), 0600);
        EXPECT_EQ(dir.read("ro.txt"), "old");
        fs::remove(dir.path() / "ro.txt");
    }
    // Each name leads to the other, so the walk is still at a link after LINK_LIMIT hops, and such
    // a target is reported as existing and read-only.
    fs::create_symlink("loop.b", dir.path() / "loop.a");
    fs::create_symlink("loop.a", dir.path() / "loop.b");
    EXPECT_EQ(replace_with(dir.file("loop.a"), "new"), ReplaceStatus::read_only);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.path() / "loop.a")));
    // ro.txt was removed in each round, so the two links are all that may be left; a third entry
    // would be a temporary file.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 2u);
}

// Replaces `target` with "new" in a child process running as `uid` with
// `group` as its only group: the child's exit status is 0 when the replace
// was ok, 2 when it was ok but not in place while `in_place` asked it, and
// 1 when it failed.
int replace_as(uid_t uid, gid_t group, const std::string& target, bool in_place) {
    // The ids are changed in a child because a root process that gives them up with setuid()
    // cannot take them back, and the test needs root for its next case.
    const pid_t child = ::fork();
    if (child == 0) {
        // setuid() comes last: after it the process may no longer set its groups. Exit status 3
        // tells that the ids could not be changed. The child leaves by _exit() throughout, so that
        // it never runs the exit handlers or flushes the output buffers copied from the test
        // process.
        if (::setgroups(1, &group) != 0 || ::setgid(group) != 0 || ::setuid(uid) != 0) ::_exit(3);
        FileReplacement replacement;
        if (replacement.create(system_files(), target, "file.$$$") != ReplaceStatus::ok) ::_exit(1);
        const bool wrote_in_place = replacement.in_place();
        replacement.out().write("new");
        if (replacement.commit() != ReplaceStatus::ok) ::_exit(1);
        ::_exit(wrote_in_place == in_place ? 0 : 2);
    }
    int status = 0;
    // -1 stands for a child that could not be started or waited for, or that a signal ended.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(PosixSafeReplace, AFileThatARenameWouldGiveAnotherOwnerOrGroupIsWrittenInPlace) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make files of other users";
    // The saver, an office colleague of the owner, and the office's group.
    constexpr uid_t OWNER = 23001, SAVER = 23002;
    constexpr gid_t OFFICE = 23003, SAVERS_OWN = 23004;
    struct Case {
        const char* what;
        uid_t owner;
        gid_t group;
        mode_t mode;
        gid_t saver_group;
        mode_t directory_mode;
        bool in_place;
    };
    // In the first two cases the saver's temporary file would belong to SAVER, not OWNER, and the
    // group bits of 0660 are what let the saver write. In the third the owner fits, but a process
    // outside OFFICE may not give a file that group. Only in the last do both ids match, so a
    // rename loses nothing.
    const Case cases[] = {
        {"another user's file of the office group", OWNER, OFFICE, 0660, OFFICE, 0777, true},
        {"the same in a directory with the sticky bit", OWNER, OFFICE, 0660, OFFICE, 01777, true},
        {"the saver's own file of a group the saver is not in", SAVER, OFFICE, 0666, SAVERS_OWN,
         0777, true},
        {"the saver's own file of the saver's group", SAVER, SAVERS_OWN, 0640, SAVERS_OWN, 0777,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // The directory belongs to the user running the test, root here, so SAVER needs its bits
        // for others to create a file in it.
        ASSERT_EQ(::chmod(dir.path().c_str(), c.directory_mode), 0);
        dir.write("f.txt", "old");
        const std::string file = dir.file("f.txt");
        ASSERT_EQ(::chown(file.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        // The inode tells the two ways apart: writing in place keeps it, while a rename brings in
        // the temporary file's, which differs because both files exist at the same time.
        const ino_t before = stat_of(file).st_ino;
        EXPECT_EQ(replace_as(SAVER, c.saver_group, file, c.in_place), 0);
        EXPECT_EQ(dir.read("f.txt"), "new");
        const struct stat after = stat_of(file);
        EXPECT_EQ(after.st_uid, c.owner);
        EXPECT_EQ(after.st_gid, c.group);
        EXPECT_EQ(after.st_mode & 07777, c.mode);
        EXPECT_EQ(after.st_ino == before, c.in_place);
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++files;
        EXPECT_EQ(files, 1u);
    }
}

// flock() locks belong to the open file, not to the process, so descriptors opened here shut out
// the replacement's own opens just as another run's would.
TEST(PosixSafeReplace, AnOldCopyOrATemporaryFileThatARunHoldsIsLeftToIt) {
    TempDir dir;
    dir.write("f.txt", "torn");
    dir.write("file-old.$$$", "old");
    dir.write("file-000000.$$$", "a live run's");
    // Another run's locks on both, as a run holds its own files.
    const int copy = ::open(dir.file("file-old.$$$").c_str(), O_RDONLY);
    const int temp = ::open(dir.file("file-000000.$$$").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(copy, LOCK_EX), 0);
    ASSERT_EQ(::flock(temp, LOCK_EX), 0);
    FileReplacement replacement;
    ASSERT_EQ(replacement.create(system_files(), dir.file("f.txt"), "file.$$$"), ReplaceStatus::ok);
    // Number 000000 is taken by the held file, so the next one is used.
    EXPECT_EQ(replacement.temp_name(), "file-000001.$$$");
    EXPECT_EQ(dir.read("f.txt"), "torn");
    EXPECT_EQ(dir.read("file-old.$$$"), "old");
    EXPECT_EQ(dir.read("file-000000.$$$"), "a live run's");
    replacement.abandon();
    // Once that run is gone (its locks with it), the next run puts the old
    // contents back and deletes the leftover.
    ::close(copy);
    ::close(temp);
    ASSERT_EQ(replacement.create(system_files(), dir.file("f.txt"), "file.$$$"), ReplaceStatus::ok);
    EXPECT_EQ(replacement.temp_name(), "file-000000.$$$");
    EXPECT_EQ(dir.read("f.txt"), "old");
    EXPECT_FALSE(dir.exists("file-old.$$$"));
    replacement.abandon();
    // A link under a fixed name is no leftover either.
    fs::create_symlink(dir.path() / "f.txt", dir.path() / "file-000000.$$$");
    // hold_unheld_file() opens with O_NOFOLLOW, so it fails on the link and never gets a lock
    // through it on f.txt.
    ASSERT_EQ(replacement.create(system_files(), dir.file("f.txt"), "file.$$$"), ReplaceStatus::ok);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.path() / "file-000000.$$$")));
    EXPECT_EQ(dir.read("f.txt"), "old");
}

TEST(PosixSafeReplace, TheOldCopyOfAWriteInPlaceInTheUsersOwnDirectoryIsPutBackFirst) {
    TempDir dir;
    TempDir state;
    const char* previous = std::getenv("XDG_STATE_HOME");
    // Copied, because the setenv() below may make the pointer from getenv() invalid.
    const std::string kept = previous != nullptr ? previous : "";
    ::setenv("XDG_STATE_HOME", state.path().c_str(), 1);
    dir.write("f.txt", "the new versi");
    // The id is made of the device and inode in hex (device 0x801 and inode 0x2a give "801-2a")
    // and is part of the old copy's name. It has to be asked of the file itself, once f.txt
    // exists.
    const ReplaceTarget target = system_files().replace_target(dir.path() / "f.txt");
    ASSERT_FALSE(target.id.empty());
    // own_directory() takes "kobiran" under XDG_STATE_HOME only when it is a real directory owned
    // by this user, as this one is.
    fs::create_directories(state.path() / "kobiran");
    state.write("kobiran/" + old_copy_name("file.$$$", target.id), "the old version");
    // A copy of another file is not this one's.
    state.write("kobiran/" + old_copy_name("file.$$$", "1-2"), "another file's");
    FileReplacement replacement;
    ASSERT_EQ(replacement.create(system_files(), dir.file("f.txt"), "file.$$$"), ReplaceStatus::ok);
    EXPECT_EQ(dir.read("f.txt"), "the old version");
    EXPECT_FALSE(state.exists("kobiran/" + old_copy_name("file.$$$", target.id)));
    EXPECT_EQ(state.read("kobiran/" + old_copy_name("file.$$$", "1-2")), "another file's");
    replacement.abandon();
    if (previous != nullptr) ::setenv("XDG_STATE_HOME", kept.c_str(), 1);
    else ::unsetenv("XDG_STATE_HOME");
}

TEST(PosixSafeReplace, TheTemporaryFileIsNeverOpenedThroughALink) {
    // Whatever name the temporary file gets, it is made with O_EXCL and
    // O_NOFOLLOW: a link at that name is an existing name.
    TempDir dir;
    dir.write("keep.txt", "the user's");
    const fs::path temp = dir.path() / "planted.$$$";
    fs::create_symlink(dir.path() / "keep.txt", temp);
    // Only the path is filled in: the open fails before anything of the target is given to the
    // file.
    ReplaceTarget target;
    target.path = dir.path() / "f.txt";
    WritableOpen created = system_files().create(temp, WriteMode::create_new, &target);
    EXPECT_FALSE(created.ok());
    EXPECT_TRUE(created.name_taken());
    EXPECT_EQ(dir.read("keep.txt"), "the user's");
    // A dangling one too.
    const fs::path dangling = dir.path() / "dangling.$$$";
    fs::create_symlink(dir.path() / "nowhere", dangling);
    // Without O_EXCL and O_NOFOLLOW, O_CREAT would follow this link and make the file "nowhere",
    // which the last check rules out.
    created = system_files().create(dangling, WriteMode::create_new, &target);
    EXPECT_FALSE(created.ok());
    EXPECT_TRUE(created.name_taken());
    EXPECT_FALSE(fs::exists(dir.path() / "nowhere"));
}

}  // namespace
}  // namespace kobiran
