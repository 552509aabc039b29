#pragma once
// The settings line, the first line of "history.txt": the text settings and
// the other values the program remembers from one run to the next.
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console_state.h"
#include "settings/text_settings.h"
#include "history/remembered_values.h"

namespace kobiran {

/// The dictionary position written as fields 22 and 23: the index entry and
/// the section.
struct DictionaryPosition {
    std::int16_t index_entry = 0;
    std::int16_t section_index = 0;
};

/// The values a settings line carries, as references into the program state.
struct SettingsLineValues {
    TextSettings& settings;
    MouseState& mouse;
    RememberedValues& remembered;
};

/// Reads a settings line in the form "%s v%d %d %d %d %d %d %d %d %f %d %d %d
/// %d e%d %d %d %d %d %d %d %d %d". Returns false, assigning nothing, unless
/// the first blank-separated word is exactly "#history". Otherwise the fields
/// are taken in order until one does not match the form (the rest keep their
/// values); a number outside the 16-bit range, or a spacing that is not a
/// finite float (too large for a float, "inf" or "nan"), is passed over and
/// its field keeps its value. Fields 22 and
/// 23 go to resume_index and resume_section. Afterwards a mouse step or
/// mouse_hash_value of 0 becomes 4.
bool apply_settings_line(std::string_view line, SettingsLineValues values);

/// The settings line written at exit, ending in "\n": version 200, the
/// current values, and the dictionary position as fields 22 and 23.
std::string format_settings_line(const TextSettings& settings, const MouseState& mouse,
                                 const RememberedValues& remembered,
                                 DictionaryPosition dictionary);

}  // namespace kobiran
