// The held text of a dictionary against the reader it stands in for, on
// random files: the pieces and stream positions, the indexing (sections,
// line numbers, labels, the count of matching lines, where the stream is
// left), and the byte scan against a plain search.
#include "compose/dictionary_search_text.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "compose/dictionary_fixture.h"
#include "compose/random_dictionary_fixture.h"

namespace kobiran {
namespace {

constexpr int FILES = 60;

class HeldText : public DictionaryFixture {
  protected:
    /// Loads the file of `bytes` (counting `pattern`) with its text held,
    /// or, with `held` false, by reading it piece by piece.
    int load(const std::string& bytes, bool held, const std::string& pattern, Dictionary& d) {
        dir_.write("dict.TWD", bytes);
        // The load decides by this limit, so it is set first: with 0, a text that has any bytes is
        // too long to hold and is read instead.
        d.text.limit = held ? MAX_HELD_TEXT : 0;
        return load_dictionary_file(d, dir_.file("dict.TWD"), true, pattern, nullptr);
    }
};

TEST_F(HeldText, PiecesAreTheReadersPiecesWithTheirPositions) {
    RandomDictionary random(1);
    for (int f = 0; f < FILES; ++f) {
        const std::string bytes = random.file(4, f % 2 == 0);
        dir_.write("dict.TWD", bytes);
        DictionaryReader reader{system_files()};
        ASSERT_TRUE(reader.open(dir_.file("dict.TWD")));
        DictionaryText text;
        ASSERT_TRUE(hold_dictionary_text(text, reader));
        ASSERT_TRUE(text.held);
        for (const std::size_t size : {std::size_t{128}, std::size_t{256}, std::size_t{3}}) {
            SCOPED_TRACE("file " + std::to_string(f) + ", pieces of " + std::to_string(size));
            // From the start, and from a random position on.
            for (const auto from : {std::uint32_t{0},
                                    static_cast<std::uint32_t>(random.pick(text.length + 1))}) {
                ASSERT_TRUE(reader.seek(from));
                std::uint32_t pos = from;
                for (;;) {
                    std::array<char, 256> expected{};
                    std::array<char, 256> got{};
                    const bool read = reader.read_line(expected.data(), size);
                    TextPiece piece;
                    ASSERT_EQ(read_text_piece(text, pos, size, piece, got.data()), read);
                    ASSERT_EQ(piece.start, pos);
                    ASSERT_EQ(static_cast<std::int64_t>(piece.end), reader.tell());
                    ASSERT_EQ(piece.length, reader.last_length());
                    ASSERT_EQ(std::string(got.data(), piece.length),
                              std::string(expected.data(), reader.last_length()));
                    pos = piece.end;
                    if (!read) break;
                }
            }
        }
    }
}

TEST_F(HeldText, LinesPlainLinesAndLoneCrs) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::uint32_t> line_start;
        std::vector<bool> plain;
        bool lone_cr;
    };
    const Case cases[] = {
        {"CR LF lines", "ab\r\n/h\r\n\r\n", {0, 4, 8, 10}, {true, false, false}, false},
        {"LF lines, the last without", "ab\nc", {0, 3, 4}, {true, false}, false},
        {"a lone CR", "a\rb\r\n", {0, 5}, {true}, true},
        {"a CR ending the text", "ab\r", {0, 3}, {false}, true},
        {"128 bytes are too long", std::string(127, 'x') + "\n" + std::string(126, 'y') + "\n",
         {0, 128, 255}, {false, true}, false},
        {"Ctrl-Z ends the text", "ab\r\n\x1a\r\ncd\r\n", {0, 4}, {true}, false},
        {"empty", "", {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir_.write("dict.TWD", c.bytes);
        DictionaryReader reader{system_files()};
        ASSERT_TRUE(reader.open(dir_.file("dict.TWD")));
        DictionaryText text;
        ASSERT_TRUE(hold_dictionary_text(text, reader));
        EXPECT_EQ(text.line_start, c.line_start);
        ASSERT_EQ(text.line_count(), c.plain.size());
        std::vector<std::uint32_t> others;
        for (std::size_t k = 0; k < c.plain.size(); ++k) {
            EXPECT_EQ(is_plain_line(text, k), c.plain[k]) << k;
            if (!c.plain[k]) others.push_back(static_cast<std::uint32_t>(k));
        }
        EXPECT_EQ(text.other_lines, others);
        EXPECT_EQ(text.lone_cr, c.lone_cr);
    }
}

TEST_F(HeldText, ATextLongerThanTheLimitIsNotHeld) {
    dir_.write("dict.TWD", "/a\r\nitem\r\n");
    DictionaryReader reader{system_files()};
    ASSERT_TRUE(reader.open(dir_.file("dict.TWD")));
    DictionaryText text;
    text.limit = 9;
    EXPECT_FALSE(hold_dictionary_text(text, reader));
    EXPECT_FALSE(text.held);
    ASSERT_TRUE(reader.seek(0));
    text.limit = 10;
    EXPECT_TRUE(hold_dictionary_text(text, reader));
    EXPECT_EQ(text.length, 10u);
}

TEST_F(HeldText, IndexingTheHeldTextFindsWhatReadingTheFileFinds) {
    RandomDictionary random(2);
    for (int f = 0; f < FILES; ++f) {
        SCOPED_TRACE("file " + std::to_string(f));
        // Some files with more than 20 sections.
        const std::string bytes = random.file(f % 5 == 0 ? 23 : 1 + static_cast<int>(random.pick(6)),
                                              f % 3 != 0);
        const std::string pattern = random.pattern_in(bytes);
        Dictionary held{system_files()};
        Dictionary read{system_files()};
        const int held_count = load(bytes, true, pattern, held);
        const int read_count = load(bytes, false, pattern, read);
        ASSERT_TRUE(held.text.held);
        ASSERT_FALSE(read.text.held);
        EXPECT_EQ(held_count, read_count);
        EXPECT_EQ(held.section_count, read.section_count);
        EXPECT_EQ(held.section_offset, read.section_offset);
        EXPECT_EQ(held.section_line, read.section_line);
        EXPECT_EQ(held.section_label, read.section_label);
        EXPECT_EQ(held.stream.tell(), read.stream.tell());
    }
}

TEST_F(HeldText, TheCountIsOfPiecesThatHoldTheTextOnACharacterBoundary) {
    // 玄関 in a header, in a "//" line, twice in one item, after a first
    // byte (not a match), beyond a lone CR (a match once the CR is dropped),
    // and in the second piece of a long line.
    const std::string genkan = utf8_to_cp932("玄関");
    const std::string bytes = "/" + genkan + "\r\n//" + genkan + "\r\n" + genkan + "a" + genkan +
                              "\r\n\x81" + genkan + "\r\n" +
                              genkan.substr(0, 2) + "\r" + genkan.substr(2) + "\r\n" +
                              std::string(255, 'x') + genkan + "\r\n";
    Dictionary held{system_files()};
    Dictionary read{system_files()};
    EXPECT_EQ(load(bytes, true, genkan, held), 5);
    EXPECT_EQ(load(bytes, false, genkan, read), 5);
}

TEST_F(HeldText, ATextWithALineFeedIsCountedWhereTheReaderKeepsIt) {
    // The reader drops the CR before the line feed: "x\n" ends two lines.
    const std::string bytes = "/h\r\nax\r\nbx\nx y\r\n" + std::string(300, 'x') + "\r\n";
    Dictionary held{system_files()};
    Dictionary read{system_files()};
    EXPECT_EQ(load(bytes, true, "x\n", held), 3);
    EXPECT_EQ(load(bytes, false, "x\n", read), 3);
}

TEST_F(HeldText, AUtf8FileIsHeldAsItsShiftJisImage) {
    const std::string utf8 = "/和室\r\n玄関ホール\r\n//\r\n玄関\n";
    Dictionary held{system_files()};
    Dictionary read{system_files()};
    const std::string genkan = utf8_to_cp932("玄関");
    EXPECT_EQ(load(utf8, true, genkan, held), 2);
    EXPECT_EQ(load(utf8, false, genkan, read), 2);
    ASSERT_TRUE(held.text.held);
    EXPECT_EQ(std::string(held.text.data(), held.text.length),
              utf8_to_cp932("/和室\n玄関ホール\n//\n玄関\n"));
    EXPECT_EQ(held.section_count, 1);
    EXPECT_EQ(utf8_of(held.section_label[0].data()), "和室");
    EXPECT_EQ(held.section_offset, read.section_offset);
}

TEST(FindInText, FindsWhatAPlainSearchFinds) {
    RandomDictionary random(3);
    DictionaryText text;
    for (int f = 0; f < 200; ++f) {
        const std::string bytes = random.file(1, true).substr(0, 40 + random.pick(200));
        // Only the bytes and the length are set, with no line table, so the scan has to work from
        // these two alone.
        text.bytes.assign(bytes.begin(), bytes.end());
        text.length = bytes.size();
        const std::string pattern = f % 4 == 0 ? "zz" : random.pattern_in(bytes);
        const auto from = static_cast<std::uint32_t>(random.pick(bytes.size() + 1));
        const auto to = static_cast<std::uint32_t>(from + random.pick(bytes.size() - from + 1));
        // Cutting the view at `to` but not at `from` keeps positions absolute and makes a match
        // lie wholly before `to`. In "abcd" from 1 to 3, "cd" is not found and the result is 3.
        const std::size_t plain = std::string_view(bytes).substr(0, to).find(pattern, from);
        EXPECT_EQ(find_in_text(text, from, to, pattern),
                  plain == std::string::npos ? to : static_cast<std::uint32_t>(plain))
            << "pattern of " << pattern.size() << " bytes in [" << from << ", " << to << ")";
    }
}

TEST(FindInText, FindsTheTextWhereverItStandsAmongNearMisses) {
    // 玄関 at every place of a text longer than a few blocks of the scan,
    // after bytes with near misses (its first and last byte in place, not
    // its middle) or without them; looked for from the start, from just
    // after it, and up to an end that cuts it.
    const std::string pattern = "\x8c\xba\x8a\xd6";
    const std::string near_miss = "\x8c\xba\x8b\xd6";
    DictionaryText text;
    for (const bool misses : {false, true}) {
        for (std::uint32_t at = 0; at < 220; ++at) {
            std::string bytes;
            while (bytes.size() < at) bytes += misses && bytes.size() % 7 == 3 ? near_miss : "a";
            bytes.resize(at);
            bytes += pattern;
            while (bytes.size() < 300) bytes += misses ? near_miss + "b" : "b";
            text.bytes.assign(bytes.begin(), bytes.end());
            text.length = bytes.size();
            const auto n = static_cast<std::uint32_t>(bytes.size());
            SCOPED_TRACE(std::string(misses ? "with" : "without") + " near misses, at " +
                         std::to_string(at));
            EXPECT_EQ(find_in_text(text, 0, n, pattern), at);
            EXPECT_EQ(find_in_text(text, at, n, pattern), at);
            EXPECT_EQ(find_in_text(text, at + 1, n, pattern), n);
            EXPECT_EQ(find_in_text(text, 0, at + 3, pattern), at + 3);
            EXPECT_EQ(find_in_text(text, 0, at + 4, pattern), at);
        }
    }
}

}  // namespace
}  // namespace kobiran
