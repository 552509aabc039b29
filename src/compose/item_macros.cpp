#include "compose/item_macros.h"

#include <array>
#include <cstdlib>
#include <utility>

namespace kobiran {
namespace {

constexpr std::string_view EDIT_MARK = "Edit";
constexpr std::size_t MACRO_TAG_BYTES = 3;

/// The tags in the order they are tested.
constexpr std::array<std::pair<std::string_view, ItemMacro>, 5> MACRO_TAGS = {{
    {"!!x", ItemMacro::mouse_x_step},
    {"!!y", ItemMacro::mouse_y_step},
    {"!!#", ItemMacro::mouse_hash},
    {"!!/", ItemMacro::leader_snap},
    {"!!-", ItemMacro::leader_gap},
}};

/// The item as a C string: up to its first NUL.
std::string_view up_to_nul(std::string_view item) {
    return item.substr(0, item.find('\0'));
}

/// The value of the fourth byte when it is a digit from `low` to `high`,
/// else `fallback`. Bytes are compared unsigned, so a Shift-JIS lead byte is
/// never a digit.
std::int16_t digit_value(std::string_view item, int low, int high, int fallback) {
    if (item.size() <= MACRO_TAG_BYTES) return static_cast<std::int16_t>(fallback);
    const int v = static_cast<unsigned char>(item[MACRO_TAG_BYTES]) - '0';
    return static_cast<std::int16_t>(v >= low && v <= high ? v : fallback);
}

/// `line_type` with a new tens digit; the units digit (the CAD line type) stays.
std::int16_t with_tens_digit(std::int16_t line_type, int tens) {
    const int units = std::abs(line_type % 10);
    return static_cast<std::int16_t>(tens * 10 + units);
}

}  // namespace

bool is_edit_item(std::string_view item) {
    return up_to_nul(item).find(EDIT_MARK) != std::string_view::npos;
}

ItemMacro item_macro_of(std::string_view item) {
    const std::string_view text = up_to_nul(item);
    for (const auto& [tag, macro] : MACRO_TAGS)
        if (text.starts_with(tag)) return macro;
    return ItemMacro::none;
}

bool apply_item_macro(std::string_view item, ItemMacroValues values) {
    const std::string_view text = up_to_nul(item);
    switch (item_macro_of(text)) {
        case ItemMacro::none:
            return false;
        case ItemMacro::mouse_x_step:
            values.mouse_x_step = digit_value(text, 1, 9, 4);
            break;
        case ItemMacro::mouse_y_step:
            values.mouse_y_step = digit_value(text, 1, 9, 4);
            break;
        case ItemMacro::mouse_hash:
            values.mouse_hash_value = digit_value(text, 0, 7, 3);
            break;
        case ItemMacro::leader_snap:
            values.leader_snap = digit_value(text, 0, 2, 0);
            break;
        case ItemMacro::leader_gap:
            values.line_type = with_tens_digit(values.line_type, digit_value(text, 0, 9, 0));
            break;
    }
    return true;
}

}  // namespace kobiran
