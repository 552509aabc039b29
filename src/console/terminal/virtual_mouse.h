#pragma once
// A stand-in for the mouse driver, fed with the terminal's mouse reports:
// motion counters in mickeys, the buttons held and the shift keys of the
// report taken last. Pure code.
#include <cstdint>
#include <deque>

#include "console/console_device.h"
#include "console/terminal/key_decoder.h"

namespace kobiran {

/// Turns terminal mouse reports into what the mouse driver reports.
///
/// Motion: without pixel reports a column is 8 mickeys and a row 16 (the
/// mouse driver's text-mode ratio); with SGR-pixel reports motion is scaled
/// from pixels through the cell size, so a column still gives 8 and a row 16.
/// Each report is taken as the kind of report (cells or pixels) it was
/// queued as, so reports still waiting when the terminal switches to pixel
/// reports keep their meaning. The first report after start-up, or the
/// first of the other kind, only sets the reference position.
///
/// The wheel: each notch is vertical motion of WHEEL_MICKEYS towards the user
/// (down) or away (up), more than the largest vertical threshold the program
/// uses, so one notch makes one mouse-made Down or Up; a sideways wheel gives
/// horizontal motion of the same size (Right or Left).
class VirtualMouse {
  public:
    /// Motion of one wheel notch, in mickeys.
    static constexpr int WHEEL_MICKEYS = 1000;
    /// Reports kept before the oldest are dropped (consecutive motion with the
    /// same buttons is merged first, so this bound is rarely reached).
    static constexpr std::size_t MAX_QUEUED = 1024;
    /// Mickeys per column and per row without pixel reports.
    static constexpr int MICKEYS_PER_COLUMN = 8;
    static constexpr int MICKEYS_PER_ROW = 16;

    /// Queues a report to be taken by a later read_motion().
    void queue(const MouseReport& report);
    /// True while a queued report has not been taken.
    bool report_waiting() const { return !queue_.empty(); }
    /// Takes at most one queued report into the driver and returns the motion
    /// since the last reading (then zero). Sets taken_report() for this call.
    MouseMotion read_motion();
    /// True when the last read_motion() took a report.
    bool taken_report() const { return taken_; }
    /// MOUSE_LEFT / MOUSE_RIGHT held after the reports taken so far.
    std::uint8_t buttons() const { return buttons_; }
    /// MOD_* bits of the report taken last (Shift, Alt as GRPH, Ctrl).
    std::uint8_t shift() const { return shift_; }
    /// Mouse driver function 4. Motion counters do not depend on the pointer
    /// position, and a terminal pointer cannot be moved: nothing changes.
    void set_position(int x, int y);
    /// Drops every queued report (typed-ahead input discarded).
    void discard_queued() { queue_.clear(); }
    /// Switches between cell reports and pixel reports for the reports queued
    /// from now on, with the given cell size in pixels (ignored when not
    /// positive: cell reports stay); the cell size applies to every pixel
    /// report taken from now on.
    void set_pixel_mode(bool on, int cell_width, int cell_height);
    /// True when reports queued from now on are taken as pixels.
    bool pixel_mode() const { return pixel_mode_; }

  private:
    struct Queued {
        MouseReport report;
        bool pixels;  // queued while pixel reports were on
    };
    void take(const Queued& queued);
    void add_motion(int dx, int dy);

    std::deque<Queued> queue_;
    bool taken_ = false;
    bool have_position_ = false;
    int last_x_ = 0;
    int last_y_ = 0;
    long long motion_x_ = 0;  // mickeys not yet read
    long long motion_y_ = 0;
    long long remainder_x_ = 0;  // pixel motion below one mickey, in pixel * 8 units
    long long remainder_y_ = 0;
    std::uint8_t buttons_ = 0;
    std::uint8_t shift_ = 0;
    bool pixel_mode_ = false;     // the kind of the reports queued from now on
    bool taking_pixels_ = false;  // the kind of the report taken last
    int cell_width_ = 1;
    int cell_height_ = 1;
};

}  // namespace kobiran
