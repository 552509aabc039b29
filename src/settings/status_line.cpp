/*
 * Builds the status line from the text settings and writes it to the console. Small helpers turn
 * the settings whose text is looked up or chosen into pieces, and draw_status_line puts these and
 * the plain numbers through one format string. A placement or leader outside its table gives an
 * empty piece, so a number read from a file cannot index past the end.
 */
#include "settings/status_line.h"

#include <cstdint>
#include <string>

#include "console/looks.h"
#include "console/screen_output.h"
#include "dos/c_format.h"
#include "screen/screen_map.h"
#include "settings/settings_texts.h"

namespace kobiran {
namespace {

// "ｱ " or "ア", then "A " or "Ａ", then "8 " or "８". An alpha or digit mode
// other than 0 and 1 adds nothing.
std::string width_modes(const TextSettings& s) {
    // Only the low bit counts: kana_mode 3 gives "ア", while 2 still gives "ｱ ".
    std::string modes = (s.kana_mode & KANA_KEEP_WIDE) ? settings_text::STATUS_KANA_WIDE
                                                       : settings_text::STATUS_KANA_HALF;
    if (s.alpha_mode == 0) modes += settings_text::STATUS_ALPHA_HALF;
    if (s.alpha_mode == 1) modes += settings_text::STATUS_ALPHA_WIDE;
    if (s.digit_mode == 0) modes += settings_text::STATUS_DIGIT_HALF;
    if (s.digit_mode == 1) modes += settings_text::STATUS_DIGIT_WIDE;
    return modes;
}

// Both forms fill two columns ("x ", "3 ", "10"), so the items after it stay in place.
std::string char_type_item(const TextSettings& s) {
    if (s.char_type == CHAR_TYPE_CURRENT) return "x ";
    return c_format("%-2d", s.char_type);
}

std::string layer_item(const TextSettings& s) {
    // Tested before the hexadecimal form, which would show -1 as "ffff".
    if (s.layer == LAYER_CURRENT) return "x";
    return c_format("%x", settings_text::layer_hex_value(s.layer));
}

const char* placement_item(const TextSettings& s) {
    if (s.placement < 0 || s.placement >= static_cast<int>(settings_text::STATUS_PLACEMENTS.size()))
        return "";
    return settings_text::STATUS_PLACEMENTS[static_cast<std::size_t>(s.placement)];
}

const char* leader_item(const TextSettings& s) {
    if (s.leader < 0 || s.leader >= static_cast<int>(settings_text::STATUS_LEADERS.size()))
        return "";
    return settings_text::STATUS_LEADERS[static_cast<std::size_t>(s.leader)];
}

}  // namespace

void draw_status_line(Console& con, const TextSettings& s) {
    const std::string modes = width_modes(s);
    const std::string char_type = char_type_item(s);
    const std::string layer = layer_item(s);
    locate(con, TEXT_COLUMN, SETTINGS_ROW);
    put_text(con, look::MAGENTA_LABEL);
    // Only the units digit of line_type is the line type: 37 shows as 7.
    put_text(con, c_format(settings_text::STATUS_FORMAT, s.angle, modes.c_str(), placement_item(s),
                           char_type.c_str(), layer.c_str(), static_cast<double>(s.line_spacing),
                           leader_item(s), s.point_type, s.line_type % 10, s.line_color));
}

}  // namespace kobiran
