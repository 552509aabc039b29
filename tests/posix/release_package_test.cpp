// The pieces of the Windows package that are made on this side: the zip
// archive, read back here by a reader of its own (the central directory and
// the local headers as the zip format lays them out), whose Japanese names
// must carry the UTF-8 flag; and the manual as HTML.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_command.h"
#include "temp_dir.h"

namespace kobiran {
namespace {

namespace fs = std::filesystem;

const std::string SOURCE = KOBIRAN_SOURCE_DIR;

// Reads a little-endian number of size bytes, at most 4 to fit the result. It starts at the
// highest byte and shifts it up: the bytes 00 08 give 0x0800. A read past the end throws through
// at(), so a truncated archive fails the test.
std::uint32_t le(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
    return value;
}

// One archive member as its two headers describe it. The local fields keep 0 and the empty name
// when no local header is found at the recorded offset, and the name comparison then fails.
struct ZipEntry {
    std::string name;
    std::uint32_t central_flags = 0;
    std::uint32_t local_flags = 0;
    std::string local_name;
};

// The entries of the archive from its end-of-central-directory record.
std::vector<ZipEntry> read_zip(const std::string& zip) {
    std::vector<ZipEntry> entries;
    // Searched from the back because this record closes the archive, after the members' data and
    // the central directory.
    const std::size_t end = zip.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos) return entries;
    const std::uint32_t count = le(zip, end + 10, 2);
    std::size_t at = le(zip, end + 16, 4);
    for (std::uint32_t i = 0; i < count; ++i) {
        // A wrong signature means the walk has lost its place. The entries found so far are
        // returned, and the list of names in the test shows what is lacking.
        if (zip.compare(at, 4, std::string("PK\x01\x02", 4)) != 0) break;
        ZipEntry e;
        e.central_flags = le(zip, at + 8, 2);
        const std::size_t name_length = le(zip, at + 28, 2);
        const std::size_t extra_length = le(zip, at + 30, 2);
        const std::size_t comment_length = le(zip, at + 32, 2);
        const std::size_t local = le(zip, at + 42, 4);
        e.name = zip.substr(at + 46, name_length);
        if (zip.compare(local, 4, std::string("PK\x03\x04", 4)) == 0) {
            e.local_flags = le(zip, local + 6, 2);
            // The fixed part of a local header is 30 bytes and the name follows it; its length is
            // read from this header, not taken from the central one.
            e.local_name = zip.substr(local + 30, le(zip, local + 26, 2));
        }
        entries.push_back(e);
        // A central header is 46 fixed bytes and three variable fields. Leaving out one of the
        // lengths would put the next signature check in the wrong place.
        at += 46 + name_length + extra_length + comment_length;
    }
    return entries;
}

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

bool ascii(const std::string& s) {
    // Without the cast, a byte such as 0xE3, the first of あ in UTF-8, would be negative where char
    // is signed and would pass for ASCII.
    for (const char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

TEST(ReleasePackage, JapaneseNamesInTheZipCarryTheUtf8Flag) {
    TempDir dir;
    const fs::path top = dir.path() / "kobiran";
    fs::create_directories(top / "kbrdat");
    write_file(top / "readme.txt", "read me\r\n");
    write_file(top / "kbrdat" / "history.txt", "#history\r\n");
    write_file(top / "kbrdat" / fs::path(u8"あ.TWD"), "/A\r\n");
    write_file(top / "kbrdat" / fs::path(u8"室名.TWD"), "/B\r\n");
    const std::string zip = dir.file("k.zip");
    const CommandResult r = run_command({SOURCE + "/scripts/pack-zip.py", zip, top.string()});
    ASSERT_TRUE(r.exited && r.status == 0) << r.output;

    const std::vector<ZipEntry> entries = read_zip(read_file(zip));
    std::vector<std::string> names;
    for (const ZipEntry& e : entries) {
        names.push_back(e.name);
        const bool flagged = (e.central_flags & 0x800) != 0;
        // Checked in both directions: a plain ASCII name must not carry the flag either.
        EXPECT_EQ(flagged, !ascii(e.name)) << e.name;
        EXPECT_EQ((e.local_flags & 0x800) != 0, flagged) << e.name;
        EXPECT_EQ(e.local_name, e.name);
    }
    // The order is part of the check: each directory comes before its contents, and あ (first byte
    // 0xE3) before 室 (0xE5).
    EXPECT_EQ(names, (std::vector<std::string>{"kobiran/", "kobiran/readme.txt", "kobiran/kbrdat/",
                                                "kobiran/kbrdat/history.txt", "kobiran/kbrdat/あ.TWD",
                                                "kobiran/kbrdat/室名.TWD"}));

    // And unzip, which takes a name without the flag in the DOS code page,
    // gives the names back as they were.
    const fs::path out = dir.path() / "out";
    fs::create_directory(out);
    const CommandResult u = run_command({"unzip", "-q", zip, "-d", out.string()},
                                        {{"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}});
    ASSERT_TRUE(u.exited && u.status == 0) << u.output;
    // The two files differ in content, so names exchanged during unpacking would show here.
    EXPECT_EQ(read_file(out / "kobiran" / "kbrdat" / fs::path(u8"室名.TWD")), "/B\r\n");
    EXPECT_EQ(read_file(out / "kobiran" / "kbrdat" / fs::path(u8"あ.TWD")), "/A\r\n");
}

// The text of an HTML page with its numeric character references resolved.
std::string html_text(const std::string& html) {
    std::string out;
    for (std::size_t i = 0; i < html.size(); ++i) {
        // Only hexadecimal references are resolved; tags and other text are copied as they stand,
        // so a phrase is found only where no tag splits it.
        if (html.compare(i, 3, "&#x") == 0) {
            const std::size_t semicolon = html.find(';', i);
            const char32_t c = static_cast<char32_t>(std::stoul(html.substr(i + 3, semicolon - i - 3), nullptr, 16));
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else if (c < 0x800) {
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                // Three bytes reach up to 0xFFFF. For 文, 0x6587, they are 0xE0 | 0x6, 0x80 | 0x16
                // and 0x80 | 0x07, that is E6 96 87.
                out += static_cast<char>(0xE0 | (c >> 12));
                out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
            // Stops on the semicolon; the loop's own increment then steps past it.
            i = semicolon;
        } else {
            out += html[i];
        }
    }
    return out;
}

TEST(ReleasePackage, TheManualAsHtml) {
    TempDir dir;
    const CommandResult r = run_command({SOURCE + "/scripts/make-manual-html.sh", dir.file("kobiran.html")});
    ASSERT_TRUE(r.exited && r.status == 0) << r.output;
    const std::string html = read_file(dir.path() / "kobiran.html");
    // rfind with position 0 can match only at the very start, so nothing may precede the doctype.
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(html.find("<meta charset=\"utf-8\"/>"), std::string::npos);
    const std::string text = html_text(html);
    for (const char* words : {"GETTING STARTED", "文字入力", "kobiran_cad", "to-shift-jis", "history.txt"})
        EXPECT_NE(text.find(words), std::string::npos) << words;
}

}  // namespace
}  // namespace kobiran
