/*
 * Runs DosTextReader and DosTextWriter against real files in a fresh temporary directory and
 * compares the exact bytes that come out. Reads follow one pattern: open a path directly or as a
 * snapshot, call read_line until it returns false, then ask at_end, read_failed or cut why it
 * stopped. Expected pieces come from hand-written tables or from model_read, a plain byte loop
 * that the buffered reader must match. Writer tests go through open, write and commit, and then
 * look at the finished file or at the reported failure.
 */
#include "dos/text_stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "faulty_files_fixture.h"
#include "temp_dir.h"

namespace kobiran {
namespace {

// Reads the file to its end in pieces of at most size - 1 bytes. Lines are built from last_length
// rather than from the terminator, so NUL bytes inside a piece survive the comparison.
std::vector<std::string> read_all(const std::string& path, std::size_t size,
                                  bool snapshot = false) {
    DosTextReader reader{system_files()};
    EXPECT_TRUE(snapshot ? reader.open_snapshot(path) : reader.open(path));
    std::vector<std::string> lines;
    std::vector<char> buffer(size);
    while (reader.read_line(buffer.data(), size)) {
        EXPECT_EQ(buffer[reader.last_length()], '\0');
        lines.emplace_back(buffer.data(), reader.last_length());
    }
    // A false from read_line could also mean a read error, so the end has to be confirmed
    // separately.
    EXPECT_TRUE(reader.at_end());
    EXPECT_EQ(reader.last_length(), 0u);
    return lines;
}

struct ReadCase {
    const char* name;
    std::string bytes;
    std::size_t size;
    std::vector<std::string> lines;
};

TEST(DosTextReader, ReadsPiecesDroppingCrAndStoppingAtCtrlZ) {
    // With a 255-byte buffer, 254 bytes fit beside the terminator, so 300 bytes come as 254, then
    // the remaining 46 with their line feed.
    const std::string long_line(300, 'x');
    // Literals such as "\x1a" "c" are split because a hex escape would otherwise swallow the
    // following hex digit. Texts holding NUL bytes carry an explicit length, since a plain literal
    // would end at the first NUL. For "ab\rcd\n" with size 4, the CR is skipped without using
    // room, giving "abc" and then "d\n".
    const ReadCase cases[] = {
        {"crlf lines", "abc\r\ndef\r\n", 255, {"abc\n", "def\n"}},
        {"300-byte line", long_line + "\r\nnext\r\n", 255,
         {std::string(254, 'x'), std::string(46, 'x') + "\n", "next\n"}},
        {"ctrl-z mid-file", "a\r\nb\x1a" "c\r\nd\r\n", 255, {"a\n", "b"}},
        {"ctrl-z at line start", "a\r\n\x1a" "b\r\n", 255, {"a\n"}},
        {"cr inside a line", "ab\rcd\r\n", 255, {"abcd\n"}},
        {"cr does not count towards the limit", "ab\rcd\n", 4, {"abc", "d\n"}},
        {"last line without line end", "abc\r\nlast", 255, {"abc\n", "last"}},
        {"empty line", "\r\n\n", 255, {"\n", "\n"}},
        {"empty file", "", 255, {}},
        {"only a CR", "\r", 255, {}},
        {"line exactly at the limit", "abc\n", 4, {"abc", "\n"}},
        {"shift-jis bytes unchanged", "\x95\xb6\x8e\x9a\r\n", 255, {"\x95\xb6\x8e\x9a\n"}},
        {"NUL bytes belong to the piece", std::string("a\0b\r\n\0\0\r\n", 9), 255,
         {std::string("a\0b\n", 4), std::string("\0\0\n", 3)}},
        {"NUL bytes count towards the limit", std::string("\0\0\0\0\r\n", 6), 4,
         {std::string(3, '\0'), std::string("\0\n", 2)}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        dir.write("in.txt", c.bytes);
        EXPECT_EQ(read_all(dir.file("in.txt"), c.size), c.lines) << c.name;
        EXPECT_EQ(read_all(dir.file("in.txt"), c.size, true), c.lines) << c.name << " (snapshot)";
    }
}

TEST(DosTextReader, ASnapshotReadsWhatTheFileHeldAndLetsTheFileGo) {
    TempDir dir;
    std::string bytes;
    for (int i = 0; i < 5000; ++i) bytes += "line " + std::to_string(i) + "\r\n";  // beyond one read
    // The Ctrl-Z comes right after a line end, so it adds no piece of its own and "after" must
    // never be returned.
    dir.write("in.txt", bytes + "\x1a" + "after");
    DosTextReader reader{system_files()};
    ASSERT_TRUE(reader.open_snapshot(dir.file("in.txt")));
    EXPECT_TRUE(reader.is_open());
    // The file may go or be replaced: the reader does not hold it.
    dir.write("other.txt", "other\r\n");
    // The path now leads to different contents; a reader that went back to it for more data would
    // return "other" instead of the numbered lines.
    std::filesystem::rename(dir.path() / "other.txt", dir.path() / "in.txt");
    char line[255];
    ASSERT_TRUE(reader.read_line(line, sizeof line));
    EXPECT_STREQ(line, "line 0\n");
    const std::int64_t second = reader.tell();
    for (int i = 1; i < 4000; ++i) ASSERT_TRUE(reader.read_line(line, sizeof line));
    EXPECT_STREQ(line, "line 3999\n");
    // Goes back almost 4000 lines, which must be served from what the snapshot took at opening.
    ASSERT_TRUE(reader.seek(second));
    ASSERT_TRUE(reader.read_line(line, sizeof line));
    EXPECT_STREQ(line, "line 1\n");
    int rest = 0;
    while (reader.read_line(line, sizeof line)) ++rest;
    EXPECT_EQ(rest, 4998);  // up to the Ctrl-Z
    EXPECT_TRUE(reader.at_end());
    ASSERT_TRUE(reader.seek(0));
    ASSERT_TRUE(reader.read_line(line, sizeof line));
    EXPECT_STREQ(line, "line 0\n");
    reader.close();
    EXPECT_FALSE(reader.is_open());
    EXPECT_FALSE(reader.read_line(line, sizeof line));
    EXPECT_FALSE(reader.open_snapshot(dir.file("missing.txt")));
}

// The reading rules byte by byte, to compare the buffered reader against.
std::vector<std::string> model_read(const std::string& bytes, std::size_t size) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : bytes) {
        if (c == '\x1a') break;
        // Skipped before the length is checked, so a CR neither fills a piece nor starts one.
        if (c == '\r') continue;
        line += c;
        // A piece that fills up just before its line feed leaves the "\n" as the next piece:
        // "abc\n" with size 4 gives "abc" and "\n". The size must be at least 2 for this check to
        // split anything.
        if (c == '\n' || line.size() == size - 1) {
            lines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The limit counts pieces, not lines, and 0 means no limit. cut() is true only if readable text
// follows the last kept piece. "abcd\r\nx\r\n" with limit 2 gives "abcd" and "\n", leaving "x", so
// it is cut; when only a Ctrl-Z and its tail follow, it is not.
TEST(DosTextReader, ASnapshotOfTheFirstPiecesHoldsThemAndTellsThatTheFileWentOn) {
    struct Case {
        const char* what;
        std::string file;
        std::size_t limit;
        std::vector<std::string> pieces;  // as read_line gives them with room for 4 bytes
        bool cut;
    };
    const std::string nul_bytes(200'000, '\0');  // one line, across several refills
    const Case cases[] = {
        {"fewer lines than the limit", "a\r\nb\r\n", 3, {"a\n", "b\n"}, false},
        {"as many lines as the limit", "a\r\nb\r\nc", 3, {"a\n", "b\n", "c"}, false},
        {"one line more", "a\r\nb\r\nc\r\nd\r\n", 3, {"a\n", "b\n", "c\n"}, true},
        {"long lines in pieces", "abcdefg\r\nhi\r\n", 3, {"abcd", "efg\n", "hi\n"}, false},
        {"a piece full just before its line end", "abcd\r\nx\r\n", 2, {"abcd", "\n"}, true},
        {"lone CR bytes count for nothing", "a\rb\rc\rd\re\r\nf", 2, {"abcd", "e\n"}, true},
        {"a Ctrl-Z after the last piece", "a\r\nb\r\n\x1a more", 2, {"a\n", "b\n"}, false},
        {"a file of NUL bytes", nul_bytes, 3,
         {std::string(4, '\0'), std::string(4, '\0'), std::string(4, '\0')}, true},
        {"no limit", "a\r\nb\r\nc\r\nd\r\n", 0, {"a\n", "b\n", "c\n", "d\n"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("in.txt", c.file);
        DosTextReader reader{system_files()};
        ASSERT_TRUE(reader.open_snapshot(dir.file("in.txt"), c.limit, 4));
        EXPECT_EQ(reader.cut(), c.cut);
        std::vector<std::string> pieces;
        // Four bytes and the terminator, matching the piece size of 4 given to open_snapshot, so
        // the pieces read are the pieces counted there.
        char buffer[5];
        while (reader.read_line(buffer, sizeof buffer)) pieces.emplace_back(buffer, reader.last_length());
        EXPECT_EQ(pieces, c.pieces);
        // Holds for cut snapshots too, so at_end alone does not tell that the whole file was read;
        // cut() does.
        EXPECT_TRUE(reader.at_end());
    }
}

TEST(DosTextReader, LargeFilesReadAcrossBufferRefillsLikeTheByteModel) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    const char alphabet[] = "abc\r\n\n\n ";
    TempDir dir;
    for (int round = 0; round < 2; ++round) {
        std::string bytes;  // a little more than the reader's 64 KiB read-ahead
        // The - 1 leaves out the literal's terminating NUL. Three of the eight characters are line
        // feeds, which keeps lines short and puts many line ends near the refill boundary.
        for (int i = 0; i < 70000; ++i) bytes += alphabet[random() % (sizeof alphabet - 1)];
        // Position 66000 lies past the first 65536 bytes, so the end mark is met only after a
        // refill.
        if (round == 1) bytes[66000] = '\x1a';
        dir.write("big.txt", bytes);
        for (std::size_t size : {2u, 5u, 255u}) {
            EXPECT_EQ(read_all(dir.file("big.txt"), size), model_read(bytes, size))
                << "round " << round << " size " << size;
        }
    }
}

TEST(DosTextReader, SeeksBackToARememberedPosition) {
    TempDir dir;
    dir.write("in.txt", "one\r\ntwo\r\nthree\x1a" "junk");
    DosTextReader reader{system_files()};
    ASSERT_TRUE(reader.open(dir.file("in.txt")));
    char buffer[255];
    ASSERT_TRUE(reader.read_line(buffer, sizeof buffer));
    const std::int64_t second = reader.tell();
    // The line came back as the four characters "one\n", yet took five bytes in the file. The
    // position must also ignore how far the reader has read ahead.
    EXPECT_EQ(second, 5);  // raw bytes, CR included
    ASSERT_TRUE(reader.read_line(buffer, sizeof buffer));
    ASSERT_TRUE(reader.read_line(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "three");
    EXPECT_FALSE(reader.read_line(buffer, sizeof buffer));
    EXPECT_TRUE(reader.at_end());

    // Seeking has to clear the end state left by the Ctrl-Z, or the next read would fail.
    ASSERT_TRUE(reader.seek(second));
    EXPECT_FALSE(reader.at_end());
    ASSERT_TRUE(reader.read_line(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "two\n");

    // The position moves along with the file: "two" was already read, so the new reader goes on
    // with "three".
    DosTextReader moved = std::move(reader);
    EXPECT_FALSE(reader.is_open());
    ASSERT_TRUE(moved.read_line(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "three");
}

TEST(DosTextReader, RefusesWhatItCannotDo) {
    TempDir dir;
    DosTextReader reader{system_files()};
    EXPECT_FALSE(reader.open(dir.file("missing.txt")));
    // Filled beforehand to show that a failed read leaves an empty string, not old text.
    char buffer[4] = "xyz";
    EXPECT_FALSE(reader.read_line(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "");
    dir.write("in.txt", "abc\n");
    ASSERT_TRUE(reader.open(dir.file("in.txt")));
    EXPECT_FALSE(reader.read_line(buffer, 1));  // no room for a byte
    EXPECT_FALSE(reader.seek(-1));
}

TEST(DosTextReader, AReadErrorIsNotTheEndOfTheFile) {
    TempDir dir;
    dir.write("in.txt", "first\r\nsecond\r\nthird\r\n");
    FaultyFiles files;
    // "first\r\n" takes bytes 0 to 6, so offset 10 comes after "sec".
    files.fail_reads("in.txt", 10);  // in the middle of "second"
    DosTextReader reader{system_files()};
    reader.read_through(files);
    ASSERT_TRUE(reader.open(dir.file("in.txt")));
    char buffer[255];
    ASSERT_TRUE(reader.read_line(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "first\n");
    // The bytes of "second" before the fault must not be passed off as a short last line.
    EXPECT_FALSE(reader.read_line(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "");
    // A loop on read_line stops the same way at the end and at an error; only these two flags tell
    // a caller whether the text is complete.
    EXPECT_FALSE(reader.at_end());
    EXPECT_TRUE(reader.read_failed());
    // It stays failed: nothing after the error is taken for the file's rest.
    EXPECT_FALSE(reader.read_line(buffer, sizeof buffer));
    EXPECT_TRUE(reader.read_failed());
    // Sought back, it reads again up to the error.
    ASSERT_TRUE(reader.seek(0));
    EXPECT_FALSE(reader.read_failed());
    ASSERT_TRUE(reader.read_line(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "first\n");
    EXPECT_FALSE(reader.read_line(buffer, sizeof buffer));
    EXPECT_TRUE(reader.read_failed());
    // Both passes must have met the fault; a single failure would mean the second pass only
    // repeated a remembered result.
    EXPECT_GE(files.failures_of("in.txt"), 2);

    // Without the fault the same file reads to its end.
    files.clear();
    ASSERT_TRUE(reader.open(dir.file("in.txt")));
    int lines = 0;
    while (reader.read_line(buffer, sizeof buffer)) ++lines;
    EXPECT_EQ(lines, 3);
    EXPECT_TRUE(reader.at_end());
    EXPECT_FALSE(reader.read_failed());
}

TEST(DosTextReader, OnlyARegularFileIsOpened) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "history.txt");
    dir.write("jwc_temp.txt", "hs 1\r\n");
    DosTextReader reader{system_files()};
    EXPECT_FALSE(reader.open(dir.file("history.txt")));
    EXPECT_EQ(reader.open_status(), OpenStatus::not_a_file);
    EXPECT_EQ(reader.open_kind(), FileKind::directory);
    EXPECT_FALSE(reader.is_open());
    // The same reader is used throughout, so each open must replace the status left by the one
    // before.
    EXPECT_FALSE(reader.open(dir.file("missing.txt")));
    EXPECT_EQ(reader.open_status(), OpenStatus::missing);
    ASSERT_TRUE(reader.open(dir.file("jwc_temp.txt")));
    EXPECT_EQ(reader.open_status(), OpenStatus::opened);
    EXPECT_EQ(reader.open_kind(), FileKind::regular);
    EXPECT_EQ(not_a_file_message("history.txt", FileKind::directory),
              "history.txt is not a file (a directory)");
}

TEST(DosTextWriter, WritesLineFeedsAsCrLfAndCommits) {
    TempDir dir;
    DosTextWriter writer;
    ASSERT_TRUE(writer.open(system_files(), dir.file("out.txt")));
    // A line is put together from two writes, so line feeds must be converted wherever they fall
    // in a piece.
    writer.write("ly");
    writer.write("f\ncn3\n");
    writer.write("\x95\xb6\n\n");
    EXPECT_TRUE(writer.ok());
    EXPECT_TRUE(writer.commit());
    EXPECT_FALSE(writer.is_open());
    EXPECT_EQ(dir.read("out.txt"), "lyf\r\ncn3\r\n\x95\xb6\r\n\r\n");
}

TEST(DosTextWriter, OpeningEmptiesAnOldFile) {
    TempDir dir;
    // Longer than the new text, so any part of the old file left behind would show.
    dir.write("out.txt", "old contents that are longer");
    DosTextWriter writer;
    ASSERT_TRUE(writer.open(system_files(), dir.file("out.txt")));
    writer.write("new\n");
    ASSERT_TRUE(writer.commit());
    EXPECT_EQ(dir.read("out.txt"), "new\r\n");
}

TEST(DosTextWriter, ReportsAFullDisk) {
    DosTextWriter writer;
    // On Linux this device opens normally but refuses writes with a disk-full error; systems
    // without it skip the test.
    if (!writer.open(system_files(), "/dev/full")) GTEST_SKIP() << "no /dev/full";
    writer.write(std::string(100000, 'x'));  // more than the stream buffer
    EXPECT_FALSE(writer.ok());
    EXPECT_FALSE(writer.commit());

    DosTextWriter small;
    ASSERT_TRUE(small.open(system_files(), "/dev/full"));
    small.write("a\n");  // still buffered: the failure shows at the flush
    EXPECT_FALSE(small.commit());
    EXPECT_FALSE(small.ok());
}

TEST(DosTextWriter, CannotCreateInAMissingDirectory) {
    TempDir dir;
    DosTextWriter writer;
    EXPECT_FALSE(writer.open(system_files(), dir.file("no/such/dir.txt")));
    // A writer that never opened must not report success, so checking commit alone is enough to
    // notice the failure.
    EXPECT_FALSE(writer.commit());
}

}  // namespace
}  // namespace kobiran
