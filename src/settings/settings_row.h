#pragma once
// The settings row: the status line with one field selected and stepped.
#include "console/console.h"
#include "settings/text_settings.h"

namespace kobiran {

inline constexpr int SETTINGS_FIELD_COUNT = 13;  // 0 = the exit mark, 1..12 the fields

/// Indices of settings_field: the exit mark, then the fields in row order.
enum SettingsField : int {
    SETTINGS_EXIT_MARK = 0,
    SETTINGS_ANGLE,
    SETTINGS_KANA,
    SETTINGS_ALPHA,
    SETTINGS_DIGIT,
    SETTINGS_PLACEMENT,
    SETTINGS_CHAR_TYPE,
    SETTINGS_LAYER,
    SETTINGS_LINE_SPACING,
    SETTINGS_LEADER,
    SETTINGS_POINT_TYPE,
    SETTINGS_LINE_TYPE,
    SETTINGS_LINE_COLOR,
};

enum class StepDirection { up, down };

/// Redraws the status line, then the field's label in the red label at its
/// column; the focus is left at (field column, 2). `field` outside 0..12
/// draws the status line only.
void draw_settings_field(Console& con, const TextSettings& settings, int field);
/// Applies the Up or Down rule of the field; field 0 (and any field outside
/// 1..12) changes nothing.
void step_setting(TextSettings& settings, int field, StepDirection direction);

}  // namespace kobiran
