#include "history/settings_line.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "compose/panel_state.h"
#include "dos/c_format.h"

namespace kobiran {
namespace {

constexpr std::string_view SETTINGS_TAG = "#history";

// One field after the tag: an optional literal prefix and where it goes
// (no target: the float field, the line spacing).
struct FieldSpec {
    char prefix;
    std::int16_t* target;
};

void replace_zero_by_four(std::int16_t& value) {
    if (value == 0) value = 4;
}

}  // namespace

bool apply_settings_line(std::string_view line, SettingsLineValues values) {
    // Read the way sscanf reads the line with the settings format: blanks
    // before a field are skipped, a literal prefix must match, and the first
    // field that does not match ends the scan; a number that does not fit
    // its field is read over.
    CScanner scan(line);
    if (scan.word() != SETTINGS_TAG) return false;
    TextSettings& s = values.settings;
    RememberedValues& r = values.remembered;
    std::int16_t version = 0;  // read and not used
    const std::array<FieldSpec, 22> fields = {{
        {'v', &version},        {0, &s.angle},           {0, &s.kana_mode},
        {0, &s.alpha_mode},     {0, &s.digit_mode},      {0, &s.placement},
        {0, &s.char_type},      {0, &s.layer},           {0, nullptr},
        {0, &s.leader},         {0, &s.point_type},      {0, &s.line_type},
        {0, &s.line_color},     {'e', &r.registered_editor}, {0, &r.home_index},
        {0, &r.home_section},   {0, &values.mouse.mouse_x_step}, {0, &values.mouse.mouse_y_step},
        {0, &r.mouse_hash_value}, {0, &r.leader_snap},   {0, &r.resume_index},
        {0, &r.resume_section},
    }};
    for (const FieldSpec& field : fields) {
        if (field.prefix != 0 && !scan.literal(field.prefix)) break;
        if (field.target == nullptr) {
            float spacing = 0.0f;
            const ScanStatus status = scan.real(spacing);
            if (status == ScanStatus::no_number) break;
            if (status == ScanStatus::converted && std::isfinite(spacing)) s.line_spacing = spacing;
        } else {
            if (scan.decimal(*field.target) == ScanStatus::no_number) break;
        }
    }
    replace_zero_by_four(values.mouse.mouse_x_step);
    replace_zero_by_four(values.mouse.mouse_y_step);
    replace_zero_by_four(r.mouse_hash_value);
    return true;
}

std::string format_settings_line(const TextSettings& s, const MouseState& mouse,
                                 const RememberedValues& r, DictionaryPosition dictionary) {
    return c_format(
        "#history v%3d %d %d %d %d %d %d %d %4.2f %d %d %d %d e%d %d %d %d %d %d %d %d %d\n",
        HISTORY_VERSION, s.angle, s.kana_mode, s.alpha_mode, s.digit_mode, s.placement,
        s.char_type, s.layer, static_cast<double>(s.line_spacing), s.leader, s.point_type,
        s.line_type, s.line_color, r.registered_editor, r.home_index, r.home_section,
        mouse.mouse_x_step, mouse.mouse_y_step, r.mouse_hash_value, r.leader_snap,
        dictionary.index_entry, dictionary.section_index);
}

}  // namespace kobiran
