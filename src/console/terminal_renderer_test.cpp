/*
 * Feeds text to a screen model, renders it and checks the result in two ways. Some tests compare
 * the output bytes directly, which pins down how little is sent and in what form. Others pass the
 * bytes to a small terminal emulator and compare its grid with the model cell by cell, which shows
 * whether the layout holds whatever sequences were chosen. The emulator can draw wide characters
 * one or two columns wide, so the same frames are tried on both kinds of terminal.
 */
#include "console/terminal_renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "dos/cp932.h"

namespace kobiran {
namespace {

// The literals here are UTF-8, while the model is fed CP932 bytes.
std::string sjis(std::string_view utf8) {
    return utf8_to_cp932(utf8);
}

// A small UTF-8 terminal that draws every character that is neither ASCII nor
// half-width katakana `wide_width` columns wide: 2 like a CJK terminal, or 1
// like a terminal that takes the ambiguous-width characters (and, harsher
// than any real one, every other character too) as narrow. Writing over half
// of a wide character blanks its other half, as xterm does.
class MiniTerminal {
  public:
    explicit MiniTerminal(int wide_width) : wide_width_(wide_width) {}

    // Takes whole sequences only: nothing is carried from one call to the next, so a frame is fed
    // in one piece.
    void feed(std::string_view bytes) {
        std::size_t i = 0;
        while (i < bytes.size()) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            if (c == 0x1b) {
                std::size_t j = i + 2;  // ESC '[' ... final
                while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7E)) ++j;
                control(bytes.substr(i + 2, j - i - 2), bytes[j]);
                i = j + 1;
            } else if (c == 0x07) {
                ++bells;
                ++i;
            } else {
                // The first byte gives the length of a UTF-8 character: below 0x80 one byte, below
                // 0xE0 two, below 0xF0 three, else four.
                std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
                const std::string glyph(bytes.substr(i, n));
                // Comparing strings works as a range check because UTF-8 bytes sort in the order
                // of the code points.
                const bool narrow = n == 1 || (glyph >= "\uff61" && glyph <= "\uff9f");
                put(glyph, narrow ? 1 : wide_width_);
                i += n;
            }
        }
    }

    // What the screen shows in a column: a glyph, "" for the right half of a
    // wide glyph.
    const std::string& at(int c, int r) const { return cells_[r - 1][c - 1]; }

    int column = 1;  // the cursor
    int row = 1;
    bool cursor_visible = true;
    int bells = 0;

  private:
    // Colours are ignored, so tests of attributes look at the raw output instead.
    void control(std::string_view params, char final_byte) {
        if (final_byte == 'H') {
            row = 1;
            column = 1;
            // Values missing from the parameters keep the 1 set above, as a bare ESC[H goes to the
            // top left.
            if (!params.empty()) std::sscanf(std::string(params).c_str(), "%d;%d", &row, &column);
        } else if (final_byte == 'J') {
            for (auto& line : cells_) line.fill(" ");
        } else if (params == "?25" && (final_byte == 'h' || final_byte == 'l')) {
            cursor_visible = final_byte == 'h';
        }
    }

    void put(const std::string& glyph, int width) {
        // The emulator does not wrap. After a character in column 80 the cursor is at 81, so
        // writing on without an explicit move fails here.
        ASSERT_LE(column + width - 1, 80) << "a character would wrap";
        auto& line = cells_[row - 1];
        for (int c = column; c < column + width; ++c) {
            // With a wide glyph in columns 5 and 6, a write to column 6 finds "" there and blanks
            // column 5.
            if (line[c - 1].empty()) line[c - 2] = " ";                            // a right half
            // A write to column 5 of the same glyph finds "" to its right and blanks column 6. The
            // second test makes sure that this column is a left half and not itself a right half.
            if (c < 80 && line[c].empty() && !line[c - 1].empty()) line[c] = " ";  // a left half
        }
        line[column - 1] = glyph;
        if (width == 2) line[column] = "";
        column += width;
    }

    int wide_width_;
    // Starts with blanks because a default string is empty, and that would mean the right half of
    // a wide glyph.
    std::array<std::array<std::string, 80>, 25> cells_ = [] {
        std::array<std::array<std::string, 80>, 25> cells;
        for (auto& line : cells) line.fill(" ");
        return cells;
    }();
};

// The model's screen as the terminal should show it: each character at the
// column where the model has it; the right half of a two-column character is
// the glyph's own right half ("") on a terminal that draws it two wide, else a blank.
void expect_terminal_shows(const MiniTerminal& term, const ScreenModel& model, int wide_width,
                           int rows = 25) {
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const ScreenCell& cell = model.cell(column, row);
            std::string expected;
            if (cell.wide_tail) {
                expected = wide_width == 2 ? "" : " ";
            } else {
                // Uses the same "?" substitute as the renderer, so characters without a mapping
                // compare equal.
                expected = cp932_to_utf8(std::string_view(cell.bytes.data(), cell.length), "?");
            }
            // Stops at the first wrong cell, as one shift could otherwise report up to 2000 of
            // them.
            ASSERT_EQ(term.at(column, row), expected) << "column " << column << ", row " << row;
        }
    }
    // A hidden cursor is not moved by the renderer, so its place is only compared while it shows.
    if (model.cursor_visible()) {
        EXPECT_EQ(term.column, model.cursor_column());
        EXPECT_EQ(term.row, model.cursor_row());
    }
    EXPECT_EQ(term.cursor_visible, model.cursor_visible());
}

// Three wide characters in columns 11 to 16 with different colours, then ASCII from column 17 that
// would shift if a width were misjudged.
const std::string BANNER = "\x1b[1;11H\x1b[0m" + sjis("◆") + "\x1b[31m" + sjis("◆") + "\x1b[0m" +
                           sjis("◆") + "   KOBIRAN (v2.0)";
// Mixes ambiguous-width symbols, ASCII and half-width kana; the closing text shows whether all
// before it kept its columns.
const std::string SYMBOLS = "\x1b[3;1H\x1b[0m" + sjis("文字入力：") + "\x1b[30;47m" +
                            sjis("▲°←※○①φ±") + "x=1" + "\xb1\xb2" + "|end";

TEST(TerminalRenderer, LayoutHoldsHoweverWideTheTerminalDrawsAmbiguousCharacters) {
    // The model, terminal and renderer live through all frames of one width, so the later frames
    // are drawn as differences. The second frame puts ○ in columns 12 and 13, over the right half
    // of one ◆ and the left half of the next, and the last one writes at the right edge.
    for (const int width : {1, 2}) {
        ScreenModel model;
        MiniTerminal term(width);
        TerminalRenderer renderer(TerminalEncoding::utf8);
        // Several frames, each changing what the last one drew.
        const std::string frames[] = {
            BANNER + SYMBOLS,
            "\x1b[3;12Hab" + sjis("漢") + "\x1b[1;12H" + sjis("○"),
            "\x1b[3;20H" + sjis("字字") + "\x1b[>5h",
            "\x1b[0m\x1b[2J\x1b[5;79H" + sjis("◆") + "z\x1b[>5l",
        };
        for (const std::string& frame : frames) {
            model.feed(frame);
            std::string out;
            renderer.render(model, 25, out);
            term.feed(out);
            SCOPED_TRACE("wide width " + std::to_string(width) + ", frame " +
                         testing::PrintToString(frame));
            expect_terminal_shows(term, model, width);
        }
    }
}

TEST(TerminalRenderer, SendsOnlyWhatChanged) {
    ScreenModel model;
    TerminalRenderer renderer(TerminalEncoding::utf8);
    model.feed(BANNER + SYMBOLS + "\x1b[10;1H");
    std::string out;
    // The first frame is a full repaint; only its effect on the renderer's state matters for the
    // steps.
    renderer.render(model, 25, out);

    struct Step {
        const char* change;
        const char* expected;
    };
    // The steps build on each other, so their order matters. After "x" the terminal's cursor
    // already stands where the model has it, and no move is sent. "AB" needs only its colours,
    // because the step before left the cursor at its first column. While the cursor is hidden, "q"
    // comes without hiding or showing it, and the cursor is not moved back until it shows again.
    const Step steps[] = {
        {"", ""},
        {"\x1b[0m\x1b[5;5Hx", "\x1b[?25l\x1b[5;5Hx\x1b[?25h"},
        {"\x1b[10;3H", "\x1b[10;3H"},
        {"\x1b[10;3H\x1b[0;30;42mAB", "\x1b[?25l\x1b[0;30;42mAB\x1b[?25h"},
        {"\x1b[>5h", "\x1b[?25l"},
        {"\x1b[0m\x1b[7;2Hq", "\x1b[7;2H\x1b[0;37;40mq"},
        {"\x1b[7;1H\x1b[>5l", "\x1b[7;1H\x1b[?25h"},
        {"\x07", "\x07"},
    };
    for (const Step& step : steps) {
        model.feed(step.change);
        // render appends, so the last step's bytes must go first.
        out.clear();
        renderer.render(model, 25, out);
        EXPECT_EQ(out, step.expected) << testing::PrintToString(step.change);
    }
}

TEST(TerminalRenderer, FullRepaintOnDemandAndOnlyTheVisibleRows) {
    ScreenModel model;
    TerminalRenderer renderer(TerminalEncoding::utf8);
    model.feed("\x1b[2;2Hkeep\x1b[25;1Hbottom\x1b[2;1H");
    std::string out;
    // The model has text in row 25, which a terminal of 24 rows must not receive.
    renderer.render(model, 24, out);
    EXPECT_EQ(out.find("bottom"), std::string::npos);
    MiniTerminal term(2);
    term.feed(out);
    expect_terminal_shows(term, model, 2, 24);

    out.clear();
    renderer.render(model, 24, out);
    // Row 25 still differs from what was drawn, but rows outside the visible ones do not count as
    // changes.
    EXPECT_EQ(out, "");
    // Needed for "keep" to be sent again, since its cells have not changed since the last frame.
    renderer.invalidate();
    renderer.render(model, 25, out);
    EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(out.find("keep"), std::string::npos);
    EXPECT_NE(out.find("bottom"), std::string::npos);
}

TEST(TerminalRenderer, AttributesBecomeSgrWithExplicitColours) {
    ScreenModel model;
    TerminalRenderer renderer(TerminalEncoding::utf8);
    // The model adds attributes up until a 0 resets them: B gains blink, C keeps it and gains
    // reverse, D starts afresh on red.
    model.feed("\x1b[0;30;42mA\x1b[47;30;5mB\x1b[7mC\x1b[0;41mD");
    std::string out;
    renderer.render(model, 25, out);
    // Every sequence begins with 0 and names both colours, even where the model's text changed
    // just one attribute.
    for (const char* expected :
         {"\x1b[0;30;42mA", "\x1b[0;30;47;5mB", "\x1b[0;30;47;5;7mC", "\x1b[0;37;41mD"}) {
        EXPECT_NE(out.find(expected), std::string::npos) << testing::PrintToString(expected);
    }
}

TEST(TerminalRenderer, TextOnABarOfItsOwnColourIsShownInBlack) {
    ScreenModel model;
    TerminalRenderer renderer(TerminalEncoding::utf8);
    // An index entry (white bar), a white text on red, a black text on white.
    model.feed("\x1b[0;47m a \x1b[0;41mb\x1b[0;30;47mc\x1b[0;32;42md");
    std::string out;
    renderer.render(model, 25, out);
    // Only text in its bar's own colour turns black: white on white and green on green change,
    // white on red stays.
    for (const char* expected :
         {"\x1b[0;30;47m a ", "\x1b[0;37;41mb", "\x1b[0;30;47mc", "\x1b[0;30;42md"}) {
        EXPECT_NE(out.find(expected), std::string::npos) << testing::PrintToString(expected);
    }
    // White on white must not appear anywhere, not even for the blanks of the bar.
    EXPECT_EQ(out.find("\x1b[0;37;47m"), std::string::npos);
}

TEST(TerminalRenderer, ShiftJisTerminalsGetTheBytesUnchanged) {
    ScreenModel model;
    model.feed(sjis("文字") + "\xb1");
    std::string out;
    // A new renderer for each encoding, so both draw the same model in full.
    TerminalRenderer(TerminalEncoding::cp932).render(model, 25, out);
    // The two CP932 bytes of 文, as they were fed.
    EXPECT_NE(out.find("\x95\xb6"), std::string::npos);
    EXPECT_NE(out.find("\x8e\x9a"), std::string::npos);
    EXPECT_NE(out.find("\xb1"), std::string::npos);
    out.clear();
    TerminalRenderer(TerminalEncoding::utf8).render(model, 25, out);
    EXPECT_NE(out.find("文"), std::string::npos);
    EXPECT_NE(out.find("ｱ"), std::string::npos);
}

TEST(TerminalRenderer, CharactersWithoutAMappingKeepTheirWidth) {
    ScreenModel model;
    // The literal is split so that the "b" is not read as another digit of the escape before it.
    // The carriage return takes the cursor back to column 1, where "c" replaces "a".
    model.feed(
        "a\x85\x40"
        "b\x82\rc");  // an unassigned pair; a lone first byte
    std::string out;
    TerminalRenderer renderer(TerminalEncoding::utf8);
    renderer.render(model, 25, out);
    MiniTerminal term(2);
    term.feed(out);
    // The unassigned pair fills columns 2 and 3 with one "?" each, and the lone first byte fills
    // column 5 only.
    const char* expected[] = {"c", "?", "?", "b", "?", " "};
    for (int column = 1; column <= 6; ++column) {
        EXPECT_EQ(term.at(column, 1), expected[column - 1]) << column;
    }
}

// A control byte standing in a cell (the text's placeholder, or a control code
// the program wrote as text) is drawn as "?" in its one column: no control
// byte of the text ever reaches the terminal.
TEST(TerminalRenderer, ControlBytesInCellsAreDrawnAsOnePlaceholderColumn) {
    std::string controls;
    for (int b = 0x01; b < 0x20; ++b) {
        // Leaves out bell, backspace, line feed, carriage return and escape, which act on a
        // console instead of standing in a cell. That leaves 26 codes, and 0x7F makes 27.
        if (b != 0x07 && b != 0x08 && b != '\n' && b != '\r' && b != 0x1b)
            controls.push_back(static_cast<char>(b));
    }
    controls.push_back('\x7f');
    ScreenModel model;
    model.feed("a" + controls + "b");
    std::string out;
    TerminalRenderer(TerminalEncoding::utf8).render(model, 25, out);
    MiniTerminal term(2);
    term.feed(out);
    const int count = static_cast<int>(controls.size());
    EXPECT_EQ(term.at(1, 1), "a");
    // With 27 control bytes the placeholders fill columns 2 to 28 and "b" stands in column 29, so
    // each took exactly one column.
    for (int column = 2; column <= 1 + count; ++column)
        EXPECT_EQ(term.at(column, 1), "?") << column;
    EXPECT_EQ(term.at(2 + count, 1), "b");
    EXPECT_EQ(term.bells, 0);
    // Checks the raw bytes too, because the emulator would not notice each stray control byte.
    // Escape is allowed, as it starts the renderer's own sequences.
    for (const char c : out) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte == 0x1b || (byte >= 0x20 && byte != 0x7f)) << int{byte};
    }
}

TEST(TerminalRenderer, SizeNoticeAndRepaintAfterIt) {
    ScreenModel model;
    model.feed("hello");
    TerminalRenderer renderer(TerminalEncoding::utf8);
    std::string out;
    renderer.render(model, 25, out);
    out.clear();
    renderer.render_size_notice(60, 20, out);
    EXPECT_NE(out.find("KOBIRAN needs a terminal of at least 80 x 24 (this one is 60 x 20)."
                       "\r\nPlease enlarge the window."
                       "\r\nKeys are ignored until the window is at least 80 x 24."
                       "\r\nCtrl+C cancels."),
              std::string::npos);
    out.clear();
    renderer.render(model, 25, out);
    // The text has not changed since the first frame, so it comes again only because the notice
    // asked for a full repaint.
    EXPECT_NE(out.find("hello"), std::string::npos);
}

}  // namespace
}  // namespace kobiran
