#pragma once
// How the composed text is placed in the drawing. Starts from the built-in
// defaults, is overwritten from the settings line of the history file, is
// stepped on the settings row and read by the output pass.
#include <cstdint>

namespace kobiran {

/// Bits of TextSettings::placement.
inline constexpr std::int16_t PLACE_VERTICAL = 1;  // vertical writing, "cv" records
inline constexpr std::int16_t PLACE_CENTER_X = 2;  // base point at the horizontal middle
inline constexpr std::int16_t PLACE_CENTER_Y = 4;  // base point at the vertical middle

/// Values of TextSettings::leader (the start mark of a leader line).
inline constexpr std::int16_t LEADER_POINT = 0;
inline constexpr std::int16_t LEADER_ARROW = 1;
inline constexpr std::int16_t LEADER_NO_POINT = 2;

/// TextSettings::layer value: the CAD's current layer.
inline constexpr std::int16_t LAYER_CURRENT = -1;
/// TextSettings::char_type value: the CAD's current character type.
inline constexpr std::int16_t CHAR_TYPE_CURRENT = 0;

/// Bits of TextSettings::kana_mode.
inline constexpr std::int16_t KANA_KEEP_WIDE = 1;      // keep full-width katakana
inline constexpr std::int16_t STARTUP_DICTIONARY = 2;  // start in the dictionary view

struct TextSettings {
    std::int16_t char_type = 3;
    std::int16_t point_type = 1;
    std::int16_t layer = 15;
    std::int16_t line_type = 1;  // units digit: CAD line type; tens digit: leader gap
    std::int16_t line_color = 1;
    std::int16_t placement = 0;
    std::int16_t angle = 0;
    std::int16_t leader = LEADER_POINT;
    float line_spacing = 0.8f;  // millimetres on the drawing sheet
    std::int16_t kana_mode = 0;
    std::int16_t alpha_mode = 0;
    std::int16_t digit_mode = 0;
};

}  // namespace kobiran
