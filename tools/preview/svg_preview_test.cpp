#include "preview/svg_preview.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "dos/c_format.h"
#include "shell_command.h"
#include "temp_dir.h"

namespace kobiran {
namespace {

// One element of the rendered SVG: its attributes and its text content.
struct Element {
    std::map<std::string, std::string> attributes;
    std::string content;

    double number(const std::string& name) const {
        double value = NAN;
        const auto it = attributes.find(name);
        if (it != attributes.end()) c_scan(it->second.c_str(), "%lf", &value);
        return value;
    }
};

// Every <tag ...> element of the document, in order. The renderer writes
// attributes as name="value" with escaped values, which is all this reads.
std::vector<Element> elements(const std::string& svg, const std::string& tag) {
    std::vector<Element> found;
    const std::string open = "<" + tag + " ";
    for (std::size_t at = svg.find(open); at != std::string::npos; at = svg.find(open, at + 1)) {
        const std::size_t end = svg.find('>', at);
        Element e;
        std::size_t pos = at + open.size();
        while (true) {
            const std::size_t eq = svg.find("=\"", pos);
            if (eq == std::string::npos || eq > end) break;
            const std::size_t close = svg.find('"', eq + 2);
            std::size_t name_start = svg.rfind(' ', eq) + 1;
            e.attributes[svg.substr(name_start, eq - name_start)] =
                svg.substr(eq + 2, close - eq - 2);
            pos = close + 1;
        }
        if (svg[end - 1] != '/') {
            const std::size_t closing = svg.find("</" + tag + ">", end);
            e.content = svg.substr(end + 1, closing - end - 1);
        }
        found.push_back(e);
    }
    return found;
}

// The text of an element without its markup, and the x of each <tspan> in it.
std::string text_of(const Element& e) {
    std::string out;
    bool in_tag = false;
    for (const char c : e.content) {
        if (c == '<' || c == '>')
            in_tag = c == '<';
        else if (!in_tag)
            out += c;
    }
    return out;
}

std::string character_positions(const Element& e) {
    std::string out;
    for (const Element& span : elements(e.content, "tspan"))
        out += (out.empty() ? "" : " ") + span.attributes.at("x");
    return out;
}

// The <text> elements inside the first group of the given class.
std::vector<Element> texts_in_group(const std::string& svg, const std::string& group_class) {
    const std::size_t at = svg.find("<g class=\"" + group_class + "\">");
    if (at == std::string::npos) return {};
    const std::size_t end = svg.find("</g>", at);
    return elements(svg.substr(at, end - at), "text");
}

// KOBIRAN's answer for a text with a leader and a point as its start mark:
// attributes, the point, the text, its connector and the leader, then the
// restore block. DOS text with CR LF; the text is 会議室1 <A&B> in Shift-JIS.
constexpr const char* ANSWER =
    "ly2\r\ncn3\r\npn1\r\nlt1\r\nlc2\r\n"
    "pt 1.000000e+03 1.000000e+03\r\n"
    "ch 2.500000e+03 1.800000e+03 3.000000e+02 0.000000e+00 \"\x89\xef\x8b\x63\x8e\xba"
    "1 <A&B>\r\n"
    " 2.500000e+03 1.900000e+03 2.650000e+03 1.900000e+03\r\n"
    " 1.000000e+03 1.000000e+03 2.500000e+03 1.900000e+03\r\n"
    "cn3\r\npn1\r\nlg0\r\nly2\r\nlt1\r\nlc2\r\n";

TEST(SvgPreview, RendersTheRecordsOfAnAnswer) {
    TempDir dir;
    dir.write("jwc_temp.txt", ANSWER);
    std::string bytes, error;
    ASSERT_TRUE(read_whole_file(system_files(), dir.file("jwc_temp.txt"), bytes, error)) << error;
    const std::string svg = render_svg(parse_preview(bytes));

    const auto lines = elements(svg, "line");
    ASSERT_EQ(lines.size(), 2u);
    const double expected_lines[2][4] = {{2500, -1900, 2650, -1900}, {1000, -1000, 2500, -1900}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_DOUBLE_EQ(lines[i].number("x1"), expected_lines[i][0]) << i;
        EXPECT_DOUBLE_EQ(lines[i].number("y1"), expected_lines[i][1]) << i;
        EXPECT_DOUBLE_EQ(lines[i].number("x2"), expected_lines[i][2]) << i;
        EXPECT_DOUBLE_EQ(lines[i].number("y2"), expected_lines[i][3]) << i;
    }

    const auto circles = elements(svg, "circle");
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_DOUBLE_EQ(circles[0].number("cx"), 1000);
    EXPECT_DOUBLE_EQ(circles[0].number("cy"), -1000);
    EXPECT_GT(circles[0].number("r"), 0);

    const auto texts = texts_in_group(svg, "ch");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(text_of(texts[0]), "会議室1 &lt;A&amp;B&gt;");
    // Each character starts at its own half cells: 150 units per byte.
    EXPECT_DOUBLE_EQ(texts[0].number("x"), 2500);
    EXPECT_EQ(character_positions(texts[0]), "2500 2800 3100 3400 3550 3700 3850 4000 4150 4300");
    EXPECT_DOUBLE_EQ(texts[0].number("y"), -1800);
    EXPECT_DOUBLE_EQ(texts[0].number("font-size"), 300);
    EXPECT_EQ(texts[0].attributes.at("transform"), "rotate(0 2500 -1800)");
    EXPECT_EQ(elements(svg, "g").size(), 4u) << "no marks without hp1/hp2 records";
}

TEST(SvgPreview, TurnsHorizontalTextAlongItsDirectionVector) {
    struct Case {
        const char* record;
        const char* transform;
        double font_size;
        const char* x;  // before the turn, each character at its own half cells
        const char* content = "AB";
    };
    const Case cases[] = {
        {"ch 10 20 5 0 \"AB", "rotate(0 10 -20)", 5, "10 12.5"},
        {"ch 10 20 0 5 \"AB", "rotate(-90 10 -20)", 5, "10 12.5"},  // up the page
        {"ch 10 20 0 -5 \"AB", "rotate(90 10 -20)", 5, "10 12.5"},  // down the page
        {"ch 10 20 -3 0 \"AB", "rotate(-180 10 -20)", 3, "10 11.5"},
        {"ch 10 20 3 3 \"AB", "rotate(-45 10 -20)", std::sqrt(18.0), "10 12.12132"},
        // An unmapped pair shows as one placeholder per byte, each in its half cell.
        {"ch 10 20 4 0 \"\x85\x40Z", "rotate(0 10 -20)", 4, "10 12 14", "??Z"},
    };
    for (const Case& c : cases) {
        PreviewDrawing drawing;
        add_preview_record(drawing, c.record);
        const auto texts = texts_in_group(render_svg(drawing), "ch");
        ASSERT_EQ(texts.size(), 1u) << c.record;
        EXPECT_EQ(text_of(texts[0]), c.content) << c.record;
        EXPECT_EQ(texts[0].attributes.at("transform"), c.transform) << c.record;
        EXPECT_NEAR(texts[0].number("font-size"), c.font_size, 1e-6) << c.record;
        EXPECT_EQ(character_positions(texts[0]), c.x) << c.record;
    }
}

TEST(SvgPreview, StacksVerticalTextOneCellPerFullWidthCharacter) {
    // 会A1室 written down the page from (10, 20) with a character width of 4:
    // 会 upright in the first cell, the half-width run A1 on its side in the
    // next cell, 室 upright in the third.
    PreviewDrawing drawing;
    add_preview_record(drawing,
                       "cv 10 20 0 -4 \"\x89\xef"
                       "A1\x8e\xba");
    const auto texts = texts_in_group(render_svg(drawing), "cv");
    ASSERT_EQ(texts.size(), 3u);
    struct Expected {
        const char* content;
        const char* x;
        double y;
        const char* transform;
    };
    const Expected expected[] = {
        {"会", "10", -16, "rotate(0 10 -16)"},
        {"A1", "10 12", -16, "rotate(90 10 -16)"},
        {"室", "10", -8, "rotate(0 10 -8)"},
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(text_of(texts[i]), expected[i].content) << i;
        EXPECT_EQ(character_positions(texts[i]), expected[i].x) << i;
        EXPECT_DOUBLE_EQ(texts[i].number("y"), expected[i].y) << i;
        EXPECT_DOUBLE_EQ(texts[i].number("font-size"), 4) << i;
        EXPECT_EQ(texts[i].attributes.at("transform"), expected[i].transform) << i;
    }
}

// The CAD's request with the demo's character tables: type 10 is 10 mm wide
// with 1 mm between characters, type 3 3 mm with 0.3 mm; the CAD's current
// type is 4 (3.5 mm, 0.3 mm).
constexpr const char* REQUEST =
    "hs 100 100 50 50 20 20 10 10 1 1 1 1 1 1 1 1\r\n"
    "hcw 2 2.5 3 3.5 4 5 6 7 8 10\r\n"
    "hch 2 2.5 3 3.5 4 5 6 7 8 10\r\n"
    "hcd 0 0.2 0.3 0.3 0.4 0.5 0.6 0.7 0.8 1\r\n"
    "hp1  1000 1000\r\nhp2  2500 1800\r\nlg0\r\nly2\r\ncn4\r\npn1\r\nlt1\r\nlc2\r\n";

TEST(SvgPreview, TheRequestLaysTextsOutWithTheirCharacterTypesSpacing) {
    struct Case {
        const char* what;
        const char* answer;
        const char* x;  // the characters' starts along the baseline
        double end;     // where the text ends: (W * k + D * (k - 1)) / 2 for k bytes
        double width;   // W, the record's character width
    };
    const Case cases[] = {
        // Five full-width characters of type 10 at scale 100: 1000 wide, 100
        // apart, 5450 long (5000 without the spacing).
        {"type 10", "cn10\r\nch 0 0 1000 0 \"\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\r\n",
         "0 1100 2200 3300 4400", 5450, 1000},
        // Half-width characters take half of it each.
        {"half-width", "cn3\r\nch 0 0 300 0 \"AB1\r\n", "0 165 330", 480, 300},
        // No "cn" before the text: the CAD's current type, 4.
        {"current type", "ch 0 0 350 0 \"AB\r\ncn4\r\n", "0 190", 365, 350},
    };
    for (const Case& c : cases) {
        PreviewDrawing drawing = parse_preview(c.answer);
        apply_request(drawing, REQUEST);
        ASSERT_EQ(drawing.texts.size(), 1u) << c.what;
        const std::string svg = render_svg(drawing);
        const auto texts = texts_in_group(svg, "ch");
        ASSERT_EQ(texts.size(), 1u) << c.what;
        EXPECT_EQ(character_positions(texts[0]), c.x) << c.what;
        // The picture ends one margin (a twentieth of the drawing's extent)
        // after the end of the text.
        double x = 0, y = 0, w = 0, h = 0;
        c_scan(elements(svg, "svg")[0].attributes.at("viewBox").c_str(), "%lf %lf %lf %lf", &x, &y,
               &w, &h);
        EXPECT_NEAR(x + w, c.end + 0.05 * std::max(c.end, c.width), 1e-6) << c.what;
    }
    // Without the request: one width apart, as before.
    const auto plain = texts_in_group(render_svg(parse_preview(cases[0].answer)), "ch");
    EXPECT_EQ(character_positions(plain[0]), "0 1000 2000 3000 4000");
}

TEST(SvgPreview, TheRequestSpacesVerticalTextToo) {
    PreviewDrawing drawing = parse_preview(
        "cn10\r\ncv 0 0 0 -1000 \"\x89\xef"
        "AB\x8e\xba\r\n");
    apply_request(drawing, REQUEST);
    const auto texts = texts_in_group(render_svg(drawing), "cv");
    ASSERT_EQ(texts.size(), 3u);
    // 会 in the first cell, AB on its side after 1100, 室 after 2200.
    EXPECT_DOUBLE_EQ(texts[0].number("y"), 1000);
    EXPECT_DOUBLE_EQ(texts[1].number("y"), 1100);
    EXPECT_EQ(character_positions(texts[1]), "0 550");
    EXPECT_DOUBLE_EQ(texts[2].number("y"), 2200 + 1000);
}

TEST(SvgPreview, ARequestWithoutTheTypeLeavesTheSpacingOut) {
    for (const char* answer : {"cn0\r\nch 0 0 300 0 \"AB\r\n", "cn11\r\nch 0 0 300 0 \"AB\r\n"}) {
        PreviewDrawing drawing = parse_preview(answer);
        apply_request(drawing, REQUEST);
        // cn0 is "none given": the CAD's current type 4 applies.
        const double expected = std::string(answer).substr(0, 3) == "cn0" ? 300 * 0.3 / 3.5 : 0;
        EXPECT_NEAR(drawing.texts[0].spacing, expected, 1e-4) << answer;
    }
    PreviewDrawing drawing = parse_preview("cn3\r\nch 0 0 300 0 \"AB\r\n");
    apply_request(drawing, "hs 100\r\n");  // no character tables
    EXPECT_EQ(drawing.texts[0].spacing, 0);
}

TEST(SvgPreview, MarksTheIndicatedPointsAsKobiranReadsThem) {
    struct Case {
        const char* record;
        const char* mark;
        double x, y;
    };
    const Case cases[] = {
        {"hp1  1000 1000", "hp1", 1000, 1000},
        {"hp2  -2.5e3 1800", "hp2", -2500, 1800},
        {"hp1 12.5 30", "hp1", 2.5, 30},  // the values start at the sixth byte
    };
    for (const Case& c : cases) {
        PreviewDrawing drawing;
        add_preview_record(drawing, c.record);
        const std::string svg = render_svg(drawing);
        const std::size_t group = svg.find(std::string("<g class=\"") + c.mark + "\"");
        ASSERT_NE(group, std::string::npos) << c.record;
        const auto circles = elements(svg.substr(group), "circle");
        ASSERT_FALSE(circles.empty()) << c.record;
        EXPECT_DOUBLE_EQ(circles[0].number("cx"), c.x) << c.record;
        EXPECT_DOUBLE_EQ(circles[0].number("cy"), -c.y) << c.record;
        const auto labels = elements(svg.substr(group), "text");
        ASSERT_FALSE(labels.empty()) << c.record;
        EXPECT_EQ(labels[0].content, c.mark) << c.record;
    }
}

TEST(SvgPreview, DrawsOnlyWellFormedDrawingRecords) {
    struct Case {
        const char* record;
        std::size_t lines, points, texts;
    };
    const Case cases[] = {
        {" 1 2 3 4", 1, 0, 0},       {" 1 2 3", 0, 0, 0},  // a line needs four numbers
        {"pt 1 2", 0, 1, 0},         {"pt 5", 0, 0, 0},
        {"PT 1 2", 0, 0, 0},   // tags are case-sensitive
        {" pt 1 2", 0, 0, 0},  // a space first makes it a (malformed) line record
        {"ch 1 2 3 4 \"x", 0, 0, 1}, {"ch 1 2 3 \"x", 0, 0, 0},
        {"cv 1 2 3 4", 0, 0, 1},  // no quote: a text record with an empty text
        {"hs 1 2 3", 0, 0, 0},       {"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        PreviewDrawing drawing;
        add_preview_record(drawing, c.record);
        EXPECT_EQ(drawing.lines.size(), c.lines) << '"' << c.record << '"';
        EXPECT_EQ(drawing.points.size(), c.points) << '"' << c.record << '"';
        EXPECT_EQ(drawing.texts.size(), c.texts) << '"' << c.record << '"';
    }
}

TEST(SvgPreview, ShowsMessageRecords) {
    // he  要素数オーバー    MAX=50000
    PreviewDrawing drawing = parse_preview(
        "he  \x97\x76\x91\x66\x90\x94\x83\x49\x81\x5b\x83\x6f\x81\x5b    MAX=50000\r\n");
    const auto texts = elements(render_svg(drawing), "text");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].attributes.at("class"), "message");
    EXPECT_EQ(texts[0].content, "  要素数オーバー    MAX=50000");
}

TEST(SvgPreview, ReadsDosText) {
    struct Case {
        const char* bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},  // a last line without its line end
        {"x\ry\n", {"xy"}},      // CR dropped wherever it stands
        {"a\n\x1a"
         "b\n",
         {"a"}},  // Ctrl-Z ends the file
        {"a\x1a", {"a"}},
        {"a\n\n", {"a", ""}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(split_dos_lines(c.bytes), c.lines) << c.bytes;
    EXPECT_TRUE(parse_preview("pt 1 2\r\n\x1apt 3 4\r\n").points.size() == 1);
}

TEST(SvgPreview, ViewBoxEnclosesEverythingWithAMargin) {
    const char* files[] = {ANSWER, "", "pt 1000 1000\n", "hp1  -5 -5\nhp2  5 5\n"};
    for (const char* file : files) {
        const std::string svg = render_svg(parse_preview(file));
        const auto roots = elements(svg, "svg");
        ASSERT_EQ(roots.size(), 1u);
        double x = 0, y = 0, w = 0, h = 0;
        ASSERT_EQ(
            c_scan(roots[0].attributes.at("viewBox").c_str(), "%lf %lf %lf %lf", &x, &y, &w, &h),
            4);
        ASSERT_GT(w, 0) << file;
        ASSERT_GT(h, 0) << file;
        auto inside = [&](double px, double py) {
            return px > x && px < x + w && py > y && py < y + h;
        };
        for (const auto& l : elements(svg, "line")) {
            EXPECT_TRUE(inside(l.number("x1"), l.number("y1"))) << file;
            EXPECT_TRUE(inside(l.number("x2"), l.number("y2"))) << file;
        }
        for (const auto& c : elements(svg, "circle"))
            EXPECT_TRUE(inside(c.number("cx"), c.number("cy"))) << file;
        for (const auto& t : elements(svg, "text"))
            EXPECT_TRUE(inside(t.number("x"), t.number("y"))) << file;
    }
    // The text of the answer reaches 1950 units to the right of its start and
    // one character height above its baseline; both ends lie inside.
    const std::string svg = render_svg(parse_preview(ANSWER));
    double x = 0, y = 0, w = 0, h = 0;
    c_scan(elements(svg, "svg")[0].attributes.at("viewBox").c_str(), "%lf %lf %lf %lf", &x, &y, &w,
           &h);
    EXPECT_GT(x + w, 2500 + 1950);
    EXPECT_LT(y, -1800 - 300);
}

TEST(SvgPreview, XmlEscapesTheSpecialCharacters) {
    EXPECT_EQ(xml_escape("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&apos;f");
    EXPECT_EQ(xml_escape("会議室"), "会議室");
    EXPECT_EQ(xml_escape(std::string("a\x01\x1f\t\0b", 6)), "a??\t?b");
}

// Runs the built tool through the shell; returns its exit status.
int run_tool(const std::string& arguments, const TempDir& dir) {
    return run_shell_command(shell_quote(KOBIRAN_TOOL_kobiran_preview) + " " + arguments + " >" +
                             shell_quote(dir.file("stdout")) + " 2>" +
                             shell_quote(dir.file("stderr")));
}

TEST(SvgPreviewTool, WritesThePictureToAFileOrStandardOutput) {
    TempDir dir;
    dir.write("jwc_temp.txt", ANSWER);
    const std::string expected = render_svg(parse_preview(ANSWER));

    ASSERT_EQ(run_tool(dir.file("jwc_temp.txt") + " " + dir.file("out.svg"), dir), 0)
        << dir.read("stderr");
    EXPECT_EQ(dir.read("out.svg"), expected);
    EXPECT_EQ(dir.read("stdout"), "");

    ASSERT_EQ(run_tool(dir.file("jwc_temp.txt"), dir), 0) << dir.read("stderr");
    EXPECT_EQ(dir.read("stdout"), expected);
    EXPECT_EQ(dir.read("stderr"), "");
}

TEST(SvgPreviewTool, OpensAndWritesFilesOfJapaneseNames) {
    // Through the shell as a user types them (on Windows: cmd.exe and the
    // wide command line, whatever the system's code page).
    TempDir dir;
    dir.write("図面 1.txt", ANSWER);
    dir.write("要求.txt", REQUEST);
    PreviewDrawing drawing = parse_preview(ANSWER);
    apply_request(drawing, REQUEST);
    ASSERT_EQ(run_tool("--request " + shell_quote(dir.file("要求.txt")) + " " +
                           shell_quote(dir.file("図面 1.txt")) + " " + shell_quote(dir.file("絵.svg")),
                       dir),
              0)
        << dir.read("stderr");
    EXPECT_EQ(dir.read("絵.svg"), render_svg(drawing));
    EXPECT_EQ(run_tool(shell_quote(dir.file("無い.txt")), dir), 1);
    EXPECT_EQ(dir.read("stderr"),
              "kobiran_preview: cannot read " + dir.file("無い.txt") + ": No such file or directory\n");
}

TEST(SvgPreviewTool, TakesTheRequestForTheSpacing) {
    TempDir dir;
    dir.write("jwc_temp.txt", "cn10\r\nch 0 0 1000 0 \"AB\r\n");
    dir.write("jwc_request.txt", REQUEST);
    PreviewDrawing drawing = parse_preview(dir.read("jwc_temp.txt"));
    apply_request(drawing, REQUEST);
    ASSERT_EQ(run_tool("--request " + dir.file("jwc_request.txt") + " " + dir.file("jwc_temp.txt") +
                           " " + dir.file("out.svg"),
                       dir),
              0)
        << dir.read("stderr");
    EXPECT_EQ(dir.read("out.svg"), render_svg(drawing));
    EXPECT_NE(dir.read("out.svg"), render_svg(parse_preview(dir.read("jwc_temp.txt"))));

    ASSERT_EQ(run_tool("--help", dir), 0);
    EXPECT_EQ(dir.read("stdout").substr(0, 59),
              "usage: kobiran_preview [--request REQUEST] FILE [OUT.svg]\n\n");
    EXPECT_NE(dir.read("stdout").find("Noto Sans Mono CJK JP"), std::string::npos);
}

TEST(SvgPreviewTool, FailsClearly) {
    TempDir dir;
    dir.write("jwc_temp.txt", ANSWER);
    struct Case {
        std::string arguments;
        int status;
        std::string message;  // the start of what it says
    };
    const Case cases[] = {
        {"", 2, "usage: kobiran_preview [--request REQUEST] FILE [OUT.svg]\n"},
        {"a b c", 2, "usage: kobiran_preview [--request REQUEST] FILE [OUT.svg]\n"},
        {"--bogus x", 2, "kobiran_preview: unknown option --bogus\nusage: "},
        {dir.file("missing.txt"), 1,
         "kobiran_preview: cannot read " + dir.file("missing.txt") +
             ": No such file or directory\n"},
        {"--request " + dir.file("missing.txt") + " " + dir.file("jwc_temp.txt"), 1,
         "kobiran_preview: cannot read " + dir.file("missing.txt") +
             ": No such file or directory\n"},
        {dir.path().string(), 1,
         "kobiran_preview: cannot read " + dir.path().string() + ": not a file (a directory)\n"},
        {"--request " + dir.path().string() + " " + dir.file("jwc_temp.txt"), 1,
         "kobiran_preview: cannot read " + dir.path().string() + ": not a file (a directory)\n"},
        {dir.file("jwc_temp.txt") + " " + dir.file("no/such/dir.svg"), 1,
         "kobiran_preview: cannot write " + dir.file("no/such/dir.svg") +
             ": No such file or directory\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run_tool(c.arguments, dir), c.status) << c.arguments;
        EXPECT_EQ(dir.read("stderr").substr(0, c.message.size()), c.message) << c.arguments;
        EXPECT_EQ(dir.read("stdout"), "") << c.arguments;
    }
}

#ifndef _WIN32
TEST(SvgPreviewTool, RefusesAFifoInsteadOfWaitingForAWriter) {
    // A FIFO without a writer would hold an open for reading for ever.
    TempDir dir;
    dir.write("jwc_temp.txt", ANSWER);
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& arguments :
         {shell_quote(fifo), "--request " + shell_quote(fifo) + " " + dir.file("jwc_temp.txt")}) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(run_tool(arguments + " " + dir.file("out.svg"), dir), 1);
        EXPECT_EQ(dir.read("stderr"), "kobiran_preview: cannot read " + fifo + ": not a file (a FIFO)\n");
        EXPECT_FALSE(dir.exists("out.svg"));
    }
}
#endif

}  // namespace
}  // namespace kobiran
