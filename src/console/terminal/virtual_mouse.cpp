/*
 * Keeps mickey counters, held buttons and shift bits up to date from a queue of terminal mouse
 * reports. queue() stores each report with the mode in force; read_motion() passes the oldest to
 * take(), which sets the state and hands position differences to add_motion(), then empties the
 * counters. One call takes at most one report, so buttons() and shift() must be read after each
 * call to see every change.
 */
#include "console/terminal/virtual_mouse.h"

#include <algorithm>
#include <limits>

#include "console/key_codes.h"

namespace kobiran {
namespace {

// Coordinates beyond any screen are cut off so that differences stay small.
constexpr int MAX_COORDINATE = 1 << 20;

std::int16_t clamp16(long long v) {
    return static_cast<std::int16_t>(std::clamp<long long>(
        v, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

// The whole button value is compared, modifier bits included, so motion with Ctrl is not merged
// into motion without it.
bool same_motion_kind(const MouseReport& a, const MouseReport& b) {
    return (a.button & REPORT_MOTION) && (b.button & REPORT_MOTION) && a.button == b.button &&
           !a.release && !b.release;
}

}  // namespace

void VirtualMouse::queue(const MouseReport& report) {
    // Positions are absolute, so consecutive motion with the same buttons and
    // keys can be merged into the later report without losing motion.
    if (!queue_.empty() && queue_.back().pixels == pixel_mode_ &&
        same_motion_kind(queue_.back().report, report)) {
        queue_.back().report = report;
        return;
    }
    // Merging is tried first, so motion that merges into a full queue drops nothing.
    if (queue_.size() >= MAX_QUEUED) queue_.pop_front();
    queue_.push_back({report, pixel_mode_});
}

MouseMotion VirtualMouse::read_motion() {
    taken_ = false;
    if (!queue_.empty()) {
        const Queued queued = queue_.front();
        queue_.pop_front();
        take(queued);
        taken_ = true;
    }
    // What does not fit 16 bits is lost, as the counters are zeroed next: column 2 to 1000000 is
    // 7999984 mickeys and reads as 32767.
    const MouseMotion motion{clamp16(motion_x_), clamp16(motion_y_)};
    motion_x_ = 0;
    motion_y_ = 0;
    return motion;
}

void VirtualMouse::set_position(int, int) {}

void VirtualMouse::set_pixel_mode(bool on, int cell_width, int cell_height) {
    // The sizes are divisors in add_motion(), so zero must not get through; a refused or
    // switched-off mode keeps the old sizes for pixel reports still queued.
    const bool pixels = on && cell_width > 0 && cell_height > 0;
    if (pixels) {
        cell_width_ = cell_width;
        cell_height_ = cell_height;
    }
    pixel_mode_ = pixels;
}

void VirtualMouse::take(const Queued& queued) {
    if (queued.pixels != taking_pixels_) {
        taking_pixels_ = queued.pixels;
        have_position_ = false;  // positions of the other kind cannot be compared
        remainder_x_ = 0;
        remainder_y_ = 0;
    }
    const MouseReport& report = queued.report;
    const int b = report.button;
    // Modifiers and position are handled before the early returns below, so wheel and extra-button
    // reports update them too.
    shift_ = 0;
    if (b & REPORT_SHIFT) shift_ |= MOD_SHIFT;
    if (b & REPORT_ALT) shift_ |= MOD_GRPH;
    if (b & REPORT_CTRL) shift_ |= MOD_CTRL;

    const int x = std::clamp(report.x, 0, MAX_COORDINATE);
    const int y = std::clamp(report.y, 0, MAX_COORDINATE);
    if (have_position_) add_motion(x - last_x_, y - last_y_);
    last_x_ = x;
    last_y_ = y;
    have_position_ = true;

    const int button = b & REPORT_BUTTON_BITS;
    if (b & REPORT_EXTRA_BUTTON) return;  // buttons 8 to 11: nothing the driver knows
    if (b & REPORT_WHEEL) {
        if (report.release) return;
        if (button == 0) motion_y_ -= WHEEL_MICKEYS;
        if (button == 1) motion_y_ += WHEEL_MICKEYS;
        if (button == 2) motion_x_ -= WHEEL_MICKEYS;
        if (button == 3) motion_x_ += WHEEL_MICKEYS;
        return;
    }
    if (b & REPORT_MOTION) {
        if (button == REPORT_NO_BUTTON) buttons_ = 0;  // a release we did not see
        return;
    }
    // The bit stays 0 for the middle button, which makes both the set and the clear below leave
    // buttons_ unchanged.
    std::uint8_t bit = 0;
    if (button == REPORT_LEFT) bit = MOUSE_LEFT;
    if (button == REPORT_RIGHT) bit = MOUSE_RIGHT;
    if (report.release) {
        buttons_ = button == REPORT_NO_BUTTON ? 0 : static_cast<std::uint8_t>(buttons_ & ~bit);
    } else {
        buttons_ |= bit;
    }
}

void VirtualMouse::add_motion(int dx, int dy) {
    if (!taking_pixels_) {
        motion_x_ += static_cast<long long>(dx) * MICKEYS_PER_COLUMN;
        motion_y_ += static_cast<long long>(dy) * MICKEYS_PER_ROW;
        return;
    }
    // The remainder carries fractions over: at 10 pixels per cell, 1 pixel gives 8 / 10 = 0 and
    // leaves 8, the next gives 16 / 10 = 1 and leaves 6. Division and % both follow the sign, so
    // motion to the left or up adds up the same way.
    const long long nx = remainder_x_ + static_cast<long long>(dx) * MICKEYS_PER_COLUMN;
    const long long ny = remainder_y_ + static_cast<long long>(dy) * MICKEYS_PER_ROW;
    motion_x_ += nx / cell_width_;
    motion_y_ += ny / cell_height_;
    remainder_x_ = nx % cell_width_;
    remainder_y_ = ny % cell_height_;
}

}  // namespace kobiran
