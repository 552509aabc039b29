/*
 * Shows the settings row with one field picked out: the status line is drawn first, then the
 * field's label is printed over it in red, at a column taken from a fixed table. The label text is
 * built from the settings as they stand at the call, so a stepped value needs another draw to
 * appear.
 */
#include "settings/settings_row.h"

#include <array>
#include <cstdint>
#include <string>

#include "console/looks.h"
#include "console/screen_output.h"
#include "dos/c_format.h"
#include "screen/screen_map.h"
#include "settings/settings_texts.h"
#include "settings/status_line.h"

namespace kobiran {
namespace {

// Column on row 2 at which each field's label is printed.
constexpr std::array<int, SETTINGS_FIELD_COUNT> FIELD_COLUMNS = {11, 13, 21, 24, 26, 31, 36,
                                                                 42, 48, 56, 62, 68, 72};

// An alpha, digit, placement or leader value outside the known choices yields an empty label, so
// nothing is printed over the status line there.
std::string field_label(const TextSettings& s, int field) {
    namespace t = settings_text;
    switch (field) {
        case SETTINGS_EXIT_MARK: return t::EXIT_MARK;
        case SETTINGS_ANGLE: return c_format(t::ANGLE, s.angle);
        // Tests a single flag, so other bits set in kana_mode do not affect the label.
        case SETTINGS_KANA: return (s.kana_mode & KANA_KEEP_WIDE) ? t::KANA_WIDE : t::KANA_HALF;
        case SETTINGS_ALPHA: return s.alpha_mode == 0 ? t::ALPHA_HALF : s.alpha_mode == 1 ? t::ALPHA_WIDE : "";
        case SETTINGS_DIGIT: return s.digit_mode == 0 ? t::DIGIT_HALF : s.digit_mode == 1 ? t::DIGIT_WIDE : "";
        case SETTINGS_PLACEMENT:
            if (s.placement < 0 || s.placement >= static_cast<int>(t::PLACEMENT_LABELS.size())) return "";
            return t::PLACEMENT_LABELS[static_cast<std::size_t>(s.placement)];
        case SETTINGS_CHAR_TYPE:
            if (s.char_type == CHAR_TYPE_CURRENT) return t::CHAR_TYPE_CURRENT_LABEL;
            return c_format(t::CHAR_TYPE, s.char_type);
        case SETTINGS_LAYER:
            if (s.layer == LAYER_CURRENT) return t::LAYER_CURRENT_LABEL;
            return c_format(t::LAYER, t::layer_hex_value(s.layer));
        case SETTINGS_LINE_SPACING: return c_format(t::LINE_SPACING, static_cast<double>(s.line_spacing));
        case SETTINGS_LEADER:
            if (s.leader < 0 || s.leader >= static_cast<int>(t::LEADER_LABELS.size())) return "";
            return t::LEADER_LABELS[static_cast<std::size_t>(s.leader)];
        case SETTINGS_POINT_TYPE: return c_format(t::POINT_TYPE, s.point_type);
        // Shows the units digit alone: 34 prints as 4, the tens digit being the leader gap that
        // stepping keeps.
        case SETTINGS_LINE_TYPE: return c_format(t::LINE_TYPE, s.line_type % 10);
        case SETTINGS_LINE_COLOR: return c_format(t::LINE_COLOR, s.line_color);
        default: return "";
    }
}

}  // namespace

void draw_settings_field(Console& con, const TextSettings& settings, int field) {
    draw_status_line(con, settings);
    // The selected field may be left at -1; without this return the cast to size_t would turn it
    // into an index far outside FIELD_COLUMNS.
    if (field < 0 || field >= SETTINGS_FIELD_COUNT) return;
    put_text(con, look::RED_LABEL);
    locate(con, FIELD_COLUMNS[static_cast<std::size_t>(field)], SETTINGS_ROW);
    put_text(con, field_label(settings, field));
}

}  // namespace kobiran
