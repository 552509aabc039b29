#pragma once
// The plain values of the console handle: the focus, and the mouse steps
// and latches (the steps are kept in the settings line).
#include <cstdint>

namespace kobiran {

/// The last column and row given to locate(), 1-based: the focus of the
/// whole interface. Only locate() changes it.
struct CursorPos {
    std::int16_t col = 1;
    std::int16_t row = 1;
};

struct MouseState {
    std::int16_t mouse_x_step = 0;  // 1..9, normally 4 (from the settings line)
    std::int16_t mouse_y_step = 0;
    std::int16_t mouse_left_seen = 0;
    std::int16_t mouse_right_seen = 0;
    std::int16_t mouse_dragged = 0;
};

}  // namespace kobiran
