// The README's pictures: scripts/make-pictures.sh with kobiran_screenshot
// makes each picture of doc/pictures/pictures.txt, and every cell of each SVG
// (its character, colours and blink, the cursor) is the cell of the screen
// model after the same keys, read back from the SVG's data attributes.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "console/terminal/terminal_renderer.h"
#include "dos/cp932.h"
#include "run_command.h"
#include "screenshot/screenshot.h"
#include "temp_dir.h"

namespace kobiran {
namespace {

namespace fs = std::filesystem;

/// What one cell shows: its character (UTF-8, empty for a blank or the right
/// half of a two-byte character), text colour (for a character), background,
/// blink.
struct SeenCell {
    std::string text;
    int foreground = -1;
    int background = 0;
    bool blink = false;
    bool operator==(const SeenCell&) const = default;
};

struct Seen {
    // A vector, not nested arrays: clang 14 crashes on the value
    // initialisation of a 25 x 80 array of this type.
    std::vector<SeenCell> cells =
        std::vector<SeenCell>(static_cast<std::size_t>(ScreenModel::ROWS * ScreenModel::COLUMNS));
    SeenCell& at(int column, int row) {
        return cells[static_cast<std::size_t>((row - 1) * ScreenModel::COLUMNS + column - 1)];
    }
    const SeenCell& at(int column, int row) const {
        return cells[static_cast<std::size_t>((row - 1) * ScreenModel::COLUMNS + column - 1)];
    }
    bool cursor_shown = false;
    int cursor_column = 0;
    int cursor_row = 0;
};

std::string xml_unescape(std::string s) {
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, text] : entities) {
        for (std::size_t at = s.find(entity); at != std::string::npos; at = s.find(entity, at + 1))
            s.replace(at, std::strlen(entity), text);
    }
    return s;
}

/// The cells as the SVG's data attributes give them.
Seen read_svg(const std::string& svg) {
    Seen seen;
    const std::regex rect(
        R"re(<rect [^>]*data-row="(\d+)" data-cols="(\d+)-(\d+)" data-bg="(\d)")re");
    for (std::sregex_iterator it(svg.begin(), svg.end(), rect), end; it != end; ++it) {
        const int row = std::stoi((*it)[1]);
        for (int column = std::stoi((*it)[2]); column <= std::stoi((*it)[3]); ++column)
            seen.at(column, row).background = std::stoi((*it)[4]);
    }
    const std::regex text(
        R"re(<text [^>]*data-cell="(\d+),(\d+)" data-fg="(\d)" data-bg="(\d)"( data-blink="1")?>([^<]*)</text>)re");
    for (std::sregex_iterator it(svg.begin(), svg.end(), text), end; it != end; ++it) {
        SeenCell& cell = seen.at(std::stoi((*it)[1]), std::stoi((*it)[2]));
        cell.text = xml_unescape((*it)[6]);
        cell.foreground = std::stoi((*it)[3]);
        EXPECT_EQ(cell.background, std::stoi((*it)[4])) << "character and background disagree";
        cell.blink = (*it)[5].matched;
    }
    const std::regex cursor(R"re(data-cursor="1" data-cell="(\d+),(\d+)")re");
    std::smatch m;
    if (std::regex_search(svg, m, cursor)) {
        seen.cursor_shown = true;
        seen.cursor_column = std::stoi(m[1]);
        seen.cursor_row = std::stoi(m[2]);
    }
    return seen;
}

/// The cells as the screen model holds them, in the colours the terminal
/// shows (reverse swapped).
Seen read_model(const ScreenModel& screen) {
    Seen seen;
    for (int row = 1; row <= ScreenModel::ROWS; ++row)
        for (int column = 1; column <= ScreenModel::COLUMNS; ++column) {
            const ScreenCell& cell = screen.cell(column, row);
            const CellAttributes a = shown_attributes(cell.attributes);
            int fg = a.foreground;
            int bg = a.background;
            if (a.reverse) std::swap(fg, bg);
            SeenCell& seen_cell = seen.at(column, row);
            seen_cell.background = bg;
            if (cell.wide_tail || (cell.length == 1 && cell.bytes[0] == ' ')) continue;
            seen_cell.text = cp932_to_utf8(std::string_view(cell.bytes.data(), cell.length));
            seen_cell.foreground = fg;
            seen_cell.blink = cell.attributes.blink;
        }
    seen.cursor_shown = screen.cursor_visible();
    if (seen.cursor_shown) {
        seen.cursor_column = screen.cursor_column();
        seen.cursor_row = screen.cursor_row();
    }
    return seen;
}

struct Picture {
    std::string name;
    std::vector<std::string> keys;
};

std::vector<Picture> pictures_listed() {
    std::ifstream list(std::string(KOBIRAN_SOURCE_DIR) + "/doc/pictures/pictures.txt");
    std::vector<Picture> pictures;
    for (std::string line; std::getline(list, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        Picture p;
        words >> p.name;
        for (std::string key; words >> key;) p.keys.push_back(key);
        pictures.push_back(p);
    }
    return pictures;
}

TEST(Pictures, EachCellOfEachPictureIsTheScreenModelsCell) {
    TempDir dir;
    const fs::path out = dir.path() / "pictures";
    const fs::path data = dir.path() / "data";
    const CommandResult made =
        run_command({std::string(KOBIRAN_SOURCE_DIR) + "/scripts/make-pictures.sh", out.string()},
                    {{"KOBIRAN_SCREENSHOT", KOBIRAN_TOOL_kobiran_screenshot},
                     {"KOBIRAN_PICTURE_DATA", data.string()}});
    ASSERT_TRUE(made.exited && made.status == 0) << made.output;

    const std::vector<Picture> pictures = pictures_listed();
    ASSERT_EQ(pictures.size(), 5u);
    for (const Picture& picture : pictures) {
        SCOPED_TRACE(picture.name);
        std::vector<ScriptedKey> keys;
        std::string error;
        ASSERT_TRUE(parse_key_names(picture.keys, keys, &error)) << error;
        const auto screen = take_screenshot(system_files(), data, keys, &error);
        ASSERT_TRUE(screen) << error;
        const Seen expected = read_model(*screen);
        const Seen svg = read_svg(read_file(out / (picture.name + ".svg")));
        int wrong = 0;
        for (int row = 1; row <= ScreenModel::ROWS; ++row)
            for (int column = 1; column <= ScreenModel::COLUMNS; ++column) {
                const SeenCell& want = expected.at(column, row);
                const SeenCell& got = svg.at(column, row);
                if (want == got || ++wrong > 5) continue;
                ADD_FAILURE() << "column " << column << ", row " << row << ": \"" << got.text
                              << "\" fg " << got.foreground << " bg " << got.background
                              << ", the model has \"" << want.text << "\" fg " << want.foreground
                              << " bg " << want.background;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(svg.cursor_shown, expected.cursor_shown);
        EXPECT_EQ(svg.cursor_column, expected.cursor_column);
        EXPECT_EQ(svg.cursor_row, expected.cursor_row);
    }
    // What the pictures are of: the first screen with its history, the
    // room names with the section 住宅 open and 玄関ホール highlighted, the
    // character type selected on the settings row, the filter with the hits
    // of 窓 and the second under the focus, the filter with the hits of まど
    // found by reading (窓 in red) and the third under the focus.
    const std::string first = read_file(out / "first-screen.svg");
    EXPECT_NE(first.find(">文</text>"), std::string::npos);
    const Seen dictionary = read_svg(read_file(out / "dictionary.svg"));
    EXPECT_EQ(dictionary.at(11, 6).text, "玄");  // row 6, column 11
    EXPECT_EQ(dictionary.at(11, 6).background, 2);
    EXPECT_EQ(dictionary.at(6, 4).text, "住");
    const Seen settings = read_svg(read_file(out / "settings.svg"));
    EXPECT_EQ(settings.at(36, 2).text, "文");  // 文字種:4 at column 36 of row 2
    EXPECT_EQ(settings.at(36, 2).background, 1);
    const Seen filter = read_svg(read_file(out / "filter.svg"));
    EXPECT_EQ(filter.at(11, 3).text, "窓");  // the typed text
    EXPECT_EQ(filter.at(74, 4).text, "履");  // 履歴: a history line first
    EXPECT_EQ(filter.at(11, 5).text, "上");  // 上げ下げ窓 of あ, under the focus
    EXPECT_EQ(filter.at(11, 5).background, 3);
    EXPECT_EQ(filter.at(71, 5).text, "あ");  // あ/建具 at the end of the row
    const Seen reading = read_svg(read_file(out / "filter-reading.svg"));
    EXPECT_EQ(reading.at(11, 3).text, "ま");  // the typed reading
    EXPECT_EQ(reading.at(11, 4).text, "窓");  // 窓 (アルミサッシ) of the history, 窓 red
    EXPECT_EQ(reading.at(11, 4).foreground, 1);
    EXPECT_EQ(reading.at(15, 4).foreground, 0);
    EXPECT_EQ(reading.at(11, 5).text, "上");  // 上げ下げ窓 of あ: its 窓 red
    EXPECT_EQ(reading.at(11, 5).foreground, 0);
    EXPECT_EQ(reading.at(19, 5).text, "窓");
    EXPECT_EQ(reading.at(19, 5).foreground, 1);
    EXPECT_EQ(reading.at(11, 6).text, "内");  // 内開き窓, under the focus
    EXPECT_EQ(reading.at(11, 6).background, 3);
}

}  // namespace
}  // namespace kobiran
