#include "console/terminal/screen_model.h"

#include <gtest/gtest.h>

#include <string>

#include "dos/cp932.h"

namespace kobiran {
namespace {

std::string sjis(std::string_view utf8) {
    return utf8_to_cp932(utf8);
}

ScreenModel screen_after(std::string_view bytes) {
    ScreenModel screen;
    screen.feed(bytes);
    return screen;
}

// Every cell, the cursor and its visibility: what two screens must share to be the same.
void expect_same_screen(const ScreenModel& a, const ScreenModel& b, const std::string& label) {
    for (int row = 1; row <= ScreenModel::ROWS; ++row) {
        for (int column = 1; column <= ScreenModel::COLUMNS; ++column) {
            ASSERT_EQ(a.cell(column, row), b.cell(column, row))
                << label << " at column " << column << ", row " << row;
        }
    }
    EXPECT_EQ(a.cursor_column(), b.cursor_column()) << label;
    EXPECT_EQ(a.cursor_row(), b.cursor_row()) << label;
    EXPECT_EQ(a.cursor_visible(), b.cursor_visible()) << label;
    EXPECT_EQ(a.bell_count(), b.bell_count()) << label;
}

TEST(ScreenModel, ReadsBackTheInputLineAsTheProgramDrawsIt) {
    const ScreenModel screen =
        screen_after("\x1b[3;1H\x1b[0m" + sjis("文字入力：") + "\x1b[30;47m" + sjis("会議室1"));
    EXPECT_EQ(screen.utf8(1, 3, 10), "文字入力：");
    EXPECT_EQ(screen.text(1, 3, 10), "\x95\xb6\x8e\x9a\x93\xfc\x97\xcd\x81\x46");
    EXPECT_EQ(screen.utf8(11, 3, 7), "会議室1");
    EXPECT_EQ(screen.attributes(1, 3), CellAttributes{});
    EXPECT_EQ(screen.attributes(11, 3), (CellAttributes{0, 7, false, false}));
    EXPECT_EQ(screen.attributes(17, 3), (CellAttributes{0, 7, false, false}));
    EXPECT_EQ(screen.cursor_column(), 18);
    EXPECT_EQ(screen.cursor_row(), 3);
    // A two-byte character covers two cells: its bytes in the first, a tail in the second.
    EXPECT_EQ(screen.cell(11, 3).length, 2);
    EXPECT_TRUE(screen.cell(12, 3).wide_tail);
    EXPECT_EQ(screen.cell(17, 3).length, 1);
}

TEST(ScreenModel, SelectGraphicRenditionForms) {
    struct Case {
        const char* sequence;
        CellAttributes expected;
    };
    const Case cases[] = {
        {"\x1b[0m", {7, 0, false, false}},       {"\x1b[m", {7, 0, false, false}},
        {"\x1b[31m", {1, 0, false, false}},      {"\x1b[0;30;42m", {0, 2, false, false}},
        {"\x1b[0;30;43m", {0, 3, false, false}}, {"\x1b[0;47m", {7, 7, false, false}},
        {"\x1b[0;45m", {7, 5, false, false}},    {"\x1b[30;47m", {0, 7, false, false}},
        {"\x1b[44m", {7, 4, false, false}},      {"\x1b[47;30;5m", {0, 7, true, false}},
        {"\x1b[7m", {7, 0, false, true}},        {"\x1b[5;7m\x1b[0m", {7, 0, false, false}},
        {"\x1b[31;1;4m", {1, 0, false, false}},  // bold and underline have no effect here
    };
    for (const Case& c : cases) {
        const ScreenModel screen = screen_after(std::string(c.sequence) + "x");
        EXPECT_EQ(screen.attributes(1, 1), c.expected) << testing::PrintToString(c.sequence);
    }
    // Attributes accumulate until reset.
    const ScreenModel screen = screen_after("\x1b[0;30;42mA\x1b[5mB\x1b[0mC");
    EXPECT_EQ(screen.attributes(1, 1), (CellAttributes{0, 2, false, false}));
    EXPECT_EQ(screen.attributes(2, 1), (CellAttributes{0, 2, true, false}));
    EXPECT_EQ(screen.attributes(3, 1), CellAttributes{});
}

TEST(ScreenModel, CursorPositionAndVisibility) {
    struct Case {
        const char* bytes;
        int column, row;
        bool visible;
    };
    const Case cases[] = {
        {"", 1, 1, true},
        {"\x1b[3;11H", 11, 3, true},
        {"\x1b[24;72H", 72, 24, true},
        {"\x1b[5;9H\x1b[H", 1, 1, true},
        {"\x1b[7H", 1, 7, true},
        {"\x1b[0;0H", 1, 1, true},
        {"\x1b[99;999H", 80, 25, true},
        {"\x1b[>5h", 1, 1, false},
        {"\x1b[>5h\x1b[>5l", 1, 1, true},
        {"\x1b[>1h\x1b[?25l", 1, 1, true},  // other switches are not the cursor's
        {"\x1b[2;2Habc\r", 1, 2, true},
        {"\x1b[2;2Habc\n", 1, 3, true},
        {"\x1b[2;2Habc\x08", 4, 2, true},
    };
    for (const Case& c : cases) {
        const ScreenModel screen = screen_after(c.bytes);
        const std::string label = testing::PrintToString(c.bytes);
        EXPECT_EQ(screen.cursor_column(), c.column) << label;
        EXPECT_EQ(screen.cursor_row(), c.row) << label;
        EXPECT_EQ(screen.cursor_visible(), c.visible) << label;
    }
}

TEST(ScreenModel, ClearScreenBlanksInTheCurrentAttributesAndHomes) {
    const ScreenModel screen = screen_after("\x1b[5;5Hhello\x1b[0;44m\x1b[2J");
    EXPECT_EQ(screen.text(1, 5, 10), std::string(10, ' '));
    EXPECT_EQ(screen.attributes(40, 20), (CellAttributes{7, 4, false, false}));
    EXPECT_EQ(screen.cursor_column(), 1);
    EXPECT_EQ(screen.cursor_row(), 1);
}

TEST(ScreenModel, BellIsCountedAndShowsNothing) {
    const ScreenModel screen = screen_after("a\x07\x07z");
    EXPECT_EQ(screen.bell_count(), 2);
    EXPECT_EQ(screen.text(1, 1, 3), "az ");
}

TEST(ScreenModel, ControlBytesItDoesNotActOnTakeOneCellEach) {
    // Every text byte takes one column: a control code typed into the text
    // (0x01 to 0x06) or standing in a history line (a tab) keeps the bytes
    // behind it in their columns.
    const std::string controls = "\x01\x02\x06\x09\x0b\x0c\x0e\x1a\x1c\x1f\x7f";
    const ScreenModel screen = screen_after("\x1b[3;11Hab" + controls + "xy");
    EXPECT_EQ(screen.text(11, 3, 15), "ab" + controls + "xy");
    EXPECT_EQ(screen.cell(13, 3).length, 1);
    EXPECT_EQ(screen.cursor_column(), 11 + 15);
    EXPECT_EQ(screen.cursor_row(), 3);
}

TEST(ScreenModel, WrapsAtColumn80AndScrollsAtTheBottom) {
    ScreenModel screen;
    screen.feed("\x1b[1;1Htop");
    screen.feed("\x1b[25;79Hxyz");
    // "xy" fill columns 79-80 of the last row; "z" wraps to a new bottom row.
    EXPECT_EQ(screen.text(79, 24, 2), "xy");
    EXPECT_EQ(screen.text(1, 25, 2), "z ");
    EXPECT_EQ(screen.cursor_column(), 2);
    EXPECT_EQ(screen.cursor_row(), 25);
    EXPECT_EQ(screen.text(1, 1, 3), "   ");  // "top" scrolled away

    // Writing column 80 moves the cursor at once to column 1 of the next row.
    const ScreenModel edge = screen_after("\x1b[4;80H#");
    EXPECT_EQ(edge.text(80, 4, 1), "#");
    EXPECT_EQ(edge.cursor_column(), 1);
    EXPECT_EQ(edge.cursor_row(), 5);

    // A line feed on the last row scrolls too.
    const ScreenModel fed = screen_after("\x1b[2;1Hsecond\x1b[25;1Hlast\n");
    EXPECT_EQ(fed.text(1, 1, 6), "second");
    EXPECT_EQ(fed.text(1, 24, 4), "last");
    EXPECT_EQ(fed.text(1, 25, 4), "    ");
}

TEST(ScreenModel, TwoByteCharacterStartingInColumn80WrapsWhole) {
    const ScreenModel screen = screen_after("\x1b[6;80H@\x1b[6;80H" + sjis("◆"));
    EXPECT_EQ(screen.text(80, 6, 1), " ");
    EXPECT_EQ(screen.utf8(1, 7, 2), "◆");
    EXPECT_EQ(screen.cursor_column(), 3);
    EXPECT_EQ(screen.cursor_row(), 7);
    // Starting in column 79 it fits and wraps the cursor only.
    const ScreenModel fits = screen_after("\x1b[6;79H" + sjis("◆"));
    EXPECT_EQ(fits.utf8(79, 6, 2), "◆");
    EXPECT_EQ(fits.cursor_column(), 1);
    EXPECT_EQ(fits.cursor_row(), 7);
}

TEST(ScreenModel, OverwritingHalfOfATwoByteCharacterBlanksTheOtherHalf) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string expected;  // columns 1-6 of row 1
    };
    const std::string kanji = sjis("漢字");  // columns 1-4
    const Case cases[] = {
        {"left half", kanji + "\x1b[1;1Hx", "x " + sjis("字") + "  "},
        {"right half", kanji + "\x1b[1;2Hx", " x" + sjis("字") + "  "},
        {"wide over a tail", kanji + "\x1b[1;2H" + sjis("○"), " " + sjis("○") + " " + "  "},
        {"wide over two", kanji + "\x1b[1;2H" + sjis("①①"), " " + sjis("①①") + " "},
    };
    for (const Case& c : cases) {
        const ScreenModel screen = screen_after(c.bytes);
        EXPECT_EQ(screen.text(1, 1, 6), c.expected) << c.name;
    }
    // The blank left behind keeps the old character's attributes.
    const ScreenModel screen = screen_after("\x1b[0;41m" + kanji + "\x1b[0m\x1b[1;1Hx");
    EXPECT_EQ(screen.attributes(2, 1), (CellAttributes{7, 1, false, false}));
    EXPECT_FALSE(screen.cell(2, 1).wide_tail);
}

TEST(ScreenModel, ReadingACutTwoByteCharacterGivesABlankPerColumn) {
    const ScreenModel screen = screen_after("a" + sjis("漢字") + "b");
    EXPECT_EQ(screen.text(1, 1, 2), "a ");
    EXPECT_EQ(screen.text(3, 1, 4), " " + sjis("字") + "b");
    EXPECT_EQ(screen.text(1, 1, 6), "a" + sjis("漢字") + "b");
    EXPECT_EQ(screen.text(79, 1, 100), "  ");
    EXPECT_EQ(screen.text(1, 26, 5), "");
}

TEST(ScreenModel, HalfWidthKatakanaAndBrokenPairsTakeOneCellEach) {
    const ScreenModel screen = screen_after("\xb1\xb2|\x82\r");
    EXPECT_EQ(screen.utf8(1, 1, 3), "ｱｲ|");
    EXPECT_EQ(screen.cell(1, 1).length, 1);
    // A lead byte with a line end behind it shows alone; the CR still acts.
    EXPECT_EQ(screen.text(4, 1, 1), "\x82");
    EXPECT_EQ(screen.cursor_column(), 1);
    // A lead byte before 0x7F (a hostile dictionary line) is no pair either:
    // the lead byte alone, then 0x7F in a cell of its own.
    const ScreenModel hostile = screen_after("\x82\x7f" "a");
    EXPECT_EQ(hostile.cell(1, 1).length, 1);
    EXPECT_EQ(hostile.text(1, 1, 1), "\x82");
    EXPECT_EQ(hostile.text(2, 1, 1), "\x7f");
    EXPECT_EQ(hostile.text(3, 1, 1), "a");
}

TEST(ScreenModel, SequencesItDoesNotUseAreSwallowedWhole) {
    const char* const swallowed[] = {
        "\x1b[K",
        "\x1b[?1049h",
        "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18m",
        "\x1b(B",
        "\x1b=",
        "\x1b[38:5:1m",
        "\x1b[ q",
        "\x1b[111111111111111111111111111111111111111111111111111111111111111111;2H",
    };
    for (const char* s : swallowed) {
        const ScreenModel screen = screen_after(std::string("\x1b[2;3H") + s + "z");
        const std::string label = testing::PrintToString(s);
        EXPECT_EQ(screen.text(1, 2, 5), "  z  ") << label;
        EXPECT_EQ(screen.cursor_column(), 4) << label;
    }
    // A control byte inside a sequence cancels it and acts itself.
    const ScreenModel cancelled = screen_after("\x1b[3;4\rAB");
    EXPECT_EQ(cancelled.text(1, 1, 3), "AB ");
}

TEST(ScreenModel, InputSplitAnywhereGivesTheSameScreen) {
    const std::string whole = "\x1b[0m\x1b[2J\x1b[>5h\x1b[1;11H\x1b[0m" + sjis("◆") + "\x1b[31m" +
                              sjis("◆") + "\x1b[0m" + sjis("◆") + "\x1b[3;1H\x1b[0m" +
                              sjis("文字入力：") + "\x1b[47;30;5m\xb1\x07" +
                              "\x1b[24;72H\x1b[0;30;42m 1/30 \x1b[>5l";
    const ScreenModel reference = screen_after(whole);
    for (std::size_t cut = 1; cut < whole.size(); ++cut) {
        ScreenModel split;
        split.feed(whole.substr(0, cut));
        split.feed(whole.substr(cut));
        expect_same_screen(split, reference, "cut at " + std::to_string(cut));
    }
    ScreenModel bytewise;
    for (const char c : whole) bytewise.feed(std::string_view(&c, 1));
    expect_same_screen(bytewise, reference, "byte by byte");
}

TEST(ScreenModel, WholeWritesAndSingleBytesGiveTheSameScreen) {
    // Text runs and whole sequences in one write take a shorter way through
    // the model than single bytes: the screens must not differ.
    const std::string kanji = sjis("漢");
    const std::string cases[] = {
        // Two-byte characters written over others half a character along.
        "\x1b[5;1H" + kanji + kanji + kanji + "\x1b[5;2Hab" + kanji + "\x1b[5;1H" + kanji,
        // A two-byte character from column 79, and one from column 80 (wraps whole).
        "\x1b[7;79H" + kanji + "x\x1b[8;80H" + kanji + "y\x1b[25;80Hz" + kanji,
        // A first byte the next byte cannot end, one at the very end, NUL, BEL, BS.
        "\x1b[9;1H\x88\x30\x88" + std::string(1, '\0') + "a\x07\x08b\x81",
        // Sequences of 40 bytes (the longest run) and 41 bytes (dropped).
        "\x1b[2;3H\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;0;31m" + std::string("A") +
            "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;00;32mB",
        // A sequence cut by a control byte, a sequence of another kind, the
        // cursor switch, a sequence that ends the write unfinished.
        "\x1b[3;4\rAB\x1b(B\x1b[>5h\x1b[0;30;46m" + kanji + "\x1b[1;",
    };
    for (const std::string& whole : cases) {
        const std::string label = testing::PrintToString(whole);
        ScreenModel bytewise;
        for (const char c : whole) bytewise.feed(std::string_view(&c, 1));
        expect_same_screen(screen_after(whole), bytewise, label);
    }
    EXPECT_EQ(screen_after(cases[3]).attributes(3, 2).foreground, 1);  // the 40 bytes ran
    EXPECT_EQ(screen_after(cases[3]).attributes(4, 2).foreground, 1);  // the 41 did not
}

TEST(ScreenModel, GenerationGrowsWithEveryVisibleChange) {
    ScreenModel screen;
    std::uint64_t last = screen.generation();
    for (const char* change : {"a", "\x1b[5;5H", "\x1b[>5h", "\x1b[>5l", "\x1b[2J", "\n"}) {
        screen.feed(change);
        EXPECT_GT(screen.generation(), last) << testing::PrintToString(change);
        last = screen.generation();
    }
    for (const char* nothing : {"\x1b[31m", "\x1b[>5l", "\x1b[K", "\x07"}) {
        screen.feed(nothing);
        EXPECT_EQ(screen.generation(), last) << testing::PrintToString(nothing);
    }
}

}  // namespace
}  // namespace kobiran
