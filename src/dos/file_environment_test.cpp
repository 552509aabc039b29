// The file environment: the system's operations as the program uses them,
// and the faults the tests' environment puts on named files.
#include "dos/file_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dos/safe_replace.h"
#include "dos/text_stream.h"
#include "faulty_files_fixture.h"
#include "temp_dir.h"

namespace kobiran {
namespace {

// Tests ok() first, because a refused open leaves `file` null. A failed open and a failed write
// both come back as false, so a caller that must tell them apart has to check ok() itself.
bool write_all(WritableOpen& opened, std::string_view bytes) {
    return opened.ok() && opened.file->write(bytes.data(), bytes.size());
}

TEST(SystemFiles, ADirectoryIsListedAndANameLookedAt) {
    TempDir dir;
    FileEnvironment& files = system_files();
    dir.write("a.txt", "a");
    std::filesystem::create_directory(dir.path() / "Sub");
    std::optional<std::vector<std::filesystem::path>> names = files.list_directory(dir.path());
    ASSERT_TRUE(names.has_value());
    // The listing comes in no given order, so it is sorted before comparing. "Sub" sorts ahead of
    // "a.txt" because capital letters have lower codes than small ones.
    std::sort(names->begin(), names->end());
    EXPECT_EQ(*names, (std::vector<std::filesystem::path>{"Sub", "a.txt"}));
    // An empty directory gives a list with no names in it, while a directory that cannot be read
    // gives no list at all. Comparing with an empty vector tells the two apart, since an optional
    // without a value equals no vector.
    EXPECT_EQ(files.list_directory(dir.path() / "Sub"), std::vector<std::filesystem::path>{});
    EXPECT_FALSE(files.list_directory(dir.path() / "none").has_value());
    struct Case {
        const char* name;
        bool follow_links;
        NameKind kind;
    } const cases[] = {
        {"a.txt", false, NameKind::other},     {"a.txt", true, NameKind::other},
        {"Sub", false, NameKind::directory},   {"Sub", true, NameKind::directory},
        {"none", false, NameKind::nothing},    {"none", true, NameKind::nothing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(files.look(dir.path() / c.name, c.follow_links), c.kind)
            << c.name << (c.follow_links ? " (links followed)" : "");
}

// The steps share a.txt and build on each other: the refused create_new must leave the old
// contents whole for the write_over step, which in turn leaves the "cut" that the last step
// empties. Moving a block changes what the later ones should read.
TEST(SystemFiles, EachWayOfOpeningForWritingDoesWhatItSays) {
    TempDir dir;
    FileEnvironment& files = system_files();
    dir.write("a.txt", "the old contents");

    // Created new: never over a name that is taken.
    WritableOpen taken = files.create_new(dir.file("a.txt"));
    EXPECT_FALSE(taken.ok());
    EXPECT_TRUE(taken.name_taken());
    EXPECT_FALSE(taken.error_text.empty());
    EXPECT_EQ(dir.read("a.txt"), "the old contents");
    WritableOpen fresh = files.create_new(dir.file("b.txt"));
    ASSERT_TRUE(write_all(fresh, "new"));
    EXPECT_TRUE(fresh.file->sync());
    EXPECT_TRUE(fresh.file->close());
    EXPECT_FALSE(fresh.file->write("x", 1)) << "a closed file takes nothing";
    EXPECT_EQ(dir.read("b.txt"), "new");

    // Written over from its start, the rest kept until it is cut.
    WritableOpen over = files.create(dir.path() / "a.txt", WriteMode::write_over);
    ASSERT_TRUE(write_all(over, "THE"));
    ASSERT_TRUE(over.file->close());
    // Three bytes went over the first three of "the old contents" and the other 13 stayed, which
    // shows that write_over starts at offset 0 and does not empty the file.
    EXPECT_EQ(dir.read("a.txt"), "THE old contents");
    over = files.create(dir.path() / "a.txt", WriteMode::write_over);
    ASSERT_TRUE(write_all(over, "cut"));
    // Without this cut the file would read "cut old contents", as the write replaces only the
    // bytes it covers.
    ASSERT_TRUE(over.file->truncate(3));
    ASSERT_TRUE(over.file->close());
    EXPECT_EQ(dir.read("a.txt"), "cut");
    // write_over needs a file that is there: a missing one is an error, and the failed open must
    // not leave a new empty file behind.
    EXPECT_FALSE(files.create(dir.path() / "none.txt", WriteMode::write_over).ok());
    EXPECT_FALSE(dir.exists("none.txt"));

    // Emptied when it is there.
    WritableOpen emptied = files.create_or_empty(dir.file("a.txt"));
    ASSERT_TRUE(emptied.ok());
    ASSERT_TRUE(emptied.file->close());
    EXPECT_EQ(dir.read("a.txt"), "");
}

TEST(SystemFiles, ARenameToANewNameNeverGoesOverOneThatIsThere) {
    TempDir dir;
    FileEnvironment& files = system_files();
    dir.write("from.txt", "from");
    dir.write("to.txt", "to");
    std::string error;
    EXPECT_FALSE(files.rename(dir.path() / "from.txt", dir.path() / "to.txt", false, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(dir.read("to.txt"), "to");
    // The same two names again with `over` set. This works only because the refused rename before
    // it left from.txt in its place.
    EXPECT_TRUE(files.rename(dir.path() / "from.txt", dir.path() / "to.txt", true, error));
    EXPECT_EQ(dir.read("to.txt"), "from");
    EXPECT_FALSE(dir.exists("from.txt"));
    EXPECT_TRUE(files.rename(dir.path() / "to.txt", dir.path() / "new.txt", false, error));
    EXPECT_EQ(dir.read("new.txt"), "from");

    const FileStamp stamp = files.file_stamp(dir.file("new.txt"));
    EXPECT_TRUE(stamp.exists);
    // The four bytes of "from", carried through both renames.
    EXPECT_EQ(stamp.size, 4);
    EXPECT_TRUE(files.delete_file(dir.file("new.txt")));
    EXPECT_FALSE(files.file_stamp(dir.file("new.txt")).exists);
    EXPECT_FALSE(files.delete_file(dir.file("new.txt")));
}

// The limit counts the bytes of the file over all its writes. With room for 4, "ab" fits whole,
// then "cdef" gets only "cd" in before it fails, so the file ends as "abcd".
TEST(FaultyFiles, AFullDiskTakesTheBytesThatFitAndFailsTheWriteWithNoSpace) {
    TempDir dir;
    FaultyFiles files;
    files.fill_disk("out.txt", 4);
    WritableOpen out = files.create_new(dir.file("out.txt"));
    ASSERT_TRUE(out.ok());
    EXPECT_TRUE(out.file->write("ab", 2));
    // Cleared first, so that the ENOSPC checked below can only come from this write.
    errno = 0;
    EXPECT_FALSE(out.file->write("cdef", 4));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_TRUE(out.file->close());
    EXPECT_EQ(dir.read("out.txt"), "abcd");

    // A text writer says so, and other names have room.
    DosTextWriter writer;
    ASSERT_TRUE(writer.open(files, dir.file("out.txt")));
    // The limit of 4 still holds for this name, and the line takes 8 bytes once its "\n" is
    // written as "\r\n". The result of write() is not looked at here: the failure has to show in
    // commit().
    writer.write("a line\n");
    EXPECT_FALSE(writer.commit());
    DosTextWriter other;
    ASSERT_TRUE(other.open(files, dir.file("other.txt")));
    other.write("a line\n");
    EXPECT_TRUE(other.commit());
    EXPECT_EQ(dir.read("other.txt"), "a line\r\n");

    // A limit set while the file is open holds from then on.
    WritableOpen late = files.create_new(dir.file("late.txt"));
    ASSERT_TRUE(write_all(late, "12345"));
    // Five bytes are in the file already and they count towards the 6: of "67" only the "6" still
    // fits, which gives "123456".
    files.fill_disk("late.txt", 6);
    EXPECT_FALSE(late.file->write("67", 2));
    late.file->close();
    EXPECT_EQ(dir.read("late.txt"), "123456");
}

// One row of the table of faults below. `call` is a plain function pointer, so its lambdas can
// capture nothing and must get the environment and the directory as arguments. Each is run several
// times on the same directory, so it has to leave "f.txt" fit for the next round.
struct OperationFault {
    const char* name;
    FileOperation operation;
    // The operation on "f.txt" in `dir`, as the program calls it: true when it
    // went as it would without faults.
    bool (*call)(FaultyFiles& files, TempDir& dir);
};

TEST(FaultyFiles, AnOperationFailsOnItsFileFromTheGivenCallOnAndNowhereElse) {
    const OperationFault cases[] = {
        {"open", FileOperation::open,
         [](FaultyFiles& files, TempDir& dir) {
             return files.open_for_reading(dir.file("f.txt")).ok();
         }},
        {"read", FileOperation::read,
         [](FaultyFiles& files, TempDir& dir) {
             return read_whole_file(files, dir.file("f.txt")).ok();
         }},
        {"create", FileOperation::create,
         [](FaultyFiles& files, TempDir& dir) {
             WritableOpen out = files.create_or_empty(dir.file("f.txt"));
             // When the create is refused, write_all gives false and the && stops there, so
             // close() is not called through a null `file`.
             return write_all(out, "f") && out.file->close();
         }},
        {"write", FileOperation::write,
         [](FaultyFiles& files, TempDir& dir) {
             // The same calls as in the create case, but with the fault set on the write.
             WritableOpen out = files.create_or_empty(dir.file("f.txt"));
             return write_all(out, "f") && out.file->close();
         }},
        {"sync", FileOperation::sync,
         [](FaultyFiles& files, TempDir& dir) {
             DosTextWriter out;
             out.open(files, dir.file("f.txt"));
             out.write("f");
             // The result comes from commit() alone, so a refused sync must make the commit fail
             // even though the bytes themselves could be written.
             return out.commit();
         }},
        {"rename", FileOperation::rename,
         [](FaultyFiles& files, TempDir& dir) {
             // Written anew each round, since a rename that succeeds takes g.txt away. The fault
             // is set on the target, f.txt, not on this source.
             dir.write("g.txt", "g");
             return files.replace_file(dir.file("g.txt"), dir.file("f.txt"));
         }},
        {"remove", FileOperation::remove,
         [](FaultyFiles& files, TempDir& dir) {
             const bool removed = files.delete_file(dir.file("f.txt"));
             // Puts the file back for the next round, after the result is saved. Otherwise the
             // second delete would fail for want of a file, not because of the fault, and the one
             // after clear() would fail too.
             dir.write("f.txt", "f");
             return removed;
         }},
        {"lock", FileOperation::lock,
         [](FaultyFiles& files, TempDir& dir) {
             FileLock lock;
             return files.lock(lock, dir.file("f.txt")) == FileLock::Result::locked;
         }},
        {"stat", FileOperation::stat,
         [](FaultyFiles& files, TempDir& dir) {
             // A stamp carries no error here: a file that cannot be looked at reads as one that
             // does not exist.
             return files.file_stamp(dir.file("f.txt")).exists;
         }},
    };
    for (const OperationFault& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory and environment for each case, so that no fault or count of calls
        // carries over from the case before.
        TempDir dir;
        dir.write("f.txt", "f");
        FaultyFiles files;
        // The 2 is the first call to fail, counted over the rounds: round one uses up call 1,
        // round two meets the fault. A lambda that used its operation on f.txt twice in a round
        // could fail in the first already.
        files.fail(c.operation, "f.txt", EACCES, 2);
        errno = 0;
        EXPECT_TRUE(c.call(files, dir)) << "the first call goes as always";
        EXPECT_FALSE(c.call(files, dir)) << "the second fails";
        EXPECT_FALSE(c.call(files, dir)) << "and so does every later one";
        EXPECT_GE(files.calls_of(c.operation, "f.txt"), 3);
        files.clear();
        // Also shows that the failures came from the faults and not from a file that the earlier
        // rounds had spoilt.
        EXPECT_TRUE(c.call(files, dir)) << "no faults after clear()";
    }
}

TEST(FaultyFiles, AFailedLockAndAFailedRenameSayWhy) {
    TempDir dir;
    dir.write("history.txt", "h");
    dir.write("history.$$$", "new");
    FaultyFiles files;
    // With no call number given, the fault holds from the first call.
    files.fail(FileOperation::lock, "history.txt", ENOLCK);
    files.fail(FileOperation::rename, "history.txt", EXDEV);
    FileLock lock;
    EXPECT_EQ(files.lock(lock, dir.file("history.txt")), FileLock::Result::failed);
    EXPECT_FALSE(lock.locked());
    EXPECT_EQ(lock.error(), std::strerror(ENOLCK));
    std::string error;
    EXPECT_FALSE(files.replace_file(dir.file("history.$$$"), dir.file("history.txt"), &error));
    EXPECT_EQ(error, std::strerror(EXDEV));
    // A refused rename must lose neither side: the target keeps its old contents and the new file
    // still stands under its own name.
    EXPECT_EQ(dir.read("history.txt"), "h");
    EXPECT_EQ(dir.read("history.$$$"), "new");
}

TEST(FaultyFiles, AReplaceMeetsTheFaultsOfItsTemporaryFiles) {
    TempDir dir;
    dir.write("jwc_temp.txt", "the CAD's");
    FaultyFiles files;
    // The pattern stands for the temporary files made for the replacement. With room for 0 bytes
    // they can still be created, being empty, so create() succeeds and the full disk shows only at
    // commit().
    files.fill_disk("jwc_temp-*.$$$", 0);
    FileReplacement replacement;
    ASSERT_EQ(replacement.create(files, dir.file("jwc_temp.txt"), "jwc_temp.$$$"), ReplaceStatus::ok);
    replacement.out().write("the answer\n");
    EXPECT_EQ(replacement.commit(), ReplaceStatus::not_written);
    EXPECT_EQ(dir.read("jwc_temp.txt"), "the CAD's");

    // A refused rename leaves the file to be written over in place, after
    // a copy of it is renamed beside it: with both refused it stays.
    files.clear();
    files.fail(FileOperation::rename, "jwc_temp-*.$$$", EACCES);
    ASSERT_EQ(replacement.create(files, dir.file("jwc_temp.txt"), "jwc_temp.$$$"), ReplaceStatus::ok);
    replacement.out().write("the answer\n");
    // A different status from the full disk above: there the new contents could not be written,
    // here they could not be put in the file's place. In both cases the file keeps what it had.
    EXPECT_EQ(replacement.commit(), ReplaceStatus::not_replaced);
    EXPECT_EQ(replacement.error(), std::strerror(EACCES));
    EXPECT_EQ(dir.read("jwc_temp.txt"), "the CAD's");
    replacement.abandon();
}

TEST(FaultyFiles, AFileIsChosenByItsNameAPatternOrItsPath) {
    TempDir dir;
    // A pattern has to match the whole last part of the path, whatever the directory:
    // "history.txt" does not choose "ahistory.txt", "*.TWD" does not choose a name that goes on
    // after ".TWD", and "history-*.$$$" needs the "-".
    const struct {
        const char* name;
        std::filesystem::path file;
        bool chosen;
    } cases[] = {
        {"history.txt", dir.path() / "history.txt", true},
        {"history.txt", dir.path() / "sub" / "history.txt", true},
        {"history.txt", dir.path() / "ahistory.txt", false},
        {"history-*.$$$", dir.path() / "history-000000.$$$", true},
        {"history-*.$$$", dir.path() / "history-k3x9q0.$$$", true},
        {"history-*.$$$", dir.path() / "history.$$$", false},
        {"*", dir.path() / "anything", true},
        {"*.TWD", dir.path() / "room.TWD", true},
        {"*.TWD", dir.path() / "room.TWD.utf8.txt", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names_file(c.file, c.name), c.chosen) << c.name << " " << c.file;
    EXPECT_TRUE(names_file(native_path(system_files(), dir.file("history.txt")), dir.file("history.txt")));
    // A name given with its directory chooses that one path only. The bare "history.txt" in the
    // table does choose the file in "sub".
    EXPECT_FALSE(names_file(native_path(system_files(), dir.file("sub/history.txt")), dir.file("history.txt")));
}

}  // namespace
}  // namespace kobiran
