/*
 * Checks how a dictionary section is cut into pages, how remembered page starts are used to page
 * back, and when a page is refused. The tests write small dictionaries through the fixture, load
 * them, then drive start_section, read_dict_page, turn_to_page and load_section_pages and compare
 * the rows as UTF-8 along with the page tables. Expected byte positions count two bytes for each
 * line end, so "/a" takes 4 bytes. Several tests load a second file or section into the same page
 * tables on purpose, to see that nothing of the earlier state is used.
 */
#include "compose/dictionary_pages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "compose/dictionary_fixture.h"

namespace kobiran {
namespace {

// The rows of the page read last, as UTF-8, up to the last row that holds text.
std::vector<std::string> rows(const DictionaryPages& pages) {
    // Trailing empty rows are dropped, so a blank page compares equal to an empty list. An empty
    // row between two filled ones stays.
    std::vector<std::string> out;
    for (const ListRow& row : pages.item_rows) out.push_back(utf8_of(row.data()));
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}

// Both ends are included: numbered("i", 1, 3) gives i1, i2, i3. A `to` below `from` gives no
// lines.
std::vector<std::string> numbered(const std::string& stem, int from, int to) {
    std::vector<std::string> lines;
    for (int k = from; k <= to; ++k) lines.push_back(stem + std::to_string(k));
    return lines;
}

// Takes the left list by value, so a chain of + builds up one file's lines without changing the
// lists it is made from.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The page tables stand beside the fixture's dictionary and live through a whole test, so
// positions from one load are still there after the next.
class DictionaryPagesTest : public DictionaryFixture {
  protected:
    DictionaryPages pages_;
};

// Each case is read twice, once page by page and once through load_section_pages, and both ways
// must end on the same page with the same rows.
TEST_F(DictionaryPagesTest, PageRules) {
    struct Case {
        const char* name;
        std::vector<std::string> file;
        int section;
        // Each page read in turn from the section's start: its rows and its result.
        std::vector<std::vector<std::string>> page_rows;
        int last_result;
        int last_page;
    };
    // The header takes a row of page 0, so a full first page holds it and 19 items. In the third
    // case 46 lines make pages of 20, 20 and 6 rows. A "//" takes no visible row, yet one that
    // stands first on a page still uses up that page, as the last case shows.
    const Case cases[] = {
        {"5 items then the next header",
         std::vector<std::string>{"/和室"} + numbered("畳", 1, 5) +
             std::vector<std::string>{"/洋室", "床"},
         0,
         {std::vector<std::string>{"/和室"} + numbered("畳", 1, 5)},
         PAGE_READ,
         0},
        {"a // as the 8th line",
         std::vector<std::string>{"/和室"} + numbered("畳", 1, 6) +
             std::vector<std::string>{"//", "次"} + std::vector<std::string>{"/洋室"},
         0,
         {std::vector<std::string>{"/和室"} + numbered("畳", 1, 6), {"次"}},
         PAGE_READ,
         1},
        {"45 items to the end of the file",
         std::vector<std::string>{"/a", "x"} + std::vector<std::string>{"/和室"} +
             numbered("i", 1, 45),
         1,
         {std::vector<std::string>{"/和室"} + numbered("i", 1, 19), numbered("i", 20, 39),
          numbered("i", 40, 45)},
         PAGE_END_OF_FILE,
         2},
        {"the last section's header is shown on its page 0 only",
         std::vector<std::string>{"/a"} + numbered("i", 1, 20) + std::vector<std::string>{"/b"},
         0,
         {std::vector<std::string>{"/a"} + numbered("i", 1, 19), {"i20"}},
         PAGE_READ,
         1},
        {"a // right after a full page leaves a blank page",
         std::vector<std::string>{"/a"} + numbered("i", 1, 19) +
             std::vector<std::string>{"//", "j"},
         0,
         {std::vector<std::string>{"/a"} + numbered("i", 1, 19), {}, {"j"}},
         PAGE_END_OF_FILE,
         2},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(load_lines(c.file), 0) << c.name;
        ASSERT_EQ(start_section(dict_, pages_, c.section), c.section) << c.name;
        int result = -1;
        for (std::size_t p = 0; p < c.page_rows.size(); ++p) {
            // The end must stay unknown until the page that holds it has been read. This also
            // shows that start_section cleared the end found by the case before.
            EXPECT_EQ(pages_.dict_last_page, DICT_PAGE_LIMIT - 1) << c.name << " before page " << p;
            result = read_dict_page(dict_, pages_, static_cast<int>(p));
            EXPECT_EQ(rows(pages_), c.page_rows[p]) << c.name << " page " << p;
            // Pages before the last must report PAGE_READ; the last one is compared with
            // last_result after the loop.
            if (p + 1 < c.page_rows.size()) {
                EXPECT_EQ(result, PAGE_READ) << c.name << " page " << p;
            }
        }
        EXPECT_EQ(result, c.last_result) << c.name;
        EXPECT_EQ(pages_.dict_last_page, c.last_page) << c.name;

        // load_section_pages reads the same pages and ends on the last one.
        DictionaryPages loaded;
        // The stream stands past the pages just read, so this works only because start_section
        // seeks back to the header. Asking for page 59 lets the section's end stop the loop.
        EXPECT_EQ(load_section_pages(dict_, loaded, c.section, 59), c.section) << c.name;
        EXPECT_EQ(loaded.dict_page, c.last_page) << c.name;
        EXPECT_EQ(rows(loaded), c.page_rows.back()) << c.name;
    }
}

TEST_F(DictionaryPagesTest, RowsAreCutAt127BytesAndKeepTheirLineFeedFrom66Bytes) {
    const std::string long_line(200, 'L');
    // The 200-byte line fills two rows: 127 bytes, then the other 73 with the line feed. A rest of
    // 73 bytes is not below 66, so its line feed stays, while the 40-byte line loses its own.
    ASSERT_EQ(load_lines({"/a", std::string(40, 's'), std::string(80, 'm'), long_line, "end"}), 0);
    load_section_pages(dict_, pages_, 0, 0);
    const auto& r = pages_.item_rows;
    EXPECT_STREQ(r[0].data(), "/a");
    EXPECT_EQ(std::string(r[1].data()), std::string(40, 's'));
    EXPECT_EQ(std::string(r[2].data()), std::string(80, 'm') + "\n");
    EXPECT_EQ(std::string(r[3].data()), std::string(127, 'L'));
    EXPECT_EQ(std::string(r[4].data()), std::string(73, 'L') + "\n");
    EXPECT_STREQ(r[5].data(), "end");
    // Where each row's line was read from; blank rows have none.
    EXPECT_EQ(pages_.row_offset[0], 0);
    EXPECT_EQ(pages_.row_offset[1], 4);
    // The 40-byte line and its two-byte line end take 42 bytes.
    EXPECT_EQ(pages_.row_offset[2], 4 + 42);
    // Row 6 is where the end of the file was met. The failed read stores no position, and
    // stop_offset stays -1 too, since no line ended the page.
    EXPECT_EQ(pages_.row_offset[6], -1);
    EXPECT_EQ(pages_.stop_offset, -1);
}

TEST_F(DictionaryPagesTest, TheLineThatEndedAPageIsRemembered) {
    ASSERT_EQ(load_lines({"/a", "x", "//", "y", "/b"}), 0);
    load_section_pages(dict_, pages_, 0, 0);
    // "/a" takes 4 bytes and "x" takes 3, so the "//" starts at 7. With its 4 bytes and the 3 of
    // "y", the next header starts at 14.
    EXPECT_EQ(pages_.stop_offset, 4 + 3);  // the "//" line
    turn_to_page(dict_, pages_, 1);
    EXPECT_EQ(pages_.stop_offset, 4 + 3 + 4 + 3);  // the next header
    EXPECT_EQ(pages_.dict_last_page, 1);
}

TEST_F(DictionaryPagesTest, LoadSectionPagesStopsAtTheSectionsEnd) {
    ASSERT_EQ(load_lines(std::vector<std::string>{"/a"} + numbered("i", 1, 30) +
                         std::vector<std::string>{"/b", "x"}),
              0);
    // Page 0 holds the header and i1 to i19, page 1 the other 11 items up to "/b". Page 5 is asked
    // for, but the loop stops at page 1.
    EXPECT_EQ(load_section_pages(dict_, pages_, 0, 5), 0);
    EXPECT_EQ(pages_.dict_page, 1);
    EXPECT_EQ(pages_.dict_last_page, 1);
    EXPECT_EQ(rows(pages_), numbered("i", 20, 30));
    // Starting the same section again forgets the end found above, and page 0 alone does not reach
    // it.
    EXPECT_EQ(load_section_pages(dict_, pages_, 0, 0), 0);
    EXPECT_EQ(pages_.dict_page, 0);
    EXPECT_EQ(pages_.dict_last_page, DICT_PAGE_LIMIT - 1);  // the end is not known yet
}

TEST_F(DictionaryPagesTest, PagesBeyondTheSectionsEndAreNotShown) {
    ASSERT_EQ(load_lines(std::vector<std::string>{"/a"} + numbered("i", 1, 30) +
                         std::vector<std::string>{"/b"} + numbered("j", 1, 50)),
              0);
    load_section_pages(dict_, pages_, 0, 59);
    ASSERT_EQ(pages_.dict_last_page, 1);
    // A copy of the raw rows, compared whole below: a refused page must leave even the bytes
    // behind the text as they were.
    const auto before = pages_.item_rows;
    // Pages 2, 3 and 59 lie within the page limit but past the section's last page; 60 and -1 lie
    // outside the limit.
    for (int page : {2, 3, 59, 60, -1}) {
        EXPECT_EQ(turn_to_page(dict_, pages_, page), PAGE_NOT_SHOWN) << page;
        EXPECT_EQ(pages_.dict_page, 1) << page;
        EXPECT_EQ(pages_.item_rows, before) << page;
    }
    EXPECT_EQ(read_dict_page(dict_, pages_, 60), PAGE_NOT_SHOWN);
    EXPECT_EQ(read_dict_page(dict_, pages_, -1), PAGE_NOT_SHOWN);
    // Reading on past the section's end would read the next section: refused.
    EXPECT_EQ(read_dict_page(dict_, pages_, 2), PAGE_NOT_SHOWN);
    EXPECT_EQ(pages_.item_rows, before);
}

TEST_F(DictionaryPagesTest, PagingBackSeeksToTheRememberedStartsAndShowsTheSameRows) {
    ASSERT_EQ(load_lines(std::vector<std::string>{"pre", "/a"} + numbered("i", 1, 30) +
                         std::vector<std::string>{"//"} + numbered("k", 1, 25)),
              0);
    start_section(dict_, pages_, 0);
    std::vector<std::vector<std::string>> forward;
    for (int p = 0; p < 4; ++p) {
        const int result = read_dict_page(dict_, pages_, p);
        forward.push_back(rows(pages_));
        if (result == PAGE_END_OF_FILE) break;
    }
    ASSERT_EQ(forward.size(), 4u);  // 20 rows, 11 rows up to the "//", 20, 5
    EXPECT_EQ(forward[1], numbered("i", 20, 30));
    EXPECT_EQ(forward[2], numbered("k", 1, 20));
    EXPECT_EQ(pages_.page_lines[1], 20);
    EXPECT_EQ(pages_.page_lines[2], 12);  // the "//" counts
    EXPECT_EQ(pages_.page_lines[3], 20);
    // Jumps backward, forward over pages and to a page seen before. Each page must come from its
    // own remembered start, not from where the last read left the stream.
    for (int p : {2, 1, 0, 3, 1}) {
        // Page 3 meets the end of the file, so its result is PAGE_END_OF_FILE and not PAGE_READ;
        // both mean that the page was shown.
        EXPECT_NE(turn_to_page(dict_, pages_, p), PAGE_NOT_SHOWN) << p;
        EXPECT_EQ(pages_.dict_page, p);
        EXPECT_EQ(rows(pages_), forward[static_cast<std::size_t>(p)]) << p;
        // The editor's line of the page's first row.
        const int lines_before[] = {0, 20, 32, 52};
        EXPECT_EQ(page_first_line(dict_, pages_), 2 + lines_before[p]) << p;
    }
}

TEST_F(DictionaryPagesTest, ASectionHasAtMostSixtyPages) {
    // 60 pages of 20 rows hold 1200 lines, the header and i1 to i1199. The 1300 items run past
    // that, so the limit ends the pages and not the file.
    ASSERT_EQ(load_lines(std::vector<std::string>{"/a"} + numbered("i", 1, 1300)), 0);
    EXPECT_EQ(load_section_pages(dict_, pages_, 0, 100), 0);
    EXPECT_EQ(pages_.dict_page, 59);
    EXPECT_EQ(pages_.dict_last_page, 59);
    EXPECT_EQ(rows(pages_), numbered("i", 1180, 1199));
    EXPECT_EQ(read_dict_page(dict_, pages_, 60), PAGE_NOT_SHOWN);
    // Reading page 58 recorded the start of page 59, so the last page can be sought as well,
    // although page 59 itself records no start after it.
    EXPECT_EQ(turn_to_page(dict_, pages_, 58), PAGE_READ);
    EXPECT_EQ(rows(pages_), numbered("i", 1160, 1179));
    EXPECT_EQ(turn_to_page(dict_, pages_, 59), PAGE_READ);
    EXPECT_EQ(rows(pages_), numbered("i", 1180, 1199));
}

TEST_F(DictionaryPagesTest, SectionsOutOfRangeAreBroughtIntoRange) {
    ASSERT_EQ(load_lines({"/a", "x", "/b", "y", "/c", "z"}), 0);
    struct Case {
        int asked;
        int used;
        // The first row is the section's header, which shows that the stream was sought to the
        // section reported and not merely that the number was corrected.
        const char* first_row;
    } const cases[] = {{0, 0, "/a"}, {2, 2, "/c"}, {3, 2, "/c"}, {99, 2, "/c"}, {-4, 0, "/a"}};
    for (const Case& c : cases) {
        EXPECT_EQ(load_section_pages(dict_, pages_, c.asked, 0), c.used) << c.asked;
        EXPECT_EQ(pages_.section, c.used) << c.asked;
        EXPECT_STREQ(pages_.item_rows[0].data(), c.first_row) << c.asked;
    }
}

TEST_F(DictionaryPagesTest, NothingIsReadWithoutASectionOfTheOpenFile) {
    ASSERT_EQ(load_lines({"/a", "x", "y"}), 0);
    load_section_pages(dict_, pages_, 0, 0);
    ASSERT_EQ(rows(pages_), (std::vector<std::string>{"/a", "x", "y"}));

    // Closed: blank pages, and no seek or read on the closed stream.
    close_dictionary(dict_);
    // Page 0 is still within the old tables, so the refusal comes from the closed dictionary.
    // read_dict_page does not refuse: it blanks the rows and reports the end.
    EXPECT_EQ(turn_to_page(dict_, pages_, 0), PAGE_NOT_SHOWN);
    EXPECT_EQ(read_dict_page(dict_, pages_, 0), PAGE_END_OF_FILE);
    EXPECT_TRUE(rows(pages_).empty());
    EXPECT_EQ(load_section_pages(dict_, pages_, 0, 3), -1);
    EXPECT_TRUE(rows(pages_).empty());
    EXPECT_EQ(pages_.dict_page, 0);
    // The blank page counts as the section's end, which is what stops load_section_pages at page 0
    // although page 3 was asked for.
    EXPECT_EQ(pages_.dict_last_page, 0);

    // A file without headers: no section, blank pages.
    ASSERT_EQ(load_lines({"x", "y"}), 0);
    EXPECT_EQ(load_section_pages(dict_, pages_, 0, 0), -1);
    EXPECT_TRUE(rows(pages_).empty());

    // A failed opening likewise.
    EXPECT_EQ(load_dictionary_file(dict_, dir_.file("none.TWD"), false, "", nullptr),
              DICTIONARY_NOT_OPENED);
    EXPECT_EQ(load_section_pages(dict_, pages_, 0, 0), -1);
    EXPECT_TRUE(rows(pages_).empty());
}

TEST_F(DictionaryPagesTest, PositionsOfAnEarlierOpeningAreNeverSought) {
    ASSERT_EQ(load_lines(std::vector<std::string>{"/a"} + numbered("i", 1, 50)), 0);
    load_section_pages(dict_, pages_, 0, 2);
    // The same file loaded again: the page tables belong to the old opening.
    ASSERT_EQ(load_lines({"/b", "short"}), 0);
    // The old tables know a start for page 1, and the new file is too short to have that page. The
    // differing opening number is what refuses the seek.
    EXPECT_EQ(turn_to_page(dict_, pages_, 1), PAGE_NOT_SHOWN);
    EXPECT_EQ(read_dict_page(dict_, pages_, 1), PAGE_END_OF_FILE);
    EXPECT_TRUE(rows(pages_).empty());
    EXPECT_EQ(load_section_pages(dict_, pages_, 0, 2), 0);
    EXPECT_EQ(rows(pages_), (std::vector<std::string>{"/b", "short"}));
}

TEST_F(DictionaryPagesTest, AFileChangedOnDiskBetweenPageReads) {
    const std::vector<std::string> lines = std::vector<std::string>{"/a"} + numbered("i", 1, 70);
    ASSERT_EQ(load_lines(lines), 0);
    load_section_pages(dict_, pages_, 0, 2);
    // Pages 0 to 2 were full, so the start of page 3 was recorded as well, though it has not been
    // read.
    ASSERT_EQ(pages_.known_pages, 4);

    // Cut short in place (the same file): a page past the new end is blank,
    // and page 0 meets the end, which becomes the section's end.
    std::filesystem::resize_file(dir_.file("dict.TWD"), 30);
    // Page 2 started at byte 190: 4 for the header, 36 for i1 to i9 and 150 for i10 to i39. That
    // is past the new end at 30, so its first read fails.
    EXPECT_EQ(turn_to_page(dict_, pages_, 2), PAGE_END_OF_FILE);
    EXPECT_TRUE(rows(pages_).empty());
    EXPECT_EQ(turn_to_page(dict_, pages_, 0), PAGE_END_OF_FILE);
    // 30 bytes: the header, six items of 4 bytes and the "i7" of the seventh.
    EXPECT_EQ(rows(pages_),
              (std::vector<std::string>{"/a", "i1", "i2", "i3", "i4", "i5", "i6", "i7"}));
    EXPECT_EQ(pages_.dict_last_page, 0);
    // known_pages still counts the old starts; the page is refused because dict_last_page has
    // dropped to 0.
    EXPECT_EQ(turn_to_page(dict_, pages_, 1), PAGE_NOT_SHOWN);

    // Rewritten in place with other text: the rows read are the new bytes,
    // however the old positions fall in them, and every row stays a string.
    {
        // "r+b" writes into the existing file without replacing it, so the open stream sees the
        // new bytes. Closing the file flushes them before the next read.
        std::FILE* f = std::fopen(dir_.file("dict.TWD").c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        const std::string other = sjis_dos_file(std::vector<std::string>(200, "会議室の長い名前"));
        std::fwrite(other.data(), 1, other.size(), f);
        std::fclose(f);
    }
    // The first row need not be a header: page 0 takes whatever line stands at its remembered
    // start. 200 lines fill the page, so the end of the file is not met.
    EXPECT_EQ(turn_to_page(dict_, pages_, 0), PAGE_READ);
    EXPECT_EQ(rows(pages_), std::vector<std::string>(20, "会議室の長い名前"));
    for (const ListRow& row : pages_.item_rows) EXPECT_LT(std::strlen(row.data()), 128u);

    // Replaced by another file (rename): the open stream reads on in the old one
    // until the dictionary is loaded again, which finds the new file.
    // (Windows refuses to rename over a file that is open: nothing more to see.)
    dir_.write("new.TWD", sjis_dos_file({"/新", "扉"}));
    std::error_code refused;
    // With an error_code the rename reports a refusal instead of throwing, and the test can then
    // end early without failing.
    std::filesystem::rename(dir_.file("new.TWD"), dir_.file("dict.TWD"), refused);
    if (refused) return;
    EXPECT_EQ(turn_to_page(dict_, pages_, 0), PAGE_READ);
    EXPECT_EQ(rows(pages_), std::vector<std::string>(20, "会議室の長い名前"));
    ASSERT_EQ(load_dictionary_file(dict_, dir_.file("dict.TWD"), false, "", nullptr), 0);
    // Loading gave the dictionary a new opening, so even page 0 is refused until a section is
    // started again.
    EXPECT_EQ(turn_to_page(dict_, pages_, 0), PAGE_NOT_SHOWN);
    load_section_pages(dict_, pages_, 0, 5);
    EXPECT_EQ(rows(pages_), (std::vector<std::string>{"/新", "扉"}));
}

}  // namespace
}  // namespace kobiran
