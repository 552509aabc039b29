#include "console/terminal/terminal_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <string_view>

#include "dos/cp932.h"

namespace kobiran {
namespace {

std::string sjis(std::string_view utf8) {
    return utf8_to_cp932(utf8);
}

// A small UTF-8 terminal. It draws ASCII and half-width katakana one column
// wide, kana, kanji and the full-width forms `wide_width` columns wide, and
// every other character (the ambiguous-width ones, the katakana middle dot)
// `ambiguous_width` wide: 2 and 1 like a CJK-aware terminal in a western
// setting, 2 and 2 like one in an East Asian setting, 1 and 1 like a
// terminal that knows no wide characters. Writing over half of a wide
// character blanks its other half, as xterm does; a clear fills the screen
// with the background in force. It keeps each cell's colours, blink and
// reverse, and answers a cursor position request.
class MiniTerminal {
  public:
    struct Pen {
        int foreground = -1;  // -1: the terminal's default colour
        int background = -1;
        bool blink = false;
        bool reverse = false;
        bool operator==(const Pen&) const = default;
    };
    struct Cell {
        std::string glyph = " ";  // "" for the right half of a wide glyph
        Pen pen;
    };

    MiniTerminal(int wide_width, int ambiguous_width)
        : wide_width_(wide_width), ambiguous_width_(ambiguous_width) {}

    void feed(std::string_view bytes) {
        std::size_t i = 0;
        while (i < bytes.size()) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            if (c == 0x1b) {
                ASSERT_LT(i + 1, bytes.size());
                ASSERT_EQ(bytes[i + 1], '[') << "only CSI sequences are sent";
                std::size_t j = i + 2;  // ESC '[' ... final
                while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7E)) ++j;
                ASSERT_LT(j, bytes.size());
                control(bytes.substr(i + 2, j - i - 2), bytes[j]);
                i = j + 1;
            } else if (c == 0x07) {
                ++bells;
                ++i;
            } else if (c == '\r') {
                column = 1;
                ++i;
            } else if (c == '\n') {
                ASSERT_LT(row, 25) << "a line feed would scroll";
                ++row;
                ++i;
            } else {
                ASSERT_GE(c, 0x20) << "a control byte in the text";
                std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
                const std::string glyph(bytes.substr(i, n));
                put(glyph, width_of(glyph));
                i += n;
            }
        }
    }

    const std::string& at(int c, int r) const { return cells_[r - 1][c - 1].glyph; }
    const Pen& pen_at(int c, int r) const { return cells_[r - 1][c - 1].pen; }

    int column = 1;  // the cursor (81: after the last column, waiting to wrap)
    int row = 1;
    bool cursor_visible = true;
    int bells = 0;
    int report_row = 0;  // the last cursor position report sent
    int report_column = 0;

  private:
    int width_of(const std::string& glyph) const {
        if (glyph.size() == 1 || (glyph >= "\uff61" && glyph <= "\uff9f")) return 1;
        const bool kana_kanji = glyph >= "\u3000" && glyph <= "\u9fff" && glyph != "\u30fb";
        const bool full_width = (glyph >= "\uff01" && glyph <= "\uff60") ||
                                (glyph >= "\uffe0" && glyph <= "\uffe6");
        return kana_kanji || full_width ? wide_width_ : ambiguous_width_;
    }

    void control(std::string_view params, char final_byte) {
        int values[8] = {};
        int count = 0;
        bool empty_first = params.empty() || params[0] == ';';
        {
            std::string p(params);
            std::size_t at = 0;
            while (count < 8) {
                values[count++] = std::atoi(p.c_str() + at);
                const std::size_t next = p.find(';', at);
                if (next == std::string::npos) break;
                at = next + 1;
            }
        }
        auto n = [&](int k) { return values[k] == 0 ? 1 : values[k]; };
        if (params == "?25" && (final_byte == 'h' || final_byte == 'l')) {
            cursor_visible = final_byte == 'h';
            return;
        }
        ASSERT_TRUE(params.empty() || params[0] != '?') << "unknown mode " << params;
        const int pending = column > 80 ? 80 : column;  // moves count from the last column
        switch (final_byte) {
            case 'H':
                row = empty_first ? 1 : n(0);
                column = count > 1 ? n(1) : 1;
                break;
            case 'G': column = n(0); break;
            case 'C': column = pending + n(0); break;
            case 'D': column = pending - n(0); break;
            case 'd': row = n(0); column = pending; break;
            case 'A': row -= n(0); column = pending; break;
            case 'B': row += n(0); column = pending; break;
            case 'X':
            case 'K': {
                // Erased in the colours in force, without blink or reverse.
                auto& line = cells_[row - 1];
                const int last = final_byte == 'K' ? 80 : std::min(80, pending + n(0) - 1);
                for (int c = pending; c <= last; ++c) {
                    if (line[c - 1].glyph.empty() && c > 1) line[c - 2].glyph = " ";
                    line[c - 1] = Cell{" ", Pen{pen_.foreground, pen_.background, false, false}};
                }
                if (last < 80 && line[last].glyph.empty()) line[last].glyph = " ";
                column = pending;
                break;
            }
            case 'J':
                for (auto& line : cells_) line.fill(Cell{" ", Pen{-1, pen_.background}});
                for (auto& line : cells_)
                    for (auto& cell : line) cell.pen.foreground = pen_.foreground;
                break;
            case 'n':
                ASSERT_EQ(params, "6");
                report_row = row;
                report_column = pending;
                break;
            case 'm':
                for (int k = 0; k < count; ++k) sgr(values[k]);
                break;
            default:
                FAIL() << "unknown sequence " << params << final_byte;
        }
        ASSERT_TRUE(column >= 1 && column <= 80 && row >= 1 && row <= 25)
            << "the cursor left the screen: " << column << ", " << row;
    }

    void sgr(int p) {
        if (p == 0) pen_ = Pen{};
        else if (p >= 30 && p <= 37) pen_.foreground = p - 30;
        else if (p >= 40 && p <= 47) pen_.background = p - 40;
        else if (p == 5 || p == 25) pen_.blink = p == 5;
        else if (p == 7 || p == 27) pen_.reverse = p == 7;
        else FAIL() << "unknown SGR " << p;
    }

    void put(const std::string& glyph, int width) {
        if (column > 80) FAIL() << "a character would wrap";
        ASSERT_LE(column + width - 1, 80) << "a character would wrap";
        auto& line = cells_[row - 1];
        for (int c = column; c < column + width; ++c) {
            if (line[c - 1].glyph.empty()) line[c - 2].glyph = " ";  // a right half
            if (c < 80 && line[c].glyph.empty() && !line[c - 1].glyph.empty())
                line[c].glyph = " ";  // a left half
        }
        line[column - 1] = Cell{glyph, pen_};
        if (width == 2) line[column] = Cell{"", pen_};
        column += width;
    }

    int wide_width_;
    int ambiguous_width_;
    Pen pen_;
    std::array<std::array<Cell, 80>, 25> cells_{};
};

// The model's screen as the terminal should show it: each character at the
// column where the model has it, in the model's colours (as
// shown_attributes gives them); the right half of a two-column character is
// the glyph's own right half ("") where the terminal drew it two wide, else
// a blank.
void expect_terminal_shows(const MiniTerminal& term, const ScreenModel& model, int rows = 25) {
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const ScreenCell& cell = model.cell(column, row);
            const std::string& shown = term.at(column, row);
            if (cell.wide_tail) {
                ASSERT_TRUE(shown.empty() || shown == " ") << "column " << column << ", row " << row;
                if (shown.empty()) continue;
            } else {
                ASSERT_EQ(shown, cp932_to_utf8(std::string_view(cell.bytes.data(), cell.length), "?"))
                    << "column " << column << ", row " << row;
            }
            const CellAttributes a = shown_attributes(cell.attributes);
            const MiniTerminal::Pen expected{a.foreground, a.background, a.blink, a.reverse};
            ASSERT_EQ(term.pen_at(column, row), expected) << "column " << column << ", row " << row;
        }
    }
    if (model.cursor_visible()) {
        EXPECT_EQ(term.column, model.cursor_column());
        EXPECT_EQ(term.row, model.cursor_row());
    }
    EXPECT_EQ(term.cursor_visible, model.cursor_visible());
}

// The first frame of the screen that `output` leaves, as a UTF-8 terminal
// that draws wide characters two columns wide and the others one is sent
// it: the screen, the bytes sent and the terminal after them.
struct FirstFrame {
    ScreenModel model;
    std::string out;
    MiniTerminal term{2, 1};
};

FirstFrame first_frame(std::string_view output) {
    FirstFrame f;
    f.model.feed(output);
    TerminalRenderer(TextEncoding::utf8).render(f.model, 25, f.out);
    f.term.feed(f.out);
    return f;
}

const std::string BANNER = "\x1b[1;11H\x1b[0m" + sjis("◆") + "\x1b[31m" + sjis("◆") + "\x1b[0m" +
                           sjis("◆") + "   KOBIRAN (v2.0)";
const std::string SYMBOLS = "\x1b[3;1H\x1b[0m" + sjis("文字入力：") + "\x1b[30;47m" +
                            sjis("▲°←※○①φ±・") + "x=1" + "\xb1\xb2" + "|end";

// Frames that change what the frame before drew, in many ways: wide and
// ambiguous characters over each other, colours, blink and reverse, the
// last column, a clear, the cursor on and off.
const std::string FRAMES[] = {
    BANNER + SYMBOLS,
    "\x1b[3;12Hab" + sjis("漢") + "\x1b[1;12H" + sjis("○"),
    "\x1b[3;20H" + sjis("字字") + "\x1b[>5h",
    "\x1b[4;1H\x1b[0;30;42m" + sjis("会議室") + " 12 \x1b[47;30;5m" + sjis("床") + "\x1b[7mrv\x1b[0m" +
        "\x1b[5;1H" + sjis("会議室") + " 13 ",
    "\x1b[4;3H\x1b[0;30;42mX\x1b[5;9H" + sjis("◆") + "\x1b[>5l\x1b[3;40H",
    "\x1b[0m\x1b[2J\x1b[5;79H" + sjis("◆") + "z\x1b[6;79H" + sjis("漢") + "\x1b[>5l",
    "\x1b[6;1H\x1b[0;46m" + std::string(80, ' ') + "\x1b[0m\x1b[7;3H" + sjis("ＡＢ") + "\x1b[3;1H",
};

TEST(TerminalRenderer, LayoutHoldsHoweverWideTheTerminalDrawsItsCharacters) {
    struct Case {
        int wide_width, ambiguous_width;
    };
    for (const Case c : {Case{2, 1}, Case{2, 2}, Case{1, 1}}) {
        ScreenModel model;
        MiniTerminal term(c.wide_width, c.ambiguous_width);
        TerminalRenderer renderer(TextEncoding::utf8);
        // The terminal answers the probe; the answer reaches the renderer
        // only after its first frame, as answers come late.
        term.feed(renderer.wide_glyph_probe());
        bool answered = false;
        for (const std::string& frame : FRAMES) {
            model.feed(frame);
            std::string out;
            renderer.render(model, 25, out);
            term.feed(out);
            SCOPED_TRACE("widths " + std::to_string(c.wide_width) + "/" +
                         std::to_string(c.ambiguous_width) + ", frame " + testing::PrintToString(frame));
            if (!answered) {
                answered = true;
                const bool changed = renderer.take_cursor_report(term.report_row, term.report_column);
                EXPECT_EQ(changed, c.wide_width == 1);
                if (changed) {
                    out.clear();
                    renderer.render(model, 25, out);
                    term.feed(out);
                }
            }
            expect_terminal_shows(term, model);
        }
    }
}

// What a console that keeps the text it is sent (Wine's console in a
// terminal) needs of the bytes under a line limit: no line feed, at most
// `limit` characters (not bytes; the bell is not one) from one carriage
// return to the next, and neither a carriage return nor the end of a write
// right after a blank. Returns the characters since the last return.
int expect_kept_lines_fit(std::string_view bytes, int since_return, int limit) {
    EXPECT_EQ(bytes.find('\n'), std::string_view::npos) << "a line feed";
    char last = 0;
    int longest = since_return;
    bool blank_before_return = false;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r') {
            blank_before_return = blank_before_return || last == ' ';
            since_return = 0;
        } else if (byte != 0x07 && (byte < 0x80 || byte > 0xBF)) {
            longest = std::max(longest, ++since_return);
        }
        if (byte != 0x07) last = c;
    }
    EXPECT_LE(longest, limit) << "a line too long";
    EXPECT_FALSE(blank_before_return) << "a blank before a carriage return";
    EXPECT_NE(last, ' ') << "a write that ends on a blank";
    return since_return;
}

TEST(TerminalRenderer, UnderALineLimitTheLayoutHoldsInShortLinesWithoutLineFeeds) {
    constexpr int LIMIT = 79;
    // Rows full of text, colours and ambiguous characters, blanks before
    // where a line would end.
    std::string dense = "\x1b[0m\x1b[2J";
    for (int row = 1; row <= 25; ++row) {
        dense += "\x1b[" + std::to_string(row) + ";1H\x1b[3" + std::to_string(row % 8) + "m";
        for (int k = 0; k < 8; ++k) dense += sjis("◆") + "a " + sjis("漢") + "   ";
    }
    struct Case {
        int wide_width, ambiguous_width;
    };
    for (const Case c : {Case{2, 1}, Case{2, 2}}) {
        SCOPED_TRACE("widths " + std::to_string(c.wide_width) + "/" + std::to_string(c.ambiguous_width));
        ScreenModel model;
        MiniTerminal term(c.wide_width, c.ambiguous_width);
        TerminalRenderer renderer(TextEncoding::utf8, WideGlyphs::two_columns, LIMIT);
        int since_return = 8;  // bytes of the console's own before the first frame
        auto draw = [&] {
            std::string out;
            renderer.render(model, 25, out);
            since_return = expect_kept_lines_fit(out, since_return, LIMIT);
            term.feed(out);
            expect_terminal_shows(term, model);
        };
        for (const std::string& frame : FRAMES) {
            SCOPED_TRACE("frame " + testing::PrintToString(frame));
            model.feed(frame);
            draw();
        }
        model.feed(dense);
        draw();
        // Typed on, one character at a time, and drawn again whole.
        model.feed("\x1b[3;11H\x1b[>5h");
        for (int k = 0; k < 100; ++k) {
            model.feed(k % 10 == 0 ? " " : "x");
            if (model.cursor_column() == 80) model.feed("\x1b[3;11H");
            draw();
        }
        renderer.invalidate();
        draw();
        // The size notice keeps to the limit as well.
        std::string notice;
        renderer.render_size_notice(100, 10, notice);
        since_return = expect_kept_lines_fit(notice, since_return, LIMIT);
        EXPECT_NE(notice.find("Please enlarge the window."), std::string::npos);
    }
}

TEST(TerminalRenderer, TheProbeAnswerSetsWhatIsAssumedOfWideCharacters) {
    TerminalRenderer renderer(TextEncoding::utf8);
    EXPECT_EQ(renderer.wide_glyph_probe(), "\x1b[2H\xe3\x81\x82\x1b[6n");
    EXPECT_EQ(TerminalRenderer(TextEncoding::cp932).wide_glyph_probe(), "\x1b[2H\x82\xa0\x1b[6n");
    ScreenModel model;
    model.feed("\x1b[3;1H" + sjis("漢字"));
    std::string out;
    renderer.render(model, 25, out);
    struct Step {
        int row, column;
        bool changed;
        WideGlyphs now;
    };
    const Step steps[] = {
        {2, 3, false, WideGlyphs::two_columns},  // what is assumed already
        {5, 2, false, WideGlyphs::two_columns},  // not the probe's answer
        {2, 7, false, WideGlyphs::two_columns},
        {2, 2, true, WideGlyphs::not_known},     // drawn one column wide
        {2, 2, false, WideGlyphs::not_known},
        {2, 3, true, WideGlyphs::two_columns},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(renderer.take_cursor_report(s.row, s.column), s.changed) << s.row << ";" << s.column;
        EXPECT_EQ(renderer.wide_glyphs(), s.now);
        out.clear();
        renderer.render(model, 25, out);
        // A change repaints the whole screen; anything else sends nothing.
        EXPECT_EQ(out.find("\x1b[2J") != std::string::npos, s.changed);
        if (!s.changed) {
            EXPECT_EQ(out, "");
        }
    }
}

TEST(TerminalRenderer, WidthsOfTheCharactersTerminalsAgreeOn) {
    for (const char32_t c : {U'あ', U'漢', U'ア', U'　', U'、', U'（', U'Ａ', U'～', U'￥', U'㈱', U'㍉'})
        EXPECT_TRUE(certainly_two_columns(c)) << static_cast<unsigned>(c);
    for (const char32_t c : {U'◆', U'▲', U'・', U'°', U'←', U'※', U'○', U'①', U'φ', U'±', U'─',
                             U'Я', U'§', U'×', U'ｱ', U'a'})
        EXPECT_FALSE(certainly_two_columns(c)) << static_cast<unsigned>(c);
}

TEST(TerminalRenderer, SendsOnlyWhatChanged) {
    ScreenModel model;
    TerminalRenderer renderer(TextEncoding::utf8);
    // An input line whose text area (black on white) starts after "|end" at
    // column 38, the cursor there.
    model.feed(BANNER + SYMBOLS + "          \x1b[0m\x1b[10;1HAB  CD" + "\x1b[3;38H");
    std::string out;
    renderer.render(model, 25, out);

    struct Step {
        std::string change;
        std::string expected;
    };
    const Step steps[] = {
        {"", ""},
        // Typed at the cursor, in the attributes in force there: the glyph alone.
        {"\x1b[30;47mq", "q"},
        {"\x1b[30;47m" + sjis("漢"), "漢"},
        // An ambiguous character keeps the guard: its right half blanked
        // (reached by writing the blank before it again), the glyph, the
        // cursor placed after it; drawn with the cursor off.
        {"\x1b[30;47m" + sjis("※"), "\x1b[?25l  \x1b[2D※\x1b[43G\x1b[?25h"},
        // The shortest moves, and the attributes of the cell at the cursor.
        {"\x1b[3;1H", "\r\x1b[37;40m"},
        {"\x1b[4;1H", "\r\n"},
        {"\x1b[10;1H", "\x1b[6B"},
        // Drawn elsewhere: the cursor off meanwhile.
        {"\x1b[0m\x1b[5;5Hx\x1b[10;1H", "\x1b[?25l\x1b[5;5Hx\x1b[10H\x1b[?25h"},
        // Two cells apart on a row: the unchanged cells between written again.
        {"\x1b[10;1Hab\x1b[10;5Hcd", "ab  cd"},
        // Only the colour that differs.
        {"\x1b[10;1H\x1b[0;30;42mAB", "\x1b[?25l\r\x1b[30;42mAB\x1b[37;40m\x1b[?25h"},
        {"\x1b[>5h", "\x1b[?25l"},
        {"\x1b[0m\x1b[7;2Hq", "\x1b[7;2Hq"},
        {"\x1b[7;4H\x1b[7mr", " \x1b[7mr"},
        {"\x1b[7;1H\x1b[>5l", "\r\x1b[27m\x1b[?25h"},
        {"\x07", "\x07"},
    };
    for (const Step& step : steps) {
        model.feed(step.change);
        out.clear();
        renderer.render(model, 25, out);
        EXPECT_EQ(out, step.expected) << testing::PrintToString(step.change);
    }
}

TEST(TerminalRenderer, AFullRepaintClearsInTheNormalLookAndDrawsNoBlankOfIt) {
    const FirstFrame f = first_frame("\x1b[2;1Hab\x1b[0;47m  \x1b[0m  \x1b[0;31m  z\x1b[>5h");
    // Blanks in normal attributes are left to the clear; the white bar and
    // the red-on-black blanks (another colour) are drawn.
    EXPECT_EQ(f.out, "\x1b[?25l\x1b[0;37;40m\x1b[2J\x1b[2Hab\x1b[30;47m  \x1b[7G\x1b[31;40m  z");
    expect_terminal_shows(f.term, f.model);
}

TEST(TerminalRenderer, FullRepaintOnDemandAndOnlyTheVisibleRows) {
    ScreenModel model;
    TerminalRenderer renderer(TextEncoding::utf8);
    model.feed("\x1b[2;2Hkeep\x1b[25;1Hbottom\x1b[2;1H");
    std::string out;
    renderer.render(model, 24, out);
    EXPECT_EQ(out.find("bottom"), std::string::npos);
    MiniTerminal term(2, 1);
    term.feed(out);
    expect_terminal_shows(term, model, 24);

    out.clear();
    renderer.render(model, 24, out);
    EXPECT_EQ(out, "");
    renderer.invalidate();
    renderer.render(model, 25, out);
    EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(out.find("keep"), std::string::npos);
    EXPECT_NE(out.find("bottom"), std::string::npos);
}

TEST(TerminalRenderer, AttributesBecomeSgrWithExplicitColours) {
    const FirstFrame f = first_frame(
        "\x1b[0;30;42mA\x1b[47;30;5mB\x1b[7mC\x1b[0;41mD\x1b[0mE\x1b[0;30;42;7mF\x1b[0;30;42mG");
    expect_terminal_shows(f.term, f.model);
    // From the normal look of the clear on, only what differs, or the whole
    // set again where that is shorter.
    EXPECT_NE(f.out.find("\x1b[30;42mA\x1b[47;5mB\x1b[7mC\x1b[0;37;41mD\x1b[40mE\x1b[30;42;7mF\x1b[27mG"),
              std::string::npos);
}

TEST(TerminalRenderer, TextOnABarOfItsOwnColourIsShownInBlack) {
    // An index entry (white bar), a white text on red, a black text on white.
    const FirstFrame f = first_frame("\x1b[0;47m a \x1b[0;41mb\x1b[0;30;47mc\x1b[0;32;42md");
    const MiniTerminal::Pen expected[] = {{0, 7}, {0, 7}, {0, 7}, {7, 1}, {0, 7}, {0, 2}};
    for (int column = 1; column <= 6; ++column)
        EXPECT_EQ(f.term.pen_at(column, 1), expected[column - 1]) << column;
}

TEST(TerminalRenderer, ShiftJisTerminalsGetTheBytesUnchanged) {
    ScreenModel model;
    model.feed(sjis("文字") + "\xb1");
    std::string out;
    TerminalRenderer(TextEncoding::cp932).render(model, 25, out);
    EXPECT_NE(out.find("\x95\xb6"), std::string::npos);
    EXPECT_NE(out.find("\x8e\x9a"), std::string::npos);
    EXPECT_NE(out.find("\xb1"), std::string::npos);
    // Half-width katakana as their single bytes, not in UTF-8 (ｱﾟ is
    // EF BD B1 EF BE 9F there).
    ScreenModel kana;
    kana.feed("a\xb1\xdf" "b");
    out.clear();
    TerminalRenderer(TextEncoding::cp932).render(kana, 25, out);
    EXPECT_NE(out.find("a\xb1\xdf" "b"), std::string::npos) << testing::PrintToString(out);
    // A pair that is no character goes as "??", never raw, so that the rest of
    // the row keeps its columns.
    ScreenModel unassigned;
    unassigned.feed("a\x85\x40" "b");
    out.clear();
    TerminalRenderer(TextEncoding::cp932).render(unassigned, 25, out);
    EXPECT_NE(out.find("a??b"), std::string::npos) << testing::PrintToString(out);
    EXPECT_EQ(out.find('\x85'), std::string::npos) << testing::PrintToString(out);
    out.clear();
    TerminalRenderer(TextEncoding::utf8).render(model, 25, out);
    EXPECT_NE(out.find("文"), std::string::npos);
    EXPECT_NE(out.find("ｱ"), std::string::npos);
}

TEST(TerminalRenderer, CharactersWithoutAMappingKeepTheirWidth) {
    const FirstFrame f = first_frame(
        "a\x85\x40"
        "b\x82\rc");  // an unassigned pair; a lone first byte
    const char* expected[] = {"c", "?", "?", "b", "?", " "};
    for (int column = 1; column <= 6; ++column) {
        EXPECT_EQ(f.term.at(column, 1), expected[column - 1]) << column;
    }
}

// A control byte standing in a cell (the text's placeholder, or a control code
// the program wrote as text) is drawn as "?" in its one column: no control
// byte of the text ever reaches the terminal.
TEST(TerminalRenderer, ControlBytesInCellsAreDrawnAsOnePlaceholderColumn) {
    std::string controls;
    for (int b = 0x01; b < 0x20; ++b) {
        if (b != 0x07 && b != 0x08 && b != '\n' && b != '\r' && b != 0x1b)
            controls.push_back(static_cast<char>(b));
    }
    controls.push_back('\x7f');
    const FirstFrame f = first_frame("a" + controls + "b");
    const int count = static_cast<int>(controls.size());
    EXPECT_EQ(f.term.at(1, 1), "a");
    for (int column = 2; column <= 1 + count; ++column)
        EXPECT_EQ(f.term.at(column, 1), "?") << column;
    EXPECT_EQ(f.term.at(2 + count, 1), "b");
    EXPECT_EQ(f.term.bells, 0);
    for (const char c : f.out) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte == 0x1b || (byte >= 0x20 && byte != 0x7f)) << int{byte};
    }
}

TEST(TerminalRenderer, AtMostEightBellsReachTheTerminalPerFrame) {
    ScreenModel model;
    TerminalRenderer renderer(TextEncoding::utf8);
    std::string out;
    renderer.render(model, 25, out);
    struct Frame {
        int beeps;  // asked for since the frame before
        int bells;  // sent in this frame
    };
    for (const Frame& f : {Frame{20, 8}, Frame{0, 0}, Frame{3, 3}, Frame{8, 8}, Frame{9, 8}}) {
        model.feed(std::string(static_cast<std::size_t>(f.beeps), '\x07'));
        out.clear();
        renderer.render(model, 25, out);
        EXPECT_EQ(std::count(out.begin(), out.end(), '\x07'), f.bells) << f.beeps << " beeps";
    }
}

TEST(TerminalRenderer, SizeNoticeAndRepaintAfterIt) {
    ScreenModel model;
    model.feed("hello");
    TerminalRenderer renderer(TextEncoding::utf8);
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
    EXPECT_NE(out.find("hello"), std::string::npos);
}

}  // namespace
}  // namespace kobiran
