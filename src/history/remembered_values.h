#pragma once
// Values kept in the settings line of the history file besides TextSettings
// and the mouse steps.
#include <cstdint>

namespace kobiran {

inline constexpr std::int16_t HISTORY_VERSION = 200;

struct RememberedValues {
    std::int16_t registered_editor = 3;  // EDIT.COM until the settings line names another
    std::int16_t home_index = 0;
    std::int16_t home_section = 0;
    std::int16_t mouse_hash_value = 0;
    std::int16_t leader_snap = 0;  // 0 free, 1 multiples of 15 degrees, 2 without 30/60/120/150
    std::int16_t resume_index = 0;
    std::int16_t resume_section = 0;
    /// 1 unless the user last left the settings row with Space; decides
    /// whether the settings line is replaced at exit.
    std::int16_t settings_confirmed = 1;
};

}  // namespace kobiran
