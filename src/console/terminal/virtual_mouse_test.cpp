#include "console/terminal/virtual_mouse.h"

#include <gtest/gtest.h>

#include "console/key_codes.h"

namespace kobiran {
namespace {

MouseReport motion(int x, int y, int extra_bits = 0) {
    return {35 | extra_bits, x, y, false};
}

struct Reading {
    int dx, dy;
    std::uint8_t buttons;
};

Reading read(VirtualMouse& mouse) {
    const MouseMotion m = mouse.read_motion();
    return {m.dx, m.dy, mouse.buttons()};
}

TEST(VirtualMouse, CellMotionIsEightMickeysPerColumnAndSixteenPerRow) {
    VirtualMouse mouse;
    mouse.queue(motion(10, 5));       // the first report only sets the reference
    mouse.queue({0, 12, 5, false});   // press, moved 2 columns
    mouse.queue({32, 12, 4, false});  // drag up one row
    mouse.queue({0, 12, 4, true});    // release
    const Reading expected[] = {{0, 0, 0}, {16, 0, MOUSE_LEFT}, {0, -16, MOUSE_LEFT}, {0, 0, 0}};
    for (const Reading& e : expected) {
        ASSERT_TRUE(mouse.report_waiting());
        const Reading r = read(mouse);
        EXPECT_EQ(r.dx, e.dx);
        EXPECT_EQ(r.dy, e.dy);
        EXPECT_EQ(r.buttons, e.buttons);
        EXPECT_TRUE(mouse.taken_report());
    }
    EXPECT_FALSE(mouse.report_waiting());
    const Reading idle = read(mouse);
    EXPECT_EQ(idle.dx, 0);
    EXPECT_FALSE(mouse.taken_report());
}

TEST(VirtualMouse, EachReadingTakesOneReportSoPressAndReleaseStaySeparate) {
    VirtualMouse mouse;
    mouse.queue({2, 1, 1, false});  // right press
    mouse.queue({0, 1, 1, false});  // left press
    mouse.queue({0, 1, 1, true});   // left release
    mouse.queue({2, 1, 1, true});   // right release
    const std::uint8_t held[] = {MOUSE_RIGHT, MOUSE_RIGHT | MOUSE_LEFT, MOUSE_RIGHT, 0};
    for (const std::uint8_t h : held) EXPECT_EQ(read(mouse).buttons, h);
    // The older report form releases every button at once.
    mouse.queue({0, 1, 1, false});
    mouse.queue({2, 1, 1, false});
    mouse.queue({3, 1, 1, true});
    read(mouse);
    EXPECT_EQ(read(mouse).buttons, MOUSE_LEFT | MOUSE_RIGHT);
    EXPECT_EQ(read(mouse).buttons, 0);
    // The middle button and buttons 8-11 are not the driver's.
    mouse.queue({1, 1, 1, false});
    mouse.queue({128, 1, 1, false});
    EXPECT_EQ(read(mouse).buttons, 0);
    EXPECT_EQ(read(mouse).buttons, 0);
}

TEST(VirtualMouse, MotionWithNoButtonClearsAButtonWhoseReleaseWasLost) {
    VirtualMouse mouse;
    mouse.queue({0, 1, 1, false});  // left press; its release never comes
    mouse.queue({32, 2, 1, false});  // dragged with the left button: still held
    mouse.queue(motion(3, 1));       // moved with no button
    mouse.queue({0, 3, 1, false});   // the next click is a new press
    mouse.queue({0, 3, 1, true});
    const std::uint8_t held[] = {MOUSE_LEFT, MOUSE_LEFT, 0, MOUSE_LEFT, 0};
    for (const std::uint8_t h : held) EXPECT_EQ(read(mouse).buttons, h);
}

TEST(VirtualMouse, ModifierBitsGiveTheShiftState) {
    struct Case {
        int bits;
        std::uint8_t shift;
    };
    const Case cases[] = {
        {0, 0}, {16, MOD_CTRL}, {4, MOD_SHIFT}, {8, MOD_GRPH}, {20, MOD_CTRL | MOD_SHIFT}};
    VirtualMouse mouse;
    for (const Case& c : cases) {
        mouse.queue(motion(1, 1, c.bits));
        read(mouse);
        EXPECT_EQ(mouse.shift(), c.shift) << c.bits;
    }
}

TEST(VirtualMouse, WheelNotchesBecomeMotionBeyondAnyThreshold) {
    struct Case {
        int button;
        int dx, dy;
    };
    const Case cases[] = {
        {64, 0, -VirtualMouse::WHEEL_MICKEYS},  // up
        {65, 0, VirtualMouse::WHEEL_MICKEYS},   // down
        {66, -VirtualMouse::WHEEL_MICKEYS, 0},  // left
        {67, VirtualMouse::WHEEL_MICKEYS, 0},   // right
        {65 | 16, 0, VirtualMouse::WHEEL_MICKEYS},
    };
    for (const Case& c : cases) {
        VirtualMouse mouse;
        mouse.queue({c.button, 7, 7, false});
        const Reading r = read(mouse);
        EXPECT_EQ(r.dx, c.dx) << c.button;
        EXPECT_EQ(r.dy, c.dy) << c.button;
        EXPECT_EQ(r.buttons, 0) << c.button;
    }
    // The largest vertical threshold is 2 x 9 + 2 for the largest step.
    EXPECT_GT(VirtualMouse::WHEEL_MICKEYS, 2 * 9 + 2);
}

TEST(VirtualMouse, PixelReportsAreScaledThroughTheCellSize) {
    VirtualMouse mouse;
    mouse.set_pixel_mode(true, 10, 20);  // 10 x 20 pixels per cell
    const MouseReport reports[] = {
        motion(100, 100),
        motion(105, 100),       // half a column: 4 mickeys
        {0, 106, 110, false},   // press: 0.8 mickey across, half a row down
        {32, 107, 130, false},  // drag: the fractions add up
    };
    const Reading expected[] = {{0, 0, 0}, {4, 0, 0}, {0, 8, MOUSE_LEFT}, {1, 16, MOUSE_LEFT}};
    for (std::size_t i = 0; i < 4; ++i) {
        mouse.queue(reports[i]);
        const Reading& e = expected[i];
        const Reading r = read(mouse);
        EXPECT_EQ(r.dx, e.dx);
        EXPECT_EQ(r.dy, e.dy);
        EXPECT_EQ(r.buttons, e.buttons);
    }
    // A change of report kind starts from a fresh reference position.
    mouse.set_pixel_mode(false, 0, 0);
    mouse.queue(motion(3, 3));
    EXPECT_EQ(read(mouse).dx, 0);
    // A cell size that is not positive keeps cell reports.
    mouse.set_pixel_mode(true, 0, 16);
    EXPECT_FALSE(mouse.pixel_mode());
}

// The terminal switches to pixel reports while cell reports still wait: each
// report is taken as the kind it came as, and the change of kind only sets a
// new reference position, so no jump of cell into pixel positions is motion.
TEST(VirtualMouse, ReportsWaitingKeepTheKindTheyCameAs) {
    VirtualMouse mouse;
    mouse.queue(motion(10, 5));
    mouse.queue({0, 11, 5, false});  // a press: not merged with the motion
    mouse.set_pixel_mode(true, 8, 16);
    mouse.queue({0, 88, 72, true});  // the release, in pixels
    mouse.queue(motion(96, 88));
    const Reading expected[] = {{0, 0, 0}, {8, 0, MOUSE_LEFT}, {0, 0, 0}, {8, 16, 0}};
    for (const Reading& e : expected) {
        const Reading r = read(mouse);
        EXPECT_EQ(r.dx, e.dx);
        EXPECT_EQ(r.dy, e.dy);
        EXPECT_EQ(r.buttons, e.buttons);
    }
    EXPECT_FALSE(mouse.report_waiting());
    // Motion of the two kinds is never merged into one report.
    mouse.set_pixel_mode(false, 0, 0);
    mouse.queue(motion(12, 6));
    mouse.set_pixel_mode(true, 8, 16);
    mouse.queue(motion(104, 88));
    EXPECT_EQ(read(mouse).dx, 0);  // the first cell report after pixels: a reference
    EXPECT_TRUE(mouse.report_waiting());
    EXPECT_EQ(read(mouse).dx, 0);  // and the first pixel report after it
}

TEST(VirtualMouse, MotionWaitingIsMergedAndBounded) {
    VirtualMouse mouse;
    mouse.queue(motion(1, 1));
    read(mouse);
    for (int i = 0; i < 5000; ++i) mouse.queue(motion(1 + i % 50, 1));
    mouse.queue({0, 2, 2, false});
    EXPECT_EQ(read(mouse).dx, (50 - 1) * 8);  // all the motion in one merged report
    EXPECT_EQ(read(mouse).buttons, MOUSE_LEFT);
    EXPECT_FALSE(mouse.report_waiting());
    // Huge jumps are cut to what 16 bits hold.
    mouse.queue(motion(1000000, 1));
    EXPECT_EQ(read(mouse).dx, 32767);
    mouse.queue(motion(5, 5));
    mouse.discard_queued();
    EXPECT_FALSE(mouse.report_waiting());
}

}  // namespace
}  // namespace kobiran
