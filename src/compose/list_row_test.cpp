/*
 * Checks how a row buffer becomes its 67 screen columns and where its string is cut. Each case
 * runs the image, the line end search, the cut and the combined draw on copies of the same row, so
 * the one-pass draw is held to the same results as the separate functions.
 */
#include "compose/list_row.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace kobiran {
namespace {

// Copies at most 255 bytes into a zero-filled row, so the last byte stays NUL and the string is
// terminated whatever its length.
ListRow row_of(const std::string& bytes) {
    ListRow row{};
    std::memcpy(row.data(), bytes.data(), std::min(bytes.size(), row.size() - 1));
    return row;
}

const std::string KANJI = "\x8a\xbf";  // 漢

// A line end is looked for only in the first 66 columns. After 65 characters it is found at index
// 65 and cut; after 66 it falls in the 67th column, shows as a blank and stays in the row.
TEST(ListRow, SixtySevenColumnsNeverSplittingATwoByteCharacter) {
    struct Case {
        const char* name;
        std::string row;
        std::string image;  // 67 bytes
        int line_end;
    } const cases[] = {
        {"empty", "", std::string(67, ' '), -1},
        {"short line", "abc\n", "abc" + std::string(64, ' '), 3},
        {"70 half-width characters", std::string(70, 'x'), std::string(67, 'x'), -1},
        {"66th and 67th bytes one character", std::string(65, 'x') + KANJI + "y",
         std::string(65, 'x') + KANJI, -1},
        {"two-byte character from the 67th column", std::string(66, 'x') + KANJI,
         std::string(66, 'x') + " ", -1},
        {"66-byte line keeps its line feed", std::string(66, 'x') + "\n",
         std::string(66, 'x') + " ", -1},
        {"65-byte line loses it", std::string(65, 'x') + "\n", std::string(65, 'x') + "  ", 65},
        {"kanji then the line end", KANJI + KANJI + "\n", KANJI + KANJI + std::string(63, ' '), 4},
        {"first byte without its second", "ab\x8a\n", "ab" + std::string(65, ' '), 3},
        {"CR ends the row too", "ab\rcd", "ab" + std::string(65, ' '), 2},
    };
    for (const Case& c : cases) {
        const ListRow row = row_of(c.row);
        const auto image = list_row_image(row);
        EXPECT_EQ(std::string(image.data()), c.image) << c.name;
        EXPECT_EQ(std::strlen(image.data()), 67u) << c.name;
        EXPECT_EQ(shown_line_end(row), c.line_end) << c.name;
        ListRow cut = row;
        cut_shown_line_end(cut);
        // Without a line end to cut, the row keeps what row_of could store, hence the same limit
        // of 255.
        const std::string kept = c.line_end < 0
                                     ? c.row.substr(0, 255)
                                     : c.row.substr(0, static_cast<std::size_t>(c.line_end));
        EXPECT_EQ(std::string(cut.data()), kept) << c.name;
        // Cutting changes nothing on the screen.
        EXPECT_EQ(std::string(list_row_image(cut).data()), c.image) << c.name;
        // Drawing does both at once.
        ListRow drawn = row;
        EXPECT_EQ(std::string(draw_row_image(drawn).data()), c.image) << c.name;
        EXPECT_EQ(std::string(drawn.data()), kept) << c.name;
    }
}

}  // namespace
}  // namespace kobiran
