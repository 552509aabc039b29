/*
 * Checks how a dictionary file is opened, indexed, counted and closed, by loading small files
 * written on the spot and looking at the Dictionary that results. The line functions are tested on
 * tables of cases, written in UTF-8 and turned into Shift-JIS because the rules under test concern
 * bytes. The fixture tests load into dict_, often twice in a row, since what an earlier loading
 * leaves behind matters as much as what the new one finds. Messages gather in messages_ and are
 * compared as a whole list, so an extra one fails a test too. Read errors come from a FaultyFiles
 * that the stream is told to read through.
 */
#include "compose/dictionary_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "compose/dictionary_fixture.h"
#include "compose/dictionary_texts.h"
#include "builtin_data_dir.h"
#include "faulty_files_fixture.h"

namespace kobiran {
namespace {

using DictionaryFile = DictionaryFixture;

// A label has room for four bytes, not four characters. In "/abc漢字" the bytes a, b and c fill
// three places and 漢 would start at the fourth, so a blank stands there; in "/ab和" the character
// starts at the third and just fits.
TEST(SectionLabel, FirstFourBytesWithoutSplittingACharacter) {
    struct Case {
        const char* header;  // UTF-8; converted to Shift-JIS
        const char* label;
    } const cases[] = {
        {"/和室", "和室"},     {"/a", "a   "},     {"/abc漢字", "abc "},
        {"/和室洋室", "和室"}, {"/和a室", "和a "}, {"/ab和", "ab和"},
        {"/", "    "},         {"/ｱｲｳｴｵ", "ｱｲｳｴ"},  // half-width katakana take one byte each
        {"/a\n", "a   "},      {"/a\r\n", "a   "},
    };
    for (const Case& c : cases) {
        const SectionLabel label = section_label_of(utf8_to_cp932(c.header));
        EXPECT_EQ(utf8_of(label.data()), c.label) << c.header;
        // The fifth byte ends the label, which lets data() be read as a C string here and by the
        // callers.
        EXPECT_EQ(label[SECTION_LABEL_BYTES], '\0') << c.header;
    }
    // A first byte whose second byte is missing ends the label: no broken pair.
    EXPECT_STREQ(section_label_of("/ab\x8e\n").data(), "ab  ");
    // With no line end at all, the byte after the lead byte is past the end of the text;
    // section_label_of takes that as NUL, and so as the line's end.
    EXPECT_STREQ(section_label_of("/ab\x8e").data(), "ab  ");
    // The length 5 is needed: built from the literal alone, the string would stop at the NUL, and
    // "bc" would never reach the function to be ignored.
    EXPECT_STREQ(section_label_of(std::string("/a\0bc", 5)).data(), "a   ");
}

// A lone "/" is a header with an empty label, and "//" is never one. The first byte decides, so a
// blank before the slash makes an ordinary line.
TEST(DictionaryLines, HeadersAndPageBreaks) {
    struct Case {
        std::string line;
        bool header;
        bool page_break;
    } const cases[] = {
        {"/room\n", true, false}, {"/\n", true, false}, {"/", true, false},
        {"//\n", false, true},    {"//x", false, true}, {"a/b\n", false, false},
        {"\n", false, false},     {"", false, false},   {" /x\n", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_section_header(c.line), c.header) << c.line;
        EXPECT_EQ(is_page_break(c.line), c.page_break) << c.line;
    }
}

TEST(DictionaryLines, TextMatchesOnlyOnCharacterBoundaries) {
    struct Case {
        const char* line;  // UTF-8
        const char* text;
        bool found;
    } const cases[] = {
        {"会議室\n", "議室", true}, {"会議室\n", "会議室", true}, {"会議室\n", "応接", false},
        {"ア\n", "A", false},  // ア is 0x83 0x41: its second byte is no "A"
        {"Aア\n", "A", true},       {"xyz", "yz", true},          {"xyz", "xyzw", false},
        {"abc", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(line_contains_text(utf8_to_cp932(c.line), utf8_to_cp932(c.text)), c.found)
            << c.line << " / " << c.text;
    // The line ends at its NUL, so "cd" behind it is not found, although a plain search of the
    // five bytes would find it.
    EXPECT_FALSE(line_contains_text(std::string("ab\0cd", 5), "cd"));
}

TEST_F(DictionaryFile, IndexesHeadersWithTheirPositionsLinesAndLabels) {
    ASSERT_EQ(load_lines({"前書き", "説明", "です", "まだ", "/和室", "六畳", "//", "八畳", "/a",
                          "/abc漢字", "床"}),
              0);
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(dict_.dictionary_open());
    ASSERT_EQ(dict_.section_count, 3);
    // Headers on lines 5, 9 and 10; the "//" line counts as a line read.
    EXPECT_EQ(dict_.section_line[0], 5);
    EXPECT_EQ(dict_.section_line[1], 9);
    EXPECT_EQ(dict_.section_line[2], 10);
    const std::string file = sjis_dos_file({"前書き", "説明", "です", "まだ"});
    // The position is taken before the header is read, so it equals the size of the four lines in
    // front of it, line ends included.
    EXPECT_EQ(dict_.section_offset[0], static_cast<std::int64_t>(file.size()));
    EXPECT_EQ(utf8_of(dict_.section_label[0].data()), "和室");
    EXPECT_EQ(utf8_of(dict_.section_label[1].data()), "a   ");
    EXPECT_EQ(utf8_of(dict_.section_label[2].data()), "abc ");
    // base_offset is where the stream stands right after opening; here the text starts at the
    // file's first byte.
    EXPECT_EQ(dict_.base_offset, 0);
}

TEST_F(DictionaryFile, TwentySectionsAtMostTheTwentiethRunsOn) {
    std::vector<std::string> lines;
    for (int k = 1; k <= 25; ++k) {
        lines.push_back("/s" + std::to_string(k));
        lines.push_back("item" + std::to_string(k));
    }
    ASSERT_EQ(load_lines(lines), 0);
    ASSERT_EQ(dict_.section_count, MAX_SECTIONS);
    EXPECT_STREQ(dict_.section_label[19].data(), "s20 ");
    EXPECT_EQ(dict_.section_line[19], 39);
    // The indexing stopped right after the 20th header.
    EXPECT_EQ(
        dict_.stream.tell(),
        static_cast<std::int64_t>(
            sjis_dos_file(std::vector<std::string>(lines.begin(), lines.begin() + 39)).size()));
}

TEST_F(DictionaryFile, CountsMatchingLinesUpToTheTwentiethHeader) {
    // Every line holds 室: headers, "//" lines and items alike.
    std::vector<std::string> lines = {"室の前書き"};
    // With 22 sections the file goes on past the 20th header, so a count that ran to the end of
    // the file would come out too high.
    for (int k = 1; k <= 22; ++k) {
        lines.push_back("/室" + std::to_string(k));
        lines.push_back("会議室");
        lines.push_back("//室");
        lines.push_back("廊下");  // no match
    }
    dir_.write("dict.TWD", sjis_dos_file(lines));
    const std::string path = dir_.file("dict.TWD");
    // The first line, then 19 sections of 3 matching lines, then the 20th header.
    EXPECT_EQ(load_dictionary_file(dict_, path, true, utf8_to_cp932("室"), sink()), 1 + 19 * 3 + 1);
    // One such line in each of the 19 sections before the 20th header; the one below that header
    // is not read.
    EXPECT_EQ(load_dictionary_file(dict_, path, true, utf8_to_cp932("会議室"), sink()), 19);
    EXPECT_EQ(load_dictionary_file(dict_, path, true, utf8_to_cp932("廊下"), sink()), 19);
    EXPECT_EQ(load_dictionary_file(dict_, path, true, utf8_to_cp932("倉庫"), sink()), 0);
    // Without counting the result is 0 even though lines match, while the sections are indexed as
    // before.
    EXPECT_EQ(load_dictionary_file(dict_, path, false, utf8_to_cp932("室"), sink()), 0);
    EXPECT_EQ(dict_.section_count, MAX_SECTIONS);
}

TEST_F(DictionaryFile, AFileWithoutHeadersStaysOpenWithNoSections) {
    ASSERT_EQ(load_lines({"/和室", "六畳"}), 0);
    ASSERT_EQ(dict_.section_count, 1);
    // The number of the first opening, to be compared with that of the second: page positions
    // remembered under another opening must not be sought.
    const std::uint32_t before = dict_.opening;
    ASSERT_EQ(load_lines({"六畳", "//", "八畳"}), 0);
    EXPECT_EQ(messages_, std::vector<std::string>{std::string(NO_HEADER_NOTICE)});
    EXPECT_TRUE(dict_.dictionary_open());
    // No label or position of the previous file is left to be used.
    EXPECT_EQ(dict_.section_count, 0);
    EXPECT_STREQ(dict_.section_label[0].data(), "");
    EXPECT_EQ(dict_.section_offset[0], 0);
    EXPECT_NE(dict_.opening, before);
}

TEST_F(DictionaryFile, AFailedOpeningLeavesAnEmptyClosedDictionary) {
    ASSERT_EQ(load_lines({"/和室", "六畳"}), 0);
    const std::string missing = dir_.file("missing.TWD");
    EXPECT_EQ(load_dictionary_file(dict_, missing, false, "", sink()), DICTIONARY_NOT_OPENED);
    EXPECT_EQ(messages_, std::vector<std::string>{"Cannot open file: " + missing});
    EXPECT_FALSE(dict_.dictionary_open());
    EXPECT_EQ(dict_.section_count, 0);
    // The path is stored before the file is opened, so it names the file that failed and not the
    // one loaded before.
    EXPECT_EQ(dict_.dictionary_path, missing);
    close_dictionary(dict_);  // nothing open: nothing happens
    EXPECT_FALSE(dict_.dictionary_open());
    // No sink: the message is dropped.
    EXPECT_EQ(load_dictionary_file(dict_, missing, false, "", nullptr), DICTIONARY_NOT_OPENED);
}

TEST_F(DictionaryFile, WhatCannotBeReadAsAFileIsPassedOverAsAMissingOne) {
    // A directory under the name, and a read error in the middle of the
    // file (its first section read, the second not): neither leaves
    // sections or an open stream behind, and each says what happened.
    std::filesystem::create_directory(dir_.path() / "dir.TWD");
    const std::string lines = sjis_dos_file({"/和室", "六畳", "/洋室", "八畳", "/浴室", "浴槽"});
    dir_.write("faulty.TWD", lines);
    FaultyFiles files;
    // The first "\r\n/" is the one before "/洋室", as the first header has no line end in front of
    // it. Adding 2 skips the line end: 5 + 2 + 4 + 2 = 13, the offset of the second header's "/".
    files.fail_reads("faulty.TWD", static_cast<std::int64_t>(lines.find("\r\n/") + 2));
    // One that fails in its first line, while its encoding is found out.
    dir_.write("early.TWD", lines);
    // Offset 3 lies inside "/和室", which takes the bytes 0 to 4.
    files.fail_reads("early.TWD", 3);
    dict_.stream.read_through(files);
    struct Case {
        const char* name;
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {"a directory", dir_.file("dir.TWD"), dir_.file("dir.TWD") + " is not a file (a directory)"},
        {"a read error", dir_.file("faulty.TWD"), "Cannot read file: " + dir_.file("faulty.TWD")},
        {"a read error in the first line", dir_.file("early.TWD"),
         "Cannot read file: " + dir_.file("early.TWD")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fills the tables first; otherwise the checks for empty ones below would pass even if a
        // failed loading cleared nothing.
        ASSERT_EQ(load_lines({"/和室", "六畳"}), 0);  // an earlier dictionary, not through the faults
        messages_.clear();
        // The empty text matches every line, so the lines read before an error would give a count
        // above 0. The result must still be DICTIONARY_NOT_OPENED, with the partial count dropped.
        EXPECT_EQ(load_dictionary_file(dict_, c.path, true, "", sink()), DICTIONARY_NOT_OPENED);
        EXPECT_EQ(messages_, std::vector<std::string>{c.message});
        EXPECT_FALSE(dict_.dictionary_open());
        EXPECT_EQ(dict_.section_count, 0);
        EXPECT_STREQ(dict_.section_label[0].data(), "");
    }
    // Shows that the fault was really met, and that the loading did not fail for some other
    // reason.
    EXPECT_GE(files.failures_of("faulty.TWD"), 1);
}

TEST_F(DictionaryFile, AFileOpenedAgainAsItWasIsNotReadAgainAndAChangedOneIs) {
    // Every opening from the second on fails to read the file: an opening
    // that reads nothing succeeds.
    const std::string lines = sjis_dos_file({"/和室", "六畳", "/洋室", "八畳"});
    dir_.write("kept.TWD", lines);
    FaultyFiles files;
    files.fail_reads("kept.TWD", 0, 2);
    dict_.stream.read_through(files);
    const std::string path = dir_.file("kept.TWD");
    for (int opening = 1; opening <= 3; ++opening) {
        SCOPED_TRACE(opening);
        messages_.clear();
        // Lines 六畳 and 八畳 hold the text, so 2. Counting also shows that a kept text is indexed
        // afresh at each opening, not just its old result returned.
        EXPECT_EQ(load_dictionary_file(dict_, path, true, utf8_to_cp932("畳"), sink()), 2);
        EXPECT_EQ(messages_, std::vector<std::string>{});
        EXPECT_EQ(dict_.section_count, 2);
        EXPECT_EQ(utf8_of(dict_.section_label[1].data()), "洋室");
        EXPECT_TRUE(dict_.text.held);
        EXPECT_EQ(dict_.text.line_count(), 4u);
        // Closing swaps the lent buffers back into kept_texts, where the next opening finds them.
        close_dictionary(dict_);
    }
    // Opened each time (its first bytes looked at), read whole only once.
    EXPECT_EQ(files.opens_of("kept.TWD"), 3);

    // Changed (its size): read again, and so the read error comes.
    dir_.write("kept.TWD", sjis_dos_file({"/和室", "六畳", "/洋室", "八畳", "/浴室", "浴槽"}));
    messages_.clear();
    // The new size no longer fits the stamp of the kept text, so take_kept_text refuses it and the
    // file has to be read.
    EXPECT_EQ(load_dictionary_file(dict_, path, false, "", sink()), DICTIONARY_NOT_OPENED);
    EXPECT_EQ(messages_, std::vector<std::string>{"Cannot read file: " + path});
    files.clear();
    // The text of the failed reading was not kept, so with the fault lifted the file is read anew,
    // and the third section appears.
    EXPECT_EQ(load_dictionary_file(dict_, path, false, "", sink()), 0);
    EXPECT_EQ(dict_.section_count, 3);
}

// Closing leaves the section tables alone; they are cleared by the next loading.
TEST_F(DictionaryFile, CloseDictionaryClosesTheStreamAndKeepsTheTables) {
    ASSERT_EQ(load_lines({"/和室", "六畳"}), 0);
    close_dictionary(dict_);
    EXPECT_FALSE(dict_.dictionary_open());
    EXPECT_EQ(dict_.section_count, 1);
    EXPECT_EQ(utf8_of(dict_.section_label[0].data()), "和室");
}

// The directory is put in front as it stands, with no separator added, so it must bring its own
// closing backslash.
TEST(DictionaryPath, FromDataDirAndTheIndexName) {
    struct Case {
        const char* data_dir;
        int entry;
        const char* path;  // UTF-8
    } const cases[] = {
        {"", 0, "あ.TWD"},    {"c:\\jwc\\kbrdat\\", 10, "c:\\jwc\\kbrdat\\室名.TWD"},
        {"", 11, "図名.TWD"}, {"", 9, "わ.TWD"},
        {"", -3, "あ.TWD"},  // out of range: the nearest entry
        {"", 40, "図名.TWD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cp932_to_utf8(dictionary_file_path(c.data_dir, c.entry)), c.path) << c.entry;
}

TEST(LoadDictionary, FindsTheBuiltInDataDirectory) {
    TempDir dir;
    BuiltInDataDirectory data(dir);
    // Has to come before the directory is created and written to, so that nothing is put into a
    // directory of the user's own.
    if (!data.usable()) GTEST_SKIP() << "the built-in data directory is the user's own here";
    std::filesystem::create_directories(data.path());
    {
        // The inner block closes the stream, and so writes out its buffer, before the file is
        // loaded.
        std::ofstream out(data.path() / std::filesystem::path(u8"室名.TWD"), std::ios::binary);
        out << sjis_dos_file({"/和室", "六畳"});
    }
    Dictionary d{system_files()};
    d.index_entry = 10;
    std::vector<std::string> messages;
    // The file was written under data.path() but is asked for by its DOS path, which
    // dictionary_path then keeps unchanged.
    EXPECT_EQ(load_dictionary(d, "c:\\jwc\\kbrdat\\", false, "", nullptr), 0);
    EXPECT_TRUE(d.dictionary_open());
    EXPECT_EQ(cp932_to_utf8(d.dictionary_path), "c:\\jwc\\kbrdat\\室名.TWD");
    EXPECT_EQ(d.section_count, 1);

    // Entry 11 has no file there: the message names the Shift-JIS path.
    d.index_entry = 11;
    // The sink is handed a view, so the message is copied into a string that outlives the call.
    EXPECT_EQ(load_dictionary(d, "c:\\jwc\\kbrdat\\", false, "",
                              [&](std::string_view m) { messages.emplace_back(m); }),
              DICTIONARY_NOT_OPENED);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(cp932_to_utf8(messages[0]), "Cannot open file: c:\\jwc\\kbrdat\\図名.TWD");
}

// The value brought into range is written back to index_entry, not just used for the path: 99
// becomes 11 and -5 becomes 0.
TEST(LoadDictionary, AnIndexEntryOutOfRangeIsBroughtIntoRange) {
    TempDir dir;
    dir.write("図名.TWD", sjis_dos_file({"/平面", "1階平面図"}));
    Dictionary d{system_files()};
    d.index_entry = 99;
    EXPECT_EQ(load_dictionary(d, dir.file(""), false, "", nullptr), 0);
    EXPECT_EQ(d.index_entry, 11);
    EXPECT_EQ(d.section_count, 1);
    d.index_entry = -5;
    // Entry 0 has no file in this directory, so the opening fails, yet index_entry has already
    // been corrected by then.
    EXPECT_EQ(load_dictionary(d, dir.file(""), false, "", nullptr), DICTIONARY_NOT_OPENED);
    EXPECT_EQ(d.index_entry, 0);
}

}  // namespace
}  // namespace kobiran
