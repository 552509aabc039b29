// The pages of a section worked out on the held text against the page reader
// reading them one after the other, on random files: the pages, the tables
// they leave, and the rows that contain a text.
#include "compose/dictionary_search_pages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "compose/dictionary_fixture.h"
#include "compose/random_dictionary_fixture.h"

namespace kobiran {
namespace {

void expect_same_pages(const DictionaryPages& got, const DictionaryPages& expected) {
    EXPECT_EQ(got.item_rows, expected.item_rows);
    EXPECT_EQ(got.row_offset, expected.row_offset);
    EXPECT_EQ(got.stop_offset, expected.stop_offset);
    EXPECT_EQ(got.section, expected.section);
    EXPECT_EQ(got.dict_page, expected.dict_page);
    EXPECT_EQ(got.dict_last_page, expected.dict_last_page);
    EXPECT_EQ(got.page_offset, expected.page_offset);
    EXPECT_EQ(got.page_lines, expected.page_lines);
    EXPECT_EQ(got.known_pages, expected.known_pages);
}

/// A section read page after page as the search reads it: the state after
/// each page, and the rows (page * 20 + row) whose text contains `pattern`.
struct ReadSection {
    std::vector<DictionaryPages> after_page;
    std::vector<int> matching_rows;
};

ReadSection read_section(Dictionary& d, int section, const std::string& pattern) {
    ReadSection result;
    DictionaryPages pages;
    start_section(d, pages, section);
    for (int page = 0;; ++page) {
        pages.dict_page = static_cast<std::int16_t>(page);
        const int end = read_dict_page(d, pages, page);
        result.after_page.push_back(pages);
        for (int r = 0; r < LIST_ROWS; ++r) {
            const ListRow& row = pages.item_rows[static_cast<std::size_t>(r)];
            if (line_contains_text(row.data(), pattern)) result.matching_rows.push_back(page * LIST_ROWS + r);
        }
        if (end != PAGE_READ || page >= pages.dict_last_page) break;
    }
    return result;
}

class MappedPages : public DictionaryFixture {
  protected:
    void check_file(const std::string& bytes, const std::string& pattern) {
        dir_.write("dict.TWD", bytes);
        const std::string path = dir_.file("dict.TWD");
        Dictionary held{system_files()};
        Dictionary read{system_files()};
        load_dictionary_file(held, path, false, "", nullptr);
        read.text.limit = 0;  // read by the page reader only
        load_dictionary_file(read, path, false, "", nullptr);
        ASSERT_TRUE(held.text.held);
        ASSERT_EQ(held.section_count, read.section_count);
        auto map = std::make_unique<SectionPageMap>();
        for (int s = 0; s < held.section_count; ++s) {
            SCOPED_TRACE("section " + std::to_string(s));
            const ReadSection expected = read_section(read, s, pattern);
            ASSERT_TRUE(map_section_pages(held, s, *map));
            ASSERT_EQ(map->page_count, static_cast<int>(expected.after_page.size()));
            for (int page = 0; page < map->page_count; ++page) {
                SCOPED_TRACE("page " + std::to_string(page));
                DictionaryPages pages;
                start_section(held, pages, s);
                ASSERT_TRUE(turn_to_mapped_page(held, pages, *map, page));
                read_dict_page(held, pages, page);
                expect_same_pages(pages, expected.after_page[static_cast<std::size_t>(page)]);
            }
            std::vector<int> matching;
            for (int row = next_matching_row(held, *map, 0, pattern); row >= 0;
                 row = next_matching_row(held, *map, row + 1, pattern))
                matching.push_back(row);
            EXPECT_EQ(matching, expected.matching_rows) << "pattern of " << pattern.size() << " bytes";
            // From a row in the middle, only the matches from there on.
            const int from = static_cast<int>(random_.pick(static_cast<std::size_t>(map->page_count * LIST_ROWS)));
            int first_after = -1;
            for (const int row : expected.matching_rows) {
                if (row >= from) {
                    first_after = row;
                    break;
                }
            }
            EXPECT_EQ(next_matching_row(held, *map, from, pattern), first_after);
        }
    }

    RandomDictionary random_{4};
};

TEST_F(MappedPages, RandomFilesPageByPageAndTheirMatchingRows) {
    for (int f = 0; f < 80; ++f) {
        SCOPED_TRACE("file " + std::to_string(f));
        const std::string bytes = random_.file(1 + static_cast<int>(random_.pick(4)), f % 3 != 0);
        check_file(bytes, random_.pattern_in(bytes));
        if (HasFatalFailure()) return;
    }
}

TEST_F(MappedPages, LongSectionsRunToTheSixtiethPage) {
    // 1,300 items: the section shows 60 pages and goes on; then a section
    // cut by "//" lines, and one that ends the file without a line end.
    std::string bytes = "/long\r\n";
    for (int i = 0; i < 1300; ++i) bytes += "item" + std::to_string(i) + "\r\n";
    bytes += "/breaks\r\n";
    for (int i = 0; i < 50; ++i) bytes += i % 7 == 6 ? "//\r\n" : "row" + std::to_string(i) + "\r\n";
    bytes += "/last\r\nend";
    check_file(bytes, "item12");
    check_file(bytes, "row4");
    check_file(bytes, "end");
}

TEST_F(MappedPages, AMatchRightAfterBytesThatAreNoMatch) {
    // The bytes of 玄関 after a first byte (no match there), then rows that
    // begin with it, a row where it runs into the next, one past 127 bytes.
    const std::string genkan = utf8_to_cp932("玄関");
    const std::string bytes = "/a\r\n\x81" + genkan + "\r\n" + genkan + "\r\nx" +
                              genkan.substr(0, 2) + "\r\n" + genkan.substr(2) + "\r\n" +
                              std::string(126, 'y') + genkan + "\r\n" + genkan + "\n";
    check_file(bytes, genkan);
}

TEST_F(MappedPages, ATextWithALineFeedMatchesOnlyRowsThatKeepTheirLineFeed) {
    // A row of 66 bytes or more keeps its line feed once drawn, a shorter
    // one loses it; the empty text is in every row, blank ones too.
    const std::string bytes = "/a\r\nshort x\r\n" + std::string(70, 'y') + "x\r\n" +
                              std::string(65, 'z') + "x\r\n/b\r\nend";
    check_file(bytes, "x\n");
    check_file(bytes, "");
}

}  // namespace
}  // namespace kobiran
