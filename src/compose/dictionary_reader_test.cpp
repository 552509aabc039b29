// A dictionary saved as UTF-8 (with or without a byte-order mark) is read as
// the same Shift-JIS dictionary: the same sections at the same lines, the
// same rows on the same pages.
#include "compose/dictionary_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compose/dictionary_fixture.h"
#include "compose/dictionary_file.h"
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
    EXPECT_EQ(dict_.stream.encoding(), FileEncoding::shift_jis);
    EXPECT_FALSE(dict_.stream.in_memory());
    EXPECT_TRUE(dict_.stream.file().is_open());
    const Dictionary sjis = std::move(dict_);
    dict_ = Dictionary{system_files()};
    ASSERT_EQ(load_lines(lines), 0);
    const std::vector<std::string> want = all_rows(dict_);

    struct Case {
        const char* name;
        std::string bytes;
        FileEncoding encoding;
    } const cases[] = {
        {"UTF-8, LF", utf8_file(lines, "\n"), FileEncoding::utf8},
        {"UTF-8, CR LF", utf8_file(lines, "\r\n"), FileEncoding::utf8},
        {"UTF-8 with a byte-order mark", "\xef\xbb\xbf" + utf8_file(lines, "\r\n"),
         FileEncoding::utf8_with_byte_order_mark},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dictionary d{system_files()};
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
    DictionaryReader reader{system_files()};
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

TEST_F(DictionaryReading, TheImageIsTheWholeFilesConversionAndAFileThatIsNoUtf8SaysWhere) {
    struct Case {
        const char* what;
        std::string file;
        bool utf8;          // read from its image
        int bad_line;       // the line of the byte that is no UTF-8
    };
    const std::string long_line(200'000, 'a');  // longer than a piece of the reading
    const Case cases[] = {
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF/住宅\r\n玄関\r\n", true, 0},
        {"a character with no Shift-JIS form and a line of its own U+FEFF",
         "/住宅\n\xEF\xBB\xBF扉\né\n" + long_line + "\n終", true, 0},
        {"a bad byte in line 3", "/住宅\r\n玄関\r\n廊\xFF下\r\n", false, 3},
        {"a character cut short at the end", "/住宅\n玄関\n\xE5\xBB", false, 3},
        {"a bad byte after a long line", "/住宅\n" + long_line + "\n\x80\n", false, 3},
        {"Shift-JIS", utf8_to_cp932("/住宅\r\n玄関\r\n"), false, 0},
        {"ASCII alone", "/abc\r\ndef\r\n", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir_.write("d.TWD", c.file);
        DictionaryReader reader{system_files()};
        ASSERT_TRUE(reader.open(dir_.file("d.TWD")));
        EXPECT_EQ(reader.in_memory(), c.utf8);
        EXPECT_EQ(reader.bad_utf8_line(), c.bad_line);
        EXPECT_FALSE(reader.utf8_too_large());
        if (!c.utf8) continue;
        // Line for line as the whole file converts at once.
        const Utf8Conversion whole = convert_utf8_to_sjis(c.file);
        EXPECT_EQ(reader.image(), whole.sjis);
        ASSERT_EQ(reader.unconverted().size(), whole.unconverted.size());
        for (std::size_t k = 0; k < whole.unconverted.size(); ++k) {
            EXPECT_EQ(reader.unconverted()[k].line, whole.unconverted[k].line);
            EXPECT_EQ(reader.unconverted()[k].column, whole.unconverted[k].column);
            EXPECT_EQ(reader.unconverted()[k].offset, whole.unconverted[k].offset);
        }
    }
    // The message of the row for such a file.
    ASSERT_EQ(load_bytes("/住宅\r\n玄関\r\n廊\xFF下\r\n"), 0);
    ASSERT_FALSE(messages_.empty());
    EXPECT_EQ(messages_.back(), dir_.file("dict.TWD") + " is not valid UTF-8 (line 3): read as Shift-JIS");
}

TEST_F(DictionaryReading, AUtf8FileBeyondTheBoundIsReadAsShiftJisAndSaysSo) {
    std::string file = "/住宅\n";
    const std::string line = "会議室・倉庫・廊下・玄関ホール\n";
    while (file.size() <= 4096) file += line;
    dir_.write("big.TWD", file);
    for (const std::size_t bound : {file.size() - 1, file.size()}) {
        DictionaryReader reader{system_files()};
        reader.limit_utf8(bound);
        ASSERT_TRUE(reader.open(dir_.file("big.TWD")));
        const bool beyond = bound < file.size();
        EXPECT_EQ(reader.in_memory(), !beyond) << bound;
        EXPECT_EQ(reader.utf8_too_large(), beyond) << bound;
        EXPECT_EQ(reader.bad_utf8_line(), 0);
        EXPECT_EQ(not_utf8_message("big.TWD", reader),
                  beyond ? "big.TWD is UTF-8 beyond 64 MiB: read as Shift-JIS" : "");
    }
}

TEST_F(DictionaryReading, TheHeldTextOfAUtf8FileIsItsImageNotACopy) {
    ASSERT_GE(load_bytes("/住宅\r\n玄関\r\n廊下\r\n"), 0);
    ASSERT_TRUE(dict_.stream.in_memory());
    ASSERT_TRUE(dict_.text.held);
    EXPECT_EQ(dict_.text.data(), dict_.stream.image().data() + dict_.text.start);
    EXPECT_EQ(std::string_view(dict_.text.data(), dict_.text.length),
              dict_.stream.image().substr(static_cast<std::size_t>(dict_.text.start)));
}

}  // namespace
}  // namespace kobiran
