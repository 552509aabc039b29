// A dictionary saved as UTF-8 (with or without a byte-order mark) is read as
// the same Shift-JIS dictionary: the same sections at the same lines, the
// same rows on the same pages.
#include "compose/dictionary_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compose/dictionary_fixture.h"
#include "compose/dictionary_pages.h"

namespace kobiran {
namespace {

using DictionaryReading = DictionaryFixture;

/// The UTF-8 lines joined with the line end.
std::string utf8_file(const std::vector<std::string>& lines, const std::string& end) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + end;
    return bytes;
}

/// Every row of every page of every section, as UTF-8.
std::vector<std::string> all_rows(Dictionary& d) {
    std::vector<std::string> rows;
    for (int k = 0; k < d.section_count; ++k) {
        DictionaryPages pages;
        start_section(d, pages, k);
        for (int q = 0;; ++q) {
            const int end = read_dict_page(d, pages, q);
            for (const ListRow& row : pages.item_rows) rows.push_back(utf8_of(row.data()));
            if (end != PAGE_READ || q >= pages.dict_last_page) break;
        }
    }
    return rows;
}

TEST_F(DictionaryReading, AUTF8FileReadsAsTheSameShiftJISFile) {
    // A line of 100 kanji is 300 bytes in UTF-8 but 200 in Shift-JIS: one
    // piece for the index either way, so the lines after it keep their numbers.
    std::string long_line;
    for (int i = 0; i < 100; ++i) long_line += "漢";
    std::vector<std::string> lines = {"前書き", "/建具", "扉", "ドア", "//", "窓", long_line,
                                      "/和室", "床の間"};
    for (int i = 0; i < 30; ++i) lines.push_back("押入" + std::to_string(i));
    lines.push_back("/ab漢字");

    ASSERT_EQ(load_lines(lines), 0);
    EXPECT_EQ(dict_.stream.encoding(), FileEncoding::SHIFT_JIS);
    EXPECT_FALSE(dict_.stream.in_memory());
    EXPECT_TRUE(dict_.stream.file().is_open());
    const Dictionary sjis = std::move(dict_);
    dict_ = Dictionary{};
    ASSERT_EQ(load_lines(lines), 0);
    const std::vector<std::string> want = all_rows(dict_);

    struct Case {
        const char* name;
        std::string bytes;
        FileEncoding encoding;
    } const cases[] = {
        {"UTF-8, LF", utf8_file(lines, "\n"), FileEncoding::UTF8},
        {"UTF-8, CR LF", utf8_file(lines, "\r\n"), FileEncoding::UTF8},
        {"UTF-8 with a byte-order mark", "\xef\xbb\xbf" + utf8_file(lines, "\r\n"),
         FileEncoding::UTF8_WITH_BYTE_ORDER_MARK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dictionary d;
        dir_.write("utf8.TWD", c.bytes);
        ASSERT_EQ(load_dictionary_file(d, dir_.file("utf8.TWD"), false, "", nullptr), 0);
        EXPECT_EQ(d.stream.encoding(), c.encoding);
        ASSERT_EQ(d.section_count, sjis.section_count);
        for (int k = 0; k < d.section_count; ++k) {
            const auto i = static_cast<std::size_t>(k);
            EXPECT_EQ(d.section_line[i], sjis.section_line[i]) << k;
            EXPECT_STREQ(d.section_label[i].data(), sjis.section_label[i].data()) << k;
        }
        EXPECT_EQ(all_rows(d), want);
        EXPECT_TRUE(d.stream.unconverted().empty());
        // The whole image for readers of their own, line for line.
        EXPECT_TRUE(d.stream.in_memory());
        EXPECT_FALSE(d.stream.file().is_open());
        EXPECT_EQ(utf8_of(std::string(d.stream.image())), utf8_file(lines, "\n"));
    }
}

TEST_F(DictionaryReading, TheSearchCountsMatchesInTheConvertedText) {
    dir_.write("utf8.TWD", "/建具\n木製扉\n扉\n窓\n/和室\n襖と扉\n");
    EXPECT_EQ(load_dictionary_file(dict_, dir_.file("utf8.TWD"), true, utf8_to_cp932("扉"), nullptr),
              3);
}

TEST_F(DictionaryReading, OnlyAPlaceholderOfTheFileIsFlagged) {
    // A real 〓 in the file is a character like any other.
    dir_.write("utf8.TWD", "/洋菓子\nカフェ café\n〓\n🍣と寿司\n");
    ASSERT_EQ(load_dictionary_file(dict_, dir_.file("utf8.TWD"), false, "", nullptr), 0);
    DictionaryPages pages;
    start_section(dict_, pages, 0);
    read_dict_page(dict_, pages, 0);
    EXPECT_EQ(utf8_of(pages.item_rows[1].data()), "カフェ caf〓");
    EXPECT_EQ(utf8_of(pages.item_rows[2].data()), "〓");
    EXPECT_EQ(utf8_of(pages.item_rows[3].data()), "〓と寿司");
    const bool want[] = {false, true, false, true, false};
    for (int r = 0; r < 5; ++r) EXPECT_EQ(row_holds_unconverted(dict_, pages, r), want[r]) << r;
    ASSERT_EQ(dict_.stream.unconverted().size(), 2u);
    EXPECT_EQ(first_unconverted_from(dict_, 3)->line, 4);
    EXPECT_EQ(first_unconverted_from(dict_, 5), nullptr);
    // Closed, nothing is flagged any more (the image is gone).
    close_dictionary(dict_);
    EXPECT_FALSE(row_holds_unconverted(dict_, pages, 1));
}

TEST_F(DictionaryReading, ARowIsNotFlaggedForAPlaceholderThatStartsTheNextLineOrPiece) {
    // A row of 70 bytes keeps its line feed; a line of 128 bytes is read as
    // a piece of 127 and the rest. Each is followed straight away by é.
    dir_.write("utf8.TWD", "/洋菓子\n" + std::string(70, 'a') + "\nécu\n" + std::string(127, 'b') +
                               "é\n");
    ASSERT_EQ(load_dictionary_file(dict_, dir_.file("utf8.TWD"), false, "", nullptr), 0);
    DictionaryPages pages;
    start_section(dict_, pages, 0);
    read_dict_page(dict_, pages, 0);
    ASSERT_EQ(std::string(pages.item_rows[1].data()), std::string(70, 'a') + "\n");
    ASSERT_EQ(std::string(pages.item_rows[3].data()), std::string(127, 'b'));
    const bool want[] = {false, false, true, false, true};
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(row_holds_unconverted(dict_, pages, r), want[r]) << r;
        EXPECT_EQ(unconverted_in_row(dict_, pages, r) != nullptr, want[r]) << r;
    }
}

TEST_F(DictionaryReading, PiecesAndPositionsOfTheImageReadAsADosText) {
    dir_.write("utf8.TWD", "扉\r\n" + std::string(300, 'a') + "\nend");
    DictionaryReader reader;
    ASSERT_TRUE(reader.open(dir_.file("utf8.TWD")));
    char piece[128];
    std::vector<std::string> pieces;
    std::vector<std::int64_t> positions;
    for (;;) {
        positions.push_back(reader.tell());
        if (!reader.read_line(piece, sizeof piece)) break;
        pieces.emplace_back(piece, reader.last_length());
    }
    EXPECT_TRUE(reader.at_end());
    const std::vector<std::string> want = {utf8_to_cp932("扉") + "\n", std::string(127, 'a'),
                                           std::string(127, 'a'), std::string(46, 'a') + "\n",
                                           "end"};
    EXPECT_EQ(pieces, want);
    // Sought back, the same piece again.
    ASSERT_TRUE(reader.seek(positions[2]));
    ASSERT_TRUE(reader.read_line(piece, sizeof piece));
    EXPECT_EQ(std::string(piece), want[2]);
    reader.close();
    EXPECT_FALSE(reader.is_open());
    EXPECT_FALSE(reader.read_line(piece, sizeof piece));
}

}  // namespace
}  // namespace kobiran
