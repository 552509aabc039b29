/*
 * Checks what the status line and the settings labels put on row 2, by drawing to a fake console
 * and reading its screen model back as UTF-8 text, background colours and focus position. The
 * StatusLine tests call draw_status_line directly. The SettingsField tests go through
 * draw_settings_field, which shows the same line with one field's red label over it, and some step
 * the setting first. Columns are screen columns, so a full-width character counts as two.
 */
#include "settings/status_line.h"

#include <gtest/gtest.h>

#include <functional>

#include "fake_console.h"
#include "settings/settings_row.h"

namespace kobiran {
namespace {

constexpr int STATUS_ROW = 2;
constexpr std::uint8_t MAGENTA = 5;
constexpr std::uint8_t RED = 1;

/// The console and the settings the status line is drawn from.
struct StatusRun {
    explicit StatusRun(ConsoleDevice& device) : con(device) {}
    Console con;
    TextSettings settings;
};

// The order matters: members are built as declared, and p is constructed on console, so console
// has to come first.
struct Fixture {
    FakeConsole console;
    StatusRun p{console};
};

TEST(StatusLine, TheDefaultsCoverColumnsElevenToSeventySeven) {
    Fixture f;
    draw_status_line(f.p.con, f.p.settings);
    const ScreenModel& screen = f.console.screen();
    // 67 columns from column 11 end at 77, since 11 + 67 - 1 = 77. "▲" and "°" take two columns
    // each, which puts the angle's four digits at 14 to 17.
    EXPECT_EQ(screen.utf8(11, STATUS_ROW, 67),
              "▲    0° (ｱ A 8 )  .ﾖｺ  cn:3  ly:f  d:0.8   (・)  pn:1  lt:1  lc:1");
    EXPECT_EQ(screen.attributes(11, STATUS_ROW).background, MAGENTA);
    EXPECT_EQ(screen.attributes(77, STATUS_ROW).background, MAGENTA);
    EXPECT_EQ(screen.utf8(78, STATUS_ROW, 1), " ");  // nothing beyond column 77
    EXPECT_EQ(f.p.con.cursor.col, 11);
    EXPECT_EQ(f.p.con.cursor.row, STATUS_ROW);
}

// One setting changed from the defaults and the piece of the row it must show. The width is in
// columns, not bytes: "(アＡ８)" is 1 + 6 + 1 = 8.
struct ItemCase {
    const char* name;
    std::function<void(TextSettings&)> set;
    int column;
    int width;
    const char* expected;
};

TEST(StatusLine, EachItemAtItsColumns) {
    // The columns hold because the other items keep their default widths. A spacing of 12.25 is
    // exact in binary, so one decimal is a tie that goes to the even digit, 12.2.
    const ItemCase cases[] = {
        {"angle right-aligned", [](TextSettings& s) { s.angle = 45; }, 14, 4, "  45"},
        {"angle -180 fills its columns", [](TextSettings& s) { s.angle = -180; }, 13, 7, " -180°"},
        {"full-width modes", [](TextSettings& s) { s.kana_mode = 3; s.alpha_mode = 1; s.digit_mode = 1; },
         21, 8, "(アＡ８)"},
        {"placement 6", [](TextSettings& s) { s.placement = 6; }, 31, 3, "ﾖ･ｺ"},
        {"placement 3", [](TextSettings& s) { s.placement = 3; }, 31, 3, "ﾀ.ﾃ"},
        {"character type 0", [](TextSettings& s) { s.char_type = 0; }, 36, 6, "cn:x  "},
        {"character type 10", [](TextSettings& s) { s.char_type = 10; }, 36, 6, "cn:10 "},
        {"layer -1", [](TextSettings& s) { s.layer = -1; }, 42, 4, "ly:x"},
        {"layer in hexadecimal", [](TextSettings& s) { s.layer = 10; }, 42, 4, "ly:a"},
        {"spacing with one decimal", [](TextSettings& s) { s.line_spacing = 12.25f; }, 48, 6, "d:12.2"},
        {"arrow leader", [](TextSettings& s) { s.leader = 1; }, 56, 4, "(←)"},
        {"no start mark", [](TextSettings& s) { s.leader = 2; }, 56, 4, "(xx)"},
        {"point type", [](TextSettings& s) { s.point_type = 8; }, 62, 4, "pn:8"},
        {"line type 37 shows its units digit", [](TextSettings& s) { s.line_type = 37; }, 68, 4, "lt:7"},
        {"line colour", [](TextSettings& s) { s.line_color = 9; }, 74, 4, "lc:9"},
    };
    for (const auto& c : cases) {
        // A fresh console and fresh settings for each case, so that neither an earlier setting nor
        // earlier screen text can make a case pass.
        Fixture f;
        c.set(f.p.settings);
        draw_status_line(f.p.con, f.p.settings);
        EXPECT_EQ(f.console.screen().utf8(c.column, STATUS_ROW, c.width), c.expected) << c.name;
    }
}

TEST(StatusLine, ValuesWithoutTextLeaveTheirPieceEmpty) {
    Fixture f;
    f.p.settings.alpha_mode = 5;  // only an edited history file gives these
    f.p.settings.placement = 9;
    f.p.settings.leader = -1;
    f.p.settings.layer = -2;
    draw_status_line(f.p.con, f.p.settings);
    // The width follows from the changed pieces: the usual 67 columns lose 2 for the alpha mode, 3
    // for the placement and 2 for the leader, and gain 3 because "fffe" replaces "f", which leaves
    // 63.
    EXPECT_EQ(f.console.screen().utf8(11, STATUS_ROW, 63),
              "▲    0° (ｱ 8 )    cn:3  ly:fffe  d:0.8   ()  pn:1  lt:1  lc:1");
}

// One settings field and the label it must show. There is no width here, because the label is
// compared as a prefix of the rest of the row.
struct LabelCase {
    const char* name;
    int field;
    std::function<void(TextSettings&)> set;
    int column;
    const char* expected;
};

TEST(SettingsField, LabelsInRedAtTheFieldColumn) {
    // For cases where the default settings already give the wanted label.
    const auto keep = [](TextSettings&) {};
    const LabelCase cases[] = {
        {"exit mark", 0, keep, 11, "》"},
        {"angle", 1, [](TextSettings& s) { s.angle = 45; }, 13, "角度= +45 "},
        {"negative angle", 1, [](TextSettings& s) { s.angle = -180; }, 13, "角度=-180 "},
        {"half-width kana", 2, keep, 21, "半角ｶﾅ  "},
        {"full-width kana", 2, [](TextSettings& s) { s.kana_mode = 1; }, 21, "全角カナ"},
        {"half-width letters", 3, keep, 24, "半角AB  "},
        {"full-width letters", 3, [](TextSettings& s) { s.alpha_mode = 1; }, 24, "全角ＡＢ"},
        {"half-width digits", 4, keep, 26, "半角89  "},
        {"full-width digits", 4, [](TextSettings& s) { s.digit_mode = 1; }, 26, "全角８９"},
        {"placement 0", 5, keep, 31, " .ﾖｺ文字 基点左下 "},
        {"placement 7", 5, [](TextSettings& s) { s.placement = 7; }, 31, " ﾀ･ﾃ文字 基点中中 "},
        {"placement 4", 5, [](TextSettings& s) { s.placement = 4; }, 31, " ･ﾖｺ文字 基点左中 "},
        {"current character type", 6, [](TextSettings& s) { s.char_type = 0; }, 36, "文字種:ｶﾚﾝﾄ"},
        {"character type", 6, keep, 36, "文字種:3   "},
        {"current layer", 7, [](TextSettings& s) { s.layer = -1; }, 42, "ﾚｲﾔ:ｶﾚﾝﾄ "},
        {"layer 15", 7, keep, 42, "レイヤ:f "},
        {"spacing", 8, keep, 48, "行間=0.8 mm"},
        {"point leader", 9, keep, 56, "引出:点  "},
        {"arrow leader", 9, [](TextSettings& s) { s.leader = 1; }, 56, "引出:矢印"},
        {"no start mark", 9, [](TextSettings& s) { s.leader = 2; }, 56, "引出:点ﾅｼ"},
        {"point type", 10, keep, 62, "点種:1 "},
        {"line type units digit", 11, [](TextSettings& s) { s.line_type = 37; }, 68, "線種:7 "},
        {"line colour", 12, keep, 72, "線色:1"},
    };
    for (const auto& c : cases) {
        Fixture f;
        c.set(f.p.settings);
        draw_settings_field(f.p.con, f.p.settings, c.field);
        const ScreenModel& screen = f.console.screen();
        // Reads from the label to column 80, then compares only as many bytes as the expected text
        // has. What the status line shows to the right of the label therefore does not matter.
        const std::string label = screen.utf8(c.column, STATUS_ROW, 80 - c.column + 1);
        EXPECT_EQ(label.substr(0, std::string(c.expected).size()), c.expected) << c.name;
        EXPECT_EQ(screen.attributes(c.column, STATUS_ROW).background, RED) << c.name;
        // The focus must end on the label's own column, not on column 11 where drawing the status
        // line leaves it.
        EXPECT_EQ(f.p.con.cursor.col, c.column) << c.name;
        EXPECT_EQ(f.p.con.cursor.row, STATUS_ROW) << c.name;
    }
}

TEST(SettingsField, SteppingThenRedrawingShowsTheNewValue) {
    Fixture f;
    f.p.settings.layer = 15;
    // Layer 15 is the top value, so the step up wraps to -1, the current layer.
    step_setting(f.p.settings, 7, StepDirection::up);
    draw_settings_field(f.p.con, f.p.settings, 7);
    EXPECT_EQ(f.console.screen().utf8(42, STATUS_ROW, 9), "ﾚｲﾔ:ｶﾚﾝﾄ ");
    // The 31 columns 11 to 41, just left of the layer label, must still hold the status line's
    // text.
    EXPECT_EQ(f.console.screen().utf8(11, STATUS_ROW, 31), "▲    0° (ｱ A 8 )  .ﾖｺ  cn:3  ");
    step_setting(f.p.settings, 7, StepDirection::down);
    draw_settings_field(f.p.con, f.p.settings, 7);
    // Both layer labels are 9 columns wide, so the second covers the first completely: "ﾚｲﾔ:ｶﾚﾝﾄ "
    // is 3 + 1 + 4 + 1 and "レイヤ:f " is 6 + 1 + 1 + 1.
    EXPECT_EQ(f.console.screen().utf8(42, STATUS_ROW, 9), "レイヤ:f ");

    // Character type 10 is likewise the top value and wraps to 0, the current type.
    f.p.settings.char_type = 10;
    step_setting(f.p.settings, 6, StepDirection::up);
    draw_settings_field(f.p.con, f.p.settings, 6);
    EXPECT_EQ(f.console.screen().utf8(36, STATUS_ROW, 11), "文字種:ｶﾚﾝﾄ");
}

// With no label drawn, the start of the row stays magenta and the focus stays at column 11, where
// draw_status_line put it.
TEST(SettingsField, AFieldOutsideTheRowDrawsTheStatusLineOnly) {
    Fixture f;
    draw_settings_field(f.p.con, f.p.settings, -1);
    EXPECT_EQ(f.console.screen().utf8(11, STATUS_ROW, 2), "▲");
    EXPECT_EQ(f.console.screen().attributes(11, STATUS_ROW).background, MAGENTA);
    EXPECT_EQ(f.p.con.cursor.col, 11);
}

}  // namespace
}  // namespace kobiran
