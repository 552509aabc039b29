// The UTF-8 copy of a Shift-JIS file for the user's own editor, and the
// edited copy taken back.
#include "editor/editor_copy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "dos/cp932.h"
#include "dos/native_path.h"
#include "faulty_files_fixture.h"
#include "dos/safe_replace.h"
#include "temp_dir.h"

namespace kobiran {
namespace {

// Test texts are written in UTF-8 in this source and converted here. Line ends are ASCII and come
// through as they are, so each case still chooses its own CR LF or LF.
std::string sjis(const std::string& utf8) {
    return utf8_to_cp932(utf8);
}

TEST(EditorCopyText, ShiftJisLinesBecomeUtf8LinesOneForOne) {
    struct Case {
        const char* name;
        std::string sjis;
        const char* want;
    };
    // A CR is dropped only right before a LF, so "a\rb\r\n" loses its second CR and keeps the
    // first. The Ctrl-Z literals are split in two because a hex escape takes every hex digit after
    // it: "\x1ab" would be read as one escape, not as 0x1A and then "b".
    const Case cases[] = {
        {"CR LF", sjis("/事務\r\n会議室\r\n"), "/事務\n会議室\n"},
        {"LF alone", sjis("扉\n窓\n"), "扉\n窓\n"},
        {"no last line end", sjis("扉\r\n窓"), "扉\n窓"},
        {"empty lines stay lines", "\r\n\r\nx\r\n", "\n\nx\n"},
        {"a CR inside a line stays", "a\rb\r\n", "a\rb\n"},
        {"half-width katakana", "\xb1\xb2\r\n", "ｱｲ\n"},
        {"NEC row 13", "\x87\x40\x87\x90\r\n", "①≒\n"},
        {"Ctrl-Z stays a byte",
         "a\x1a"
         "b\r\n",
         "a\x1a"
         "b\n"},
        {"empty file", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto utf8 = utf8_copy_text(c.sjis);
        // Stops the test when there is no text, since the next line dereferences the optional.
        ASSERT_TRUE(utf8.has_value());
        EXPECT_EQ(*utf8, c.want);
    }
}

TEST(EditorCopyText, BytesWithoutACharacterGiveNoCopy) {
    // A lead byte without its second byte, and a pair no character has.
    for (const std::string& bytes : {std::string("ok\r\n\x82\r\n"), std::string("\x85\x40\r\n")}) {
        // In the first text the line "ok" converts and only the second is broken, since CR cannot
        // be the second byte after 0x82. The whole text must still give nullopt: no part of it is
        // handed out.
        EXPECT_FALSE(utf8_copy_text(bytes).has_value());
    }
}

TEST(EditorCopyText, Utf8LinesComeBackAsShiftJisLines) {
    struct Case {
        const char* name;
        const char* utf8;
        // The expected text has LF ends even though the file gets CR LF, because the CR is added
        // later, when the text is written. It is empty where a line fails.
        std::string want;
        int failed_line;
    };
    const Case cases[] = {
        {"lines", "/事務\n会議室\n", sjis("/事務\n会議室\n"), 0},
        {"CR LF from the editor", "扉\r\n窓\r\n", sjis("扉\n窓\n"), 0},
        {"no last line end", "扉\n窓", sjis("扉\n窓"), 0},
        {"byte-order mark", "\xef\xbb\xbf扉\n", sjis("扉\n"), 0},
        {"NEC row 13 and katakana", "①ｱ\n", "\x87\x40\xb1\n", 0},
        // Nothing Shift-JIS can hold: the first such line is named.
        {"emoji on line 3", "扉\n窓\n床😀\n𠮷\n", "", 3},
        {"no UTF-8", "a\n\xff\xfe\n", "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SjisText back = sjis_text_of(c.utf8);
        EXPECT_EQ(back.failed_line, c.failed_line);
        EXPECT_EQ(back.converted(), c.failed_line == 0);
        EXPECT_EQ(back.text, c.want);
    }
}

TEST(EditorCopyText, Utf8TextIsToldFromShiftJis) {
    struct Utf8Case {
        const char* name;
        std::string bytes;
        bool utf8;
    };
    // The cut case keeps 8 of the 9 bytes of three 3-byte characters, so the last one lacks its
    // final byte. The malformed forms are C0 AF, a two-byte spelling of "/", ED A0 80, which would
    // be U+D800, and F4 90 80 80, which would be U+110000. A byte-order mark is itself a
    // three-byte sequence, which is why it makes plain ASCII count as UTF-8.
    const Utf8Case cases[] = {
        {"UTF-8 with LF", "/事務\n事務室\n", true},
        {"UTF-8 with a byte order mark and CR LF", "\xef\xbb\xbf事務室\r\n", true},
        {"Shift-JIS", utf8_to_cp932("/事務\r\n事務室\r\n大会議室\r\n"), false},
        {"ASCII only", "/abc\r\nxyz\r\n", false},
        {"empty", "", false},
        {"UTF-8 cut inside a character", std::string("事務室").substr(0, 8), false},
        {"an over-long form",
         "a\xc0\xaf"
         "b",
         false},
        {"a surrogate", "\xed\xa0\x80", false},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", false},
        {"UTF-8 with one Shift-JIS byte", "事務室\x8e", false},
        {"a byte order mark before ASCII", "\xef\xbb\xbf/abc\r\n", true},
    };
    for (const Utf8Case& c : cases) EXPECT_EQ(is_utf8_text(c.bytes), c.utf8) << c.name;
}

TEST(EditorCopyText, FileNamesWithoutTheirDirectories) {
    EXPECT_EQ(sjis_file_name("history.txt"), "history.txt");
    EXPECT_EQ(sjis_file_name("c:\\jwc\\kbrdat\\history.txt"), "history.txt");
    // 表 ends in the byte of a backslash, which is no separator there.
    const std::string table = sjis("表.TWD");
    // 表 is 0x95 0x5C in Shift-JIS, and 0x5C is the backslash. A plain search for the last
    // backslash would stop inside the character and return ".TWD".
    EXPECT_EQ(sjis_file_name("c:\\jwc\\" + table), table);
}

// Gives each test an empty directory of its own as the current one, so the bare names below
// resolve there and the files can be counted.
class EditorCopyFiles : public ::testing::Test {
  protected:
    // Must stay declared before `cwd`, which is built from its path. Members are destroyed in
    // reverse order, so `cwd` also ends while the directory object still exists.
    TempDir dir;
    CurrentDirectory cwd{dir.path()};
    const std::string original = sjis("室名.TWD");
    const std::string copy_name = sjis("室名.TWD.utf8.txt");
    const std::string file = sjis("/事務\r\n会議室\r\n倉庫\r\n");

    /// The name as the file system has it (the program's names are Shift-JIS).
    static std::string native(const std::string& sjis_name) { return cp932_to_utf8(sjis_name); }

    /// How many files the directory holds.
    std::size_t files_in_dir() const {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++n;
        return n;
    }

    /// The copy made of `file`, checked.
    EditorCopy made_copy() {
        // Writes the original anew on every call, so a test may call this in a loop. The first
        // copy name has to be free by then, or the copy gets the "-2" name and the checks below
        // fail.
        dir.write(native(original), file);
        const MadeCopy made = make_editor_copy(original, system_files());
        EXPECT_EQ(made.status, MadeCopy::Status::made);
        EXPECT_EQ(made.copy.copy, copy_name);
        EXPECT_EQ(dir.read(native(copy_name)), "/事務\n会議室\n倉庫\n");
        // The result carries the bytes of both the copy and the file as they were at this moment;
        // taking the copy back compares against them.
        return made.copy;
    }
};

TEST_F(EditorCopyFiles, AnEditComesBackAsShiftJisWithCrLf) {
    const EditorCopy copy = made_copy();
    // Stands in for the editor: the same copy name, with one line inserted before the last.
    dir.write(native(copy_name), "/事務\n会議室\n応接室\n倉庫\n");
    const TakenBack back = take_back_editor_copy(copy, system_files());
    EXPECT_EQ(back.status, TakenBack::Status::replaced);
    EXPECT_EQ(dir.read(native(original)), sjis("/事務\r\n会議室\r\n応接室\r\n倉庫\r\n"));
    EXPECT_FALSE(dir.exists(native(copy_name)));
    // The one file left is the original.
    EXPECT_EQ(files_in_dir(), 1u) << "no temporary file left";
}

TEST_F(EditorCopyFiles, AnEditShiftJisCannotHoldLeavesTheFileAndKeepsTheCopy) {
    const EditorCopy copy = made_copy();
    const std::string edited = "/事務\n会議室😀\n倉庫\n";
    dir.write(native(copy_name), edited);
    const TakenBack back = take_back_editor_copy(copy, system_files());
    EXPECT_EQ(back.status, TakenBack::Status::not_converted);
    // Lines count from 1 and the emoji is in the second, so an editor can be opened again right
    // there.
    EXPECT_EQ(back.failed_line, 2);
    EXPECT_EQ(dir.read(native(original)), file);
    EXPECT_EQ(dir.read(native(copy_name)), edited);
}

TEST_F(EditorCopyFiles, AnUnchangedCopyLeavesTheFileByteForByte) {
    // LF line ends and a stray CR that a rewrite would change.
    const std::string odd = sjis("扉\n窓\r\r\n");
    dir.write(native(original), odd);
    const MadeCopy made = make_editor_copy(original, system_files());
    ASSERT_EQ(made.status, MadeCopy::Status::made);
    EXPECT_EQ(take_back_editor_copy(made.copy, system_files()).status, TakenBack::Status::unchanged);
    EXPECT_EQ(dir.read(native(original)), odd);
    EXPECT_FALSE(dir.exists(native(copy_name)));
}

TEST_F(EditorCopyFiles, ACopyKeptFromBeforeIsNeverOverwritten) {
    dir.write(native(copy_name), "an earlier edit\n");
    dir.write(native(original), file);
    const MadeCopy made = make_editor_copy(original, system_files());
    ASSERT_EQ(made.status, MadeCopy::Status::made);
    EXPECT_EQ(made.copy.copy, sjis("室名.TWD.utf8-2.txt"));
    EXPECT_EQ(dir.read(native(copy_name)), "an earlier edit\n");
}

TEST_F(EditorCopyFiles, WhenEveryNameIsTakenTheCopyIsNotMadeAndThatIsWhy) {
    dir.write(native(original), file);
    // Fills n = 1 to 100, every name that is tried, so the search has to give up instead of going
    // on to 101.
    for (int n = 1; n <= 100; ++n) dir.write(native(editor_copy_name(original, n)), "an earlier edit\n");
    const MadeCopy made = make_editor_copy(original, system_files());
    EXPECT_EQ(made.status, MadeCopy::Status::names_taken);
    EXPECT_EQ(made.copy.copy, sjis("室名.TWD.utf8-100.txt"));
    EXPECT_EQ(dir.read(native(editor_copy_name(original, 100))), "an earlier edit\n");
    // The 100 earlier copies and the original: the failed attempt added nothing.
    EXPECT_EQ(files_in_dir(), 101u);
    // One name free again: the copy is made under it.
    ASSERT_TRUE(system_files().delete_file(editor_copy_name(original, 57)));
    // Names are tried in rising order, so 57, the only gap, is the one found.
    EXPECT_EQ(make_editor_copy(original, system_files()).copy.copy, sjis("室名.TWD.utf8-57.txt"));
}

TEST_F(EditorCopyFiles, AFileThatDoesNotExistIsMadeOnlyWhenTheCopyHoldsSomething) {
    MadeCopy made = make_editor_copy(original, system_files());
    ASSERT_EQ(made.status, MadeCopy::Status::made);
    EXPECT_EQ(dir.read(native(copy_name)), "");
    EXPECT_TRUE(dir.exists(native(copy_name)));
    // The copy is as empty as it was written, which counts as unchanged, so opening a missing file
    // and leaving the editor creates nothing.
    EXPECT_EQ(take_back_editor_copy(made.copy, system_files()).status, TakenBack::Status::unchanged);
    EXPECT_FALSE(dir.exists(native(original)));

    // The first round removed its copy, so this one gets the same name again, and the write below
    // reaches the copy that `made` describes.
    made = make_editor_copy(original, system_files());
    dir.write(native(copy_name), "/新\n扉\n");
    EXPECT_EQ(take_back_editor_copy(made.copy, system_files()).status, TakenBack::Status::replaced);
    EXPECT_EQ(dir.read(native(original)), sjis("/新\r\n扉\r\n"));
}

TEST_F(EditorCopyFiles, AFileUtf8CannotHoldOrUtf8AlreadyIsHandedOverAsItIs) {
    // Each round overwrites the original with the next bytes: a pair without a character, plain
    // UTF-8, and UTF-8 with a byte-order mark.
    for (const std::string bytes : {"\x85\x40\r\n", "/事務\n事務室\n", "\xef\xbb\xbf/事務\r\n"}) {
        SCOPED_TRACE(bytes);
        dir.write(native(original), bytes);
        EXPECT_EQ(make_editor_copy(original, system_files()).status, MadeCopy::Status::as_it_is);
        EXPECT_FALSE(dir.exists(native(copy_name)));
        EXPECT_EQ(dir.read(native(original)), bytes);
    }
}

TEST_F(EditorCopyFiles, ACopyLeftUnreadableOrReplacedIsKeptAndTheFileStays) {
    // What the editor leaves under the copy's name: a copy with no read
    // permission (even where the system would let the program read it, as
    // root), one whose reading fails in the middle, or a directory. None of
    // them is taken for an unchanged copy and removed.
    struct Case {
        const char* name;
        TakenBack::Status want;
        FileKind kind;
    };
    const Case cases[] = {
        {"no read permission", TakenBack::Status::unreadable, FileKind::regular},
        {"a read error", TakenBack::Status::unreadable, FileKind::regular},
        {"a directory", TakenBack::Status::not_a_file, FileKind::directory},
        // A link or a second name put in the copy's place is never read
        // through: the file it leads to (a private key) never becomes the
        // edited file.
        {"a symbolic link", TakenBack::Status::not_a_file, FileKind::link},
        {"a hard link", TakenBack::Status::not_a_file, FileKind::linked_file},
    };
    // A real edit that would convert without trouble, so what stands under the copy's name, or how
    // it reads, is the only reason to refuse it.
    const std::string edited = "/事務\n会議室\n応接室\n倉庫\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needs the first copy name free, so every path through this loop, the skipped cases
        // included, removes what it put there.
        const EditorCopy copy = made_copy();
        FaultyFiles files;
        const std::filesystem::path copy_path = native_path(system_files(), copy_name);  // in the current directory
        const std::string_view kind = c.name;
        const std::filesystem::path secret = dir.path() / "secret.txt";
        if (kind == "a directory") {
            std::filesystem::remove(copy_path);
            std::filesystem::create_directory(copy_path);
        } else if (kind == "a symbolic link" || kind == "a hard link") {
            // The link's target holds the very text of a good edit. If it were read through the
            // link, the result would be `replaced`, so the check cannot pass merely because the
            // content was bad.
            dir.write("secret.txt", edited);
            // A link cannot be created over an existing name, so the copy has to go first.
            std::filesystem::remove(copy_path);
            // With an error code the calls report a refusal here instead of throwing and ending
            // the test.
            std::error_code refused;
            if (kind == "a symbolic link")
                std::filesystem::create_symlink(secret, copy_path, refused);
            else
                std::filesystem::create_hard_link(secret, copy_path, refused);
            if (refused) continue;  // a platform that makes no such link
        } else {
            dir.write(native(copy_name), edited);
        }
        if (std::string_view(c.name) == "a read error") files.fail_reads(copy_name, 5);
        if (std::string_view(c.name) == "no read permission") {
            std::filesystem::permissions(copy_path, std::filesystem::perms::none);
            // Asks for the bits the system reports after the change: 0444 covers reading by owner,
            // group and others. If one is still set, the case cannot be set up here and is
            // skipped.
            if ((system_files().open_for_reading(copy_name).permission_bits & 0444) != 0) {
                // Permissions come back before the removal, since some systems refuse to delete a
                // file that allows no writing.
                std::filesystem::permissions(copy_path, std::filesystem::perms::owner_all);
                std::filesystem::remove(copy_path);
                continue;  // a platform without permission bits for reading
            }
        }
        // Goes through `files`, not system_files(), so that the read error set up above takes
        // effect.
        const TakenBack back = take_back_editor_copy(copy, files);
        EXPECT_EQ(back.status, c.want);
        EXPECT_EQ(back.kind, c.kind);
        EXPECT_EQ(dir.read(native(original)), file);
        // exists() follows a symbolic link, so for that case this shows that both the link and its
        // target are still there.
        EXPECT_TRUE(std::filesystem::exists(copy_path));
        if (std::filesystem::is_directory(copy_path) || kind == "a symbolic link" ||
            kind == "a hard link") {
            // Removing a link takes away the link alone, so the target is removed separately. In
            // the directory case there is no such target, and remove() just returns false.
            std::filesystem::remove(copy_path);
            std::filesystem::remove(secret);
        } else {
            // The copy may have no permissions at this point, and the test has to read it to see
            // that the edit survived.
            std::filesystem::permissions(copy_path, std::filesystem::perms::owner_all);
            EXPECT_EQ(dir.read(native(copy_name)), edited);
            std::filesystem::remove(copy_path);
        }
    }
}

TEST_F(EditorCopyFiles, AFileChangedWhileTheEditorRanStaysAsItWasLeftAndTheCopyIsKept) {
    // Another run or user changes the file meanwhile: its change is kept,
    // the edit stays in the copy; a file read back unchanged is replaced.
    struct Case {
        const char* name;
        bool existed;                   // the file was there when the copy was made
        std::optional<std::string> now;  // the file when the edit comes back; nullopt: gone
        TakenBack::Status want;
    };
    const std::string other = sjis("/事務\r\n社長室\r\n会議室\r\n倉庫\r\n");
    // What decides is the content, not the time or the writer: the same bytes written again still
    // allow the replacement. A file that was there and is gone counts as changed, while one
    // missing both times is created.
    const Case cases[] = {
        {"rewritten by another run", true, other, TakenBack::Status::changed},
        {"one byte more", true, file + "\r\n", TakenBack::Status::changed},
        {"removed", true, std::nullopt, TakenBack::Status::changed},
        {"made while it was missing", false, other, TakenBack::Status::changed},
        {"the same bytes written again", true, file, TakenBack::Status::replaced},
        {"still missing", false, std::nullopt, TakenBack::Status::replaced},
    };
    const std::string edited = "/事務\n会議室\n応接室\n倉庫\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, so that `existed` alone decides whether the copy is
        // made from a file or from nothing.
        std::filesystem::remove(native_path(system_files(), original));
        if (c.existed) dir.write(native(original), file);
        const MadeCopy made = make_editor_copy(original, system_files());
        ASSERT_EQ(made.status, MadeCopy::Status::made);
        dir.write(native(copy_name), edited);
        // The change happens after the copy is made and before it is taken back, the time in which
        // the editor would be running.
        std::filesystem::remove(native_path(system_files(), original));
        if (c.now) dir.write(native(original), *c.now);

        EXPECT_EQ(take_back_editor_copy(made.copy, system_files()).status, c.want);
        if (c.want == TakenBack::Status::changed) {
            // A removed file has to stay removed: the edit must not bring it back.
            EXPECT_EQ(dir.exists(native(original)), c.now.has_value());
            if (c.now) {
                EXPECT_EQ(dir.read(native(original)), *c.now);
            }
            EXPECT_EQ(dir.read(native(copy_name)), edited);
        } else {
            // Both replaced cases end with the same text, whether the file was overwritten or
            // newly created.
            EXPECT_EQ(dir.read(native(original)), sjis("/事務\r\n会議室\r\n応接室\r\n倉庫\r\n"));
            EXPECT_FALSE(dir.exists(native(copy_name)));
        }
        // Frees the copy name for the next case where the copy was kept. Where it is already gone,
        // this does nothing.
        std::filesystem::remove(native_path(system_files(), copy_name));
    }
}

TEST_F(EditorCopyFiles, AFileThatCannotBeReadGetsNoCopy) {
    // An empty copy of a file that is there would let the edit replace the
    // file's whole text.
    dir.write(native(original), file);
    FaultyFiles files;
    // The file exists and opens as usual, but its reading fails, which must not be taken for an
    // empty or missing file.
    files.fail_reads(original, 4);
    EXPECT_EQ(make_editor_copy(original, files).status, MadeCopy::Status::not_read);
    EXPECT_FALSE(dir.exists(native(copy_name)));
    // The same name now becomes a directory, so the file has to be removed first. The kind is
    // reported along with the status, to let the caller say what stands there.
    std::filesystem::remove(native_path(system_files(), original));
    std::filesystem::create_directory(native_path(system_files(), original));
    const MadeCopy made = make_editor_copy(original, system_files());
    EXPECT_EQ(made.status, MadeCopy::Status::not_a_file);
    EXPECT_EQ(made.kind, FileKind::directory);
    EXPECT_FALSE(dir.exists(native(copy_name)));
}

}  // namespace
}  // namespace kobiran
