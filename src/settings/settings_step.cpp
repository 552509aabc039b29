#include "settings/settings_row.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace kobiran {
namespace {

// Every step rule below leaves a value inside the 16-bit range, except the
// line type near 32767 (see step_line_type); the rules compute in int.
std::int16_t narrow(int value) {
    value = std::clamp<int>(value, std::numeric_limits<std::int16_t>::min(),
                            std::numeric_limits<std::int16_t>::max());
    return static_cast<std::int16_t>(value);
}

// Add 1; above `high` the value wraps to `low`.
std::int16_t up_wrapping(std::int16_t value, int high, int low) {
    const int next = value + 1;
    return narrow(next > high ? low : next);
}

// Subtract 1; below `low` the value wraps to `high`.
std::int16_t down_wrapping(std::int16_t value, int low, int high) {
    const int next = value - 1;
    return narrow(next < low ? high : next);
}

std::int16_t step_angle(std::int16_t angle, StepDirection direction) {
    if (direction == StepDirection::up) {
        if (angle < 0) return narrow(angle + 15);
        const int next = angle + 45;
        return narrow(next >= 360 ? 0 : next);
    }
    if (angle > 0) return narrow(angle - 15);
    const int next = angle - 45;
    return narrow(next <= -180 ? -180 : next);
}

// The units digit steps between 1 and 9 without wrapping; the tens digit
// (the leader gap) is kept. Near the top of the 16-bit range the result is
// held at 32767 instead of overflowing.
std::int16_t step_line_type(std::int16_t line_type, StepDirection direction) {
    const int tens = line_type / 10;
    int units = line_type % 10;
    if (direction == StepDirection::up)
        units = std::min(units + 1, 9);
    else
        units = std::max(units - 1, 1);
    return narrow(10 * tens + units);
}

// The spacing is stepped in extended precision and stored as a float.
float step_line_spacing(float spacing, StepDirection direction) {
    long double next = static_cast<long double>(spacing);
    if (direction == StepDirection::up) {
        next += static_cast<long double>(0.2);
        if (next > 20.0L) next = 20.0L;
    } else {
        next -= static_cast<long double>(0.2);
        if (next < 0.0L) next = 0.0L;
    }
    return static_cast<float>(next);
}

}  // namespace

void step_setting(TextSettings& s, int field, StepDirection direction) {
    const bool up = direction == StepDirection::up;
    switch (field) {
        case SETTINGS_ANGLE: s.angle = step_angle(s.angle, direction); break;
        case SETTINGS_KANA: s.kana_mode = static_cast<std::int16_t>(s.kana_mode ^ KANA_KEEP_WIDE); break;
        case SETTINGS_ALPHA: s.alpha_mode = up_wrapping(s.alpha_mode, 1, 0); break;
        case SETTINGS_DIGIT: s.digit_mode = up_wrapping(s.digit_mode, 1, 0); break;
        case SETTINGS_PLACEMENT:
            s.placement = up ? up_wrapping(s.placement, 7, 0) : down_wrapping(s.placement, 0, 7);
            break;
        case SETTINGS_CHAR_TYPE:
            s.char_type = up ? up_wrapping(s.char_type, 10, 0) : down_wrapping(s.char_type, 0, 10);
            break;
        case SETTINGS_LAYER: s.layer = up ? up_wrapping(s.layer, 15, -1) : down_wrapping(s.layer, -1, 15); break;
        case SETTINGS_LINE_SPACING: s.line_spacing = step_line_spacing(s.line_spacing, direction); break;
        case SETTINGS_LEADER: s.leader = up_wrapping(s.leader, 2, 0); break;  // Down also advances
        case SETTINGS_POINT_TYPE:
            s.point_type = up ? up_wrapping(s.point_type, 8, 1) : down_wrapping(s.point_type, 1, 8);
            break;
        case SETTINGS_LINE_TYPE: s.line_type = step_line_type(s.line_type, direction); break;
        case SETTINGS_LINE_COLOR:
            s.line_color = up ? up_wrapping(s.line_color, 9, 1) : down_wrapping(s.line_color, 1, 9);
            break;
        default: break;  // the exit mark and anything outside the row have no value
    }
}

}  // namespace kobiran
