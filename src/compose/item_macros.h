#pragma once
// Dictionary items that are commands instead of text: Edit items, which start
// the external editor on the dictionary, and item macros, which set one of
// five remembered values. Nothing here draws.
#include <cstdint>
#include <string_view>

namespace kobiran {

/// The five item macros, by their first three bytes; none for any other item.
enum class ItemMacro {
    none,
    mouse_x_step,  // "!!x": `mouse_x_step`
    mouse_y_step,  // "!!y": `mouse_y_step`
    mouse_hash,    // "!!#": `mouse_hash_value`
    leader_snap,   // "!!/": `leader_snap`
    leader_gap,    // "!!-": the tens digit of `line_type`
};

/// The values the item macros set, as references into the program state.
struct ItemMacroValues {
    std::int16_t& mouse_x_step;
    std::int16_t& mouse_y_step;
    std::int16_t& mouse_hash_value;
    std::int16_t& leader_snap;
    std::int16_t& line_type;
};

/// True for an Edit item: the item (up to its first NUL) contains the four
/// bytes "Edit" anywhere, compared byte by byte.
bool is_edit_item(std::string_view item);

/// The macro an item is, tested in the order "!!x", "!!y", "!!#", "!!/",
/// "!!-" against its first three bytes (the item ends at its first NUL).
ItemMacro item_macro_of(std::string_view item);

/// Applies the item's macro at once and returns true; an item that is no
/// macro changes nothing and gives false. The fourth byte is the value when
/// it is a digit in the macro's range: "!!x" and "!!y" 1..9 (else 4), "!!#"
/// 0..7 (else 3), "!!/" 0..2 (else 0), "!!-" 0..9 as the tens digit of
/// `line_type` with its units digit kept (else the tens digit becomes 0). A
/// missing fourth byte is no digit. So every value set stays in its range;
/// the line type a macro leaves is in 0..99 (a units digit read negative from
/// a hand-edited settings line is kept as its magnitude).
bool apply_item_macro(std::string_view item, ItemMacroValues values);

}  // namespace kobiran
