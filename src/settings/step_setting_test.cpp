/*
 * Checks how step_setting changes one field of TextSettings for a step up or down, with no console
 * involved. A table covers the integer settings one step at a time, including wraps, clamps and
 * values that only a file could supply. Separate tests cover what the table cannot show well: a
 * long walk of the angle, the kana bit that shares its member with another flag, the float line
 * spacing, and field numbers that must change nothing.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "settings/settings_row.h"

namespace kobiran {
namespace {

constexpr auto UP = StepDirection::up;
constexpr auto DOWN = StepDirection::down;

// Which integer member of TextSettings a case steps.
using Member = std::int16_t TextSettings::*;

// The field number tells step_setting what to change and the member pointer tells the test where
// to look, so the two must name the same setting. The line spacing is a float and cannot be a
// Member, hence its own test.
struct StepCase {
    const char* name;
    int field;
    Member member;
    std::int16_t before;
    StepDirection direction;
    std::int16_t after;
};

// The angle steps by 45 away from 0 and by 15 towards it: 0 up gives 45, but -180 up gives -165.
// Going up past 315 gives 0, while going down stops at -180. The alpha and digit modes and the
// leader advance in both directions, so leader 1 down gives 2.
TEST(StepSetting, IntegerFieldsStepWrapAndClamp) {
    // The line type steps only its units digit, held within 1 to 9, so 39 up and 21 down stay as
    // they are. For -32768 the tens part is -32760 and the units are -8; one less is raised to 1,
    // which gives -32759. At 32767 a step up would need 32768, which 16 bits cannot hold, so the
    // value stays.
    const StepCase cases[] = {
        {"angle up from 0", SETTINGS_ANGLE, &TextSettings::angle, 0, UP, 45},
        {"angle up from 270", SETTINGS_ANGLE, &TextSettings::angle, 270, UP, 315},
        {"angle up from 315 wraps to 0", SETTINGS_ANGLE, &TextSettings::angle, 315, UP, 0},
        {"angle up from 330 (off the grid) wraps to 0", SETTINGS_ANGLE, &TextSettings::angle, 330, UP, 0},
        {"angle up from -180 moves 15 towards 0", SETTINGS_ANGLE, &TextSettings::angle, -180, UP, -165},
        {"angle up from -5 crosses 0 by 15", SETTINGS_ANGLE, &TextSettings::angle, -5, UP, 10},
        {"angle down from 90 moves 15 towards 0", SETTINGS_ANGLE, &TextSettings::angle, 90, DOWN, 75},
        {"angle down from 15", SETTINGS_ANGLE, &TextSettings::angle, 15, DOWN, 0},
        {"angle down from 0", SETTINGS_ANGLE, &TextSettings::angle, 0, DOWN, -45},
        {"angle down from -135 stops at -180", SETTINGS_ANGLE, &TextSettings::angle, -135, DOWN, -180},
        {"angle down from -180 stays", SETTINGS_ANGLE, &TextSettings::angle, -180, DOWN, -180},
        {"angle down from a read -400 comes to -180", SETTINGS_ANGLE, &TextSettings::angle, -400, DOWN, -180},
        {"angle up from a read 32767 wraps to 0", SETTINGS_ANGLE, &TextSettings::angle, 32767, UP, 0},
        {"alpha up 0", SETTINGS_ALPHA, &TextSettings::alpha_mode, 0, UP, 1},
        {"alpha up 1 wraps", SETTINGS_ALPHA, &TextSettings::alpha_mode, 1, UP, 0},
        {"alpha down also adds", SETTINGS_ALPHA, &TextSettings::alpha_mode, 0, DOWN, 1},
        {"alpha read as 7 wraps", SETTINGS_ALPHA, &TextSettings::alpha_mode, 7, DOWN, 0},
        {"digit up 1 wraps", SETTINGS_DIGIT, &TextSettings::digit_mode, 1, UP, 0},
        {"digit down 0", SETTINGS_DIGIT, &TextSettings::digit_mode, 0, DOWN, 1},
        {"placement up 7 wraps", SETTINGS_PLACEMENT, &TextSettings::placement, 7, UP, 0},
        {"placement up 3", SETTINGS_PLACEMENT, &TextSettings::placement, 3, UP, 4},
        {"placement down 0 wraps", SETTINGS_PLACEMENT, &TextSettings::placement, 0, DOWN, 7},
        {"char type down 0 wraps to 10", SETTINGS_CHAR_TYPE, &TextSettings::char_type, 0, DOWN, 10},
        {"char type up 10 wraps to 0", SETTINGS_CHAR_TYPE, &TextSettings::char_type, 10, UP, 0},
        {"char type up 3", SETTINGS_CHAR_TYPE, &TextSettings::char_type, 3, UP, 4},
        {"char type up from a read 32767", SETTINGS_CHAR_TYPE, &TextSettings::char_type, 32767, UP, 0},
        {"char type down from a read -32768", SETTINGS_CHAR_TYPE, &TextSettings::char_type, -32768, DOWN, 10},
        {"layer up 15 wraps to -1", SETTINGS_LAYER, &TextSettings::layer, 15, UP, -1},
        {"layer down -1 wraps to 15", SETTINGS_LAYER, &TextSettings::layer, -1, DOWN, 15},
        {"layer up -1", SETTINGS_LAYER, &TextSettings::layer, -1, UP, 0},
        {"leader up 0", SETTINGS_LEADER, &TextSettings::leader, 0, UP, 1},
        {"leader down 1 also advances", SETTINGS_LEADER, &TextSettings::leader, 1, DOWN, 2},
        {"leader up 2 wraps", SETTINGS_LEADER, &TextSettings::leader, 2, UP, 0},
        {"leader down 2 wraps", SETTINGS_LEADER, &TextSettings::leader, 2, DOWN, 0},
        {"point type up 8 wraps to 1", SETTINGS_POINT_TYPE, &TextSettings::point_type, 8, UP, 1},
        {"point type down 1 wraps to 8", SETTINGS_POINT_TYPE, &TextSettings::point_type, 1, DOWN, 8},
        {"line type down 1 stays", SETTINGS_LINE_TYPE, &TextSettings::line_type, 1, DOWN, 1},
        {"line type up 9 stays", SETTINGS_LINE_TYPE, &TextSettings::line_type, 9, UP, 9},
        {"line type up 4", SETTINGS_LINE_TYPE, &TextSettings::line_type, 4, UP, 5},
        {"line type up 39 keeps the tens", SETTINGS_LINE_TYPE, &TextSettings::line_type, 39, UP, 39},
        {"line type down 35 keeps the tens", SETTINGS_LINE_TYPE, &TextSettings::line_type, 35, DOWN, 34},
        {"line type down 21 keeps the tens", SETTINGS_LINE_TYPE, &TextSettings::line_type, 21, DOWN, 21},
        {"line type up 20 (units 0)", SETTINGS_LINE_TYPE, &TextSettings::line_type, 20, UP, 21},
        {"line type up at 32767 stays in 16 bits", SETTINGS_LINE_TYPE, &TextSettings::line_type, 32767, UP, 32767},
        {"line type down at -32768", SETTINGS_LINE_TYPE, &TextSettings::line_type, -32768, DOWN, -32759},
        {"line colour up 9 wraps to 1", SETTINGS_LINE_COLOR, &TextSettings::line_color, 9, UP, 1},
        {"line colour down 1 wraps to 9", SETTINGS_LINE_COLOR, &TextSettings::line_color, 1, DOWN, 9},
        {"line colour up 4", SETTINGS_LINE_COLOR, &TextSettings::line_color, 4, UP, 5},
        // One step below the top of each wrapping setting reaches the top.
        {"placement up 6", SETTINGS_PLACEMENT, &TextSettings::placement, 6, UP, 7},
        {"char type up 9", SETTINGS_CHAR_TYPE, &TextSettings::char_type, 9, UP, 10},
        {"layer up 14 gives 15", SETTINGS_LAYER, &TextSettings::layer, 14, UP, 15},
        {"point type up 7", SETTINGS_POINT_TYPE, &TextSettings::point_type, 7, UP, 8},
        {"line colour up 8", SETTINGS_LINE_COLOR, &TextSettings::line_color, 8, UP, 9},
        {"leader up 1", SETTINGS_LEADER, &TextSettings::leader, 1, UP, 2},
    };
    for (const auto& c : cases) {
        TextSettings s;
        // The member access binds tighter than the pointer-to-member operator, so this is the
        // member of s that c.member points to. The other settings keep their defaults.
        s.*c.member = c.before;
        step_setting(s, c.field, c.direction);
        EXPECT_EQ(s.*c.member, c.after) << c.name;
    }
}

// One object is carried through the whole walk, so each step starts from the result of the one
// before, as with repeated steps on the row.
TEST(StepSetting, AngleWalksAsTheRowShowsIt) {
    TextSettings s;
    // Eight steps of 45 lead back to 0, the last one by the wrap from 315.
    const std::int16_t up_from_zero[] = {45, 90, 135, 180, 225, 270, 315, 0};
    for (const auto expected : up_from_zero) {
        step_setting(s, SETTINGS_ANGLE, UP);
        EXPECT_EQ(s.angle, expected);
    }
    s.angle = 90;
    // Steps of 15 down to 0, then of 45 below it. The second -180 shows that the walk stops there
    // and does not wrap.
    const std::int16_t down_from_ninety[] = {75, 60, 45, 30, 15, 0, -45, -90, -135, -180, -180};
    for (const auto expected : down_from_ninety) {
        step_setting(s, SETTINGS_ANGLE, DOWN);
        EXPECT_EQ(s.angle, expected);
    }
}

// The member also holds the STARTUP_DICTIONARY bit, which a step must leave alone: 2 becomes 3 and
// then 2 again. Adding 1 with a wrap, as for the alpha mode, would lose that bit. The direction
// makes no difference.
TEST(StepSetting, KanaModeTogglesOnlyItsLowBit) {
    for (const auto direction : {UP, DOWN}) {
        TextSettings s;
        s.kana_mode = STARTUP_DICTIONARY;
        step_setting(s, SETTINGS_KANA, direction);
        EXPECT_EQ(s.kana_mode, STARTUP_DICTIONARY | KANA_KEEP_WIDE);
        step_setting(s, SETTINGS_KANA, direction);
        EXPECT_EQ(s.kana_mode, STARTUP_DICTIONARY);
    }
}

// A step is 0.2, so the default 0.8 reaches 0 in four steps and the fifth must stay there.
TEST(StepSetting, LineSpacingStaysBetweenZeroAndTwenty) {
    TextSettings s;  // 0.8
    const float down_from_default[] = {0.6f, 0.4f, 0.2f, 0.0f, 0.0f};
    for (const float expected : down_from_default) {
        step_setting(s, SETTINGS_LINE_SPACING, DOWN);
        // 0.2 has no exact binary form, so repeated steps are compared with a tolerance. That
        // tolerance would also accept a tiny negative value, which would print as "-0.0", so the
        // next check rules it out.
        EXPECT_NEAR(s.line_spacing, expected, 1e-6f);
        EXPECT_GE(s.line_spacing, 0.0f);
    }
    EXPECT_EQ(s.line_spacing, 0.0f);  // clamped exactly, not a rounding residue

    // The first step arrives at the upper limit and the second tries to pass it. The result must
    // equal 20 exactly, whatever rounding 19.8 + 0.2 brings.
    s.line_spacing = 19.8f;
    step_setting(s, SETTINGS_LINE_SPACING, UP);
    step_setting(s, SETTINGS_LINE_SPACING, UP);
    EXPECT_EQ(s.line_spacing, 20.0f);

    // Away from both limits a step up adds the same 0.2.
    s.line_spacing = 1.0f;
    step_setting(s, SETTINGS_LINE_SPACING, UP);
    EXPECT_NEAR(s.line_spacing, 1.2f, 1e-6f);
}

TEST(StepSetting, TheExitMarkAndUnknownFieldsChangeNothing) {
    // Field 0 is the exit mark, which has no value to step. The settings are fields 1 to 12, so -1
    // lies just below the row, 13 just past its end and 100 far outside.
    for (const int field : {0, -1, 13, 100}) {
        for (const auto direction : {UP, DOWN}) {
            TextSettings s;
            // These two are moved off their defaults so that a call which reset the settings would
            // be noticed too. The members compared with a fresh TextSettings below show that
            // nothing else was stepped by mistake.
            s.angle = 30;
            s.line_spacing = 2.5f;
            step_setting(s, field, direction);
            const TextSettings defaults;
            EXPECT_EQ(s.angle, 30) << field;
            EXPECT_EQ(s.line_spacing, 2.5f) << field;
            EXPECT_EQ(s.char_type, defaults.char_type) << field;
            EXPECT_EQ(s.layer, defaults.layer) << field;
            EXPECT_EQ(s.kana_mode, defaults.kana_mode) << field;
            EXPECT_EQ(s.line_type, defaults.line_type) << field;
            EXPECT_EQ(s.line_color, defaults.line_color) << field;
        }
    }
}

}  // namespace
}  // namespace kobiran
