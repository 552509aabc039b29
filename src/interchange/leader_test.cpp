/*
 * Checks the leader geometry on hand-built placement states, from rounding a single angle up to
 * the records of a whole leader. make_state supplies round metrics, two points and a text split
 * into lines; run_leader classifies that state and then calls the writer for the shape it got.
 * Classification has to come first, because it sets both angles in the state and may move the text
 * point the writers start from. The records collect in state.records, where a test compares the
 * order of the tags before it looks at the numbers by index.
 */
#include "interchange/leader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "interchange/records_fixture.h"

namespace kobiran {
namespace {

using testing::expect_numbers;
using testing::split_records;
using testing::tags_of;

// W 4, Hc 5, D 1, G 2 (P 7), scale 1, horizontal text at angle 0.
PlacementState make_state(Point p1, Point p2, std::string_view text = "ab") {
    PlacementState state;
    // The values are positional and nothing here derives one from another. The last must stay the
    // third plus the fifth (5 + 2 = 7), the way the output pass computes the line pitch from
    // height and gap.
    state.metrics = {1, 4, 5, 1, 2, 7};
    state.leader_point = p1;
    state.text_point = p2;
    prepare_text_lines(text, nullptr, 0, state.layout);
    return state;
}

struct SnapCase {
    float angle;
    std::int16_t snap;
    int expected;
};

// Snap 1 rounds to the nearest multiple of 15 with halves going away from zero, so 7.5 gives 15
// and 7.4 gives 0. The result stays above -180: -172.5 rounds to -180 and is returned as 180. Snap
// 2 rounds first and then replaces the multiples that are not in its table: 52.5 becomes 60 and
// then 75, while 45 stays 45.
TEST(Leader, SnapsTheAngle) {
    const SnapCase cases[] = {
        {7.5f, 1, 15},  {7.4f, 1, 0},  {-7.5f, 1, -15}, {-172.5f, 1, 180},
        {0, 1, 0},      {180, 1, 180}, {-97, 1, -90},   {31, 2, 15},
        {52.5f, 2, 75}, {45, 2, 45},   {120, 2, 105},   {-150, 2, -165},
        {-60, 2, -75},  {-31, 2, -15}, {150, 1, 150},   {179, 2, 180},
        // Every entry of the set-square table, each from an angle that rounds onto it.
        {28, 2, 15},    {62, 2, 75},   {118, 2, 105},   {152, 2, 165},
        {-28, 2, -15},  {-62, 2, -75}, {-121, 2, -105}, {-148, 2, -165},
    };
    for (const auto& c : cases)
        EXPECT_EQ(snap_leader_angle(c.angle, c.snap), c.expected) << c.angle << " snap " << c.snap;
}

struct OrientationCase {
    std::int16_t t;
    float l;
    int dir;
    bool rising;
};

// Only the difference L - T counts, taken round the full circle. The leader runs with the text
// (+1) up to and including 90 degrees either side of it, and rises when the difference lies
// strictly between 0 and 180. For T 350 and L 10 the difference is -340, which is 20: +1 and
// rising. For T 455 and L 0 it is -455, which is 265: -1 and not rising.
TEST(Leader, OrientationAgainstTheText) {
    const OrientationCase cases[] = {
        {0, 0, +1, false},          {0, 180, -1, false},  {0, 45, +1, true},    {0, -45, +1, false},
        {0, 135, -1, true},         {0, -135, -1, false}, {0, 90, +1, true},    {0, -90, +1, false},
        {-90, -90, +1, false},      {-90, 0, +1, true},   {-90, 90, -1, false}, {350, 10, +1, true},
        {10, 350 - 360, +1, false}, {180, 0, -1, false},  {180, -45, -1, true}, {270, 0, +1, true},
        // A text angle of 360 or more (a hand-edited settings line): D between 360 and 450.
        {400, 0, +1, false},        {450, 0, +1, false},  {420, 100, +1, true}, {455, 0, -1, false},
    };
    for (const auto& c : cases) {
        const LeaderOrientation o = leader_orientation(c.t, c.l);
        EXPECT_EQ(o.dir, c.dir) << "T " << c.t << " L " << c.l;
        EXPECT_EQ(o.rising, c.rising) << "T " << c.t << " L " << c.l;
    }
}

// The last three fields are what classification must leave in the state: the text direction, the
// leader angle and the text point, which differs from p2 only when snapping turned the leader.
struct ClassifyCase {
    const char* name;
    Point p1, p2;
    std::int16_t placement, angle, snap;
    LeaderShape shape;
    std::int16_t t;
    float l;
    Point p2_after;
};

TEST(Leader, ClassifiesAndSnaps) {
    // Length of the leader from (0, 0) to (100, 10), about 100.499. Snapping turns the leader
    // about p1 without shortening it, so the text point lands at this x and not at 100.
    const double r = std::sqrt(10100.0);
    const ClassifyCase cases[] = {
        {"exactly one character height apart",
         {0, 0},
         {3, 4},
         1,
         30,
         0,
         LEADER_SHAPE_NONE,
         -60,
         0,
         {3, 4}},
        {"along the text", {0, 0}, {100, 0}, 0, 0, 0, LEADER_SHAPE_PARALLEL, 0, 0, {100, 0}},
        {"against the text", {100, 0}, {0, 0}, 0, 0, 0, LEADER_SHAPE_PARALLEL, 0, 180, {0, 0}},
        {"within 5.7 degrees",
         {0, 0},
         {100, 5},
         0,
         0,
         0,
         LEADER_SHAPE_PARALLEL,
         0,
         2.8624f,
         {100, 5}},
        {"beyond 5.7 degrees",
         {0, 0},
         {100, 11},
         0,
         0,
         0,
         LEADER_SHAPE_OBLIQUE,
         0,
         6.2773f,
         {100, 11}},
        {"diagonal", {0, 0}, {100, 100}, 0, 0, 0, LEADER_SHAPE_OBLIQUE, 0, 45, {100, 100}},
        {"vertical text, vertical leader",
         {0, 100},
         {0, 0},
         1,
         0,
         0,
         LEADER_SHAPE_PARALLEL,
         -90,
         -90,
         {0, 0}},
        {"snapped onto 0 keeps its length",
         {0, 0},
         {100, 10},
         0,
         0,
         1,
         LEADER_SHAPE_PARALLEL,
         0,
         0,
         {static_cast<float>(r), 0}},
        {"snapped 31 -> 30 -> 15 about p1",
         {10, 10},
         {10 + 50 * 0.857167f, 10 + 50 * 0.515038f},
         0,
         0,
         2,
         LEADER_SHAPE_OBLIQUE,
         0,
         15,
         {10 + 50 * 0.965926f, 10 + 50 * 0.258819f}},
    };
    for (const auto& c : cases) {
        PlacementState state = make_state(c.p1, c.p2);
        state.settings.placement = c.placement;
        state.settings.angle = c.angle;
        state.leader_snap = c.snap;
        // The call changes the state, so the checks below depend on it having run. In the first
        // case the points are 5 apart, equal to the character height, which still means no leader:
        // the leader angle stays 0 although the points lie at 53 degrees. Its text direction is
        // nevertheless set, 30 - 90 = -60 for vertical text.
        EXPECT_EQ(classify_leader(state), c.shape) << c.name;
        EXPECT_EQ(state.direction_angle, c.t) << c.name;
        EXPECT_NEAR(state.leader_angle, c.l, 1e-3) << c.name;
        EXPECT_NEAR(state.text_point.x, c.p2_after.x, 1e-3) << c.name;
        EXPECT_NEAR(state.text_point.y, c.p2_after.y, 1e-3) << c.name;
    }
}

TEST(Leader, StartMarks) {
    PlacementState state = make_state({10, 20}, {500, 20});
    state.metrics.scale = 100;
    // Classification is not run here, so the angle that the arrow opens along is set by hand.
    state.leader_angle = 0;
    state.settings.leader = LEADER_POINT;
    write_start_marker(state);
    // The point mark ignores the scale of 100; only the arrow sides grow with it. Records in
    // memory end in a plain line feed.
    EXPECT_EQ(state.records, "pt 1.000000e+01 2.000000e+01\n");

    state.records.clear();
    state.settings.leader = LEADER_ARROW;
    write_start_marker(state);
    const auto sides = split_records(state.records);
    ASSERT_EQ(tags_of(sides), "line line");
    // Sides of 2.5 mm x scale 100 = 250 units, 15 degrees either side, opening towards p2.
    const double c = 250 * std::cos(15 * std::numbers::pi / 180), s = 250 * std::sin(15 * std::numbers::pi / 180);
    expect_numbers(sides[0], {10, 20, 10 + c, 20 + s}, "first side");
    expect_numbers(sides[1], {10, 20, 10 + c, 20 - s}, "second side");

    // A mark that is neither point nor arrow writes nothing, including a number such as 7 that
    // stands for no mark.
    for (std::int16_t mark : {LEADER_NO_POINT, std::int16_t{7}}) {
        state.records.clear();
        state.settings.leader = mark;
        write_start_marker(state);
        EXPECT_EQ(state.records, "") << mark;
    }
}

// Runs the classification and the writer that the shape asks for.
std::vector<testing::Record> run_leader(PlacementState& state, std::int16_t lines,
                                        LeaderShape expected) {
    const LeaderShape shape = classify_leader(state);
    // A mismatch is reported but does not stop the helper: the writer for the actual shape still
    // runs. For a shape of none neither writer is called and the result is empty.
    EXPECT_EQ(shape, expected);
    if (shape == LEADER_SHAPE_PARALLEL) write_text_parallel_leader(state, lines);
    if (shape == LEADER_SHAPE_OBLIQUE) write_text_oblique_leader(state, lines);
    return split_records(state.records);
}

TEST(Leader, ParallelLeaderWithTheText) {
    PlacementState state = make_state({0, 0}, {100, 0});
    const auto r = run_leader(state, 1, LEADER_SHAPE_PARALLEL);
    ASSERT_EQ(tags_of(r), "pt ch line line line");
    expect_numbers(r[0], {0, 0}, "start point");
    // With sigma 1 the gap is (1 + 1) * 4 / 2 = 4, so the text starts at x = 104. Its base line
    // lies half a height, 2.5, below the leader, which centres the line on it.
    expect_numbers(r[1], {104, -2.5, 4, 0}, "text (sigma + 1) W / 2 after p2");
    expect_numbers(r[2], {100, 0, 102, 0}, "connector to half a width short of the text");
    expect_numbers(r[3], {0, 0, 100, 0}, "leader");
    expect_numbers(r[4], {100, 0, 100, 0}, "spine of a single line has no length");
}

TEST(Leader, ParallelLeaderAgainstTheText) {
    // Two lines, the second flagged: a spine runs down to it.
    PlacementState state = make_state({100, 0}, {0, 0}, "ab/+abcd");
    state.settings.leader = LEADER_NO_POINT;
    const auto r = run_leader(state, 2, LEADER_SHAPE_PARALLEL);
    ASSERT_EQ(tags_of(r), "ch line ch line line line");
    // The longest line (E(4) = 9.5) ends (sigma + 1) W / 2 = 4 before p2.
    expect_numbers(r[0], {-13.5, -2.5, 4, 0}, "line 0");
    expect_numbers(r[1], {0, 0, -2, 0}, "connector 0");
    expect_numbers(r[2], {-13.5, -9.5, 4, 0}, "line 1");
    expect_numbers(r[3], {0, -7, -2, -7}, "connector 1");
    expect_numbers(r[4], {100, 0, 0, 0}, "leader");
    expect_numbers(r[5], {0, 0, 0, -7}, "spine");
}

TEST(Leader, ObliqueRisingLeaderMovesTheTextPoint) {
    // Lines 0 and 2 flagged (N = 2), leader at 45 degrees.
    PlacementState state = make_state({0, 0}, {50, 50}, "a//b/+c");
    const auto r = run_leader(state, 3, LEADER_SHAPE_OBLIQUE);
    ASSERT_EQ(tags_of(r), "pt ch line ch ch line line");
    // p2 moves 2 P sqrt(2) along the leader: (64, 64); line 2 sits at the indicated point.
    expect_numbers(r[1], {68, 61.5, 4, 0}, "line 0");
    expect_numbers(r[2], {64, 64, 66, 64}, "connector 0 from the leader");
    expect_numbers(r[3], {68, 54.5, 4, 0}, "line 1");
    expect_numbers(r[4], {68, 47.5, 4, 0}, "line 2");
    expect_numbers(r[5], {50, 50, 66, 50}, "connector 2 from the indicated point");
    expect_numbers(r[6], {0, 0, 64, 64}, "leader ends at line 0's crossing");
}

TEST(Leader, ObliqueFallingLeaderShiftsTheText) {
    PlacementState state = make_state({0, 100}, {50, 50}, "a//b/+c");
    state.settings.leader = LEADER_NO_POINT;
    const auto r = run_leader(state, 3, LEADER_SHAPE_OBLIQUE);
    ASSERT_EQ(tags_of(r), "ch line ch ch line line");
    // p2 stays at line 0; the text shifts 2 P along t.
    expect_numbers(r[0], {68, 47.5, 4, 0}, "line 0");
    expect_numbers(r[1], {50, 50, 66, 50}, "connector 0");
    expect_numbers(r[3], {68, 33.5, 4, 0}, "line 2");
    expect_numbers(r[4], {64, 36, 66, 36}, "connector 2 from the leader's continuation");
    expect_numbers(r[5], {0, 100, 64, 36}, "leader ends at line 2's crossing");
}

TEST(Leader, ObliqueLeaderWithNoFlaggedLineUsesLineZero) {
    std::string text;
    for (int i = 0; i < 10; ++i) text += "x/-";
    PlacementState state = make_state({0, 100}, {50, 50}, text);
    // The expectations below hold only if no line is flagged, so the test stops here if the text
    // is split differently.
    ASSERT_EQ(state.layout.last_flagged_line, -1);
    state.settings.leader = LEADER_NO_POINT;
    const auto r = run_leader(state, 10, LEADER_SHAPE_OBLIQUE);
    ASSERT_EQ(tags_of(r), "ch line ch ch ch ch ch ch ch ch ch line");
    expect_numbers(r[0], {54, 47.5, 4, 0}, "line 0, no shift");
    expect_numbers(r[1], {50, 50, 52, 50}, "connector 0");
    expect_numbers(r[11], {0, 100, 50, 50}, "leader to line 0's crossing");
}

TEST(Leader, ObliqueLeaderAcrossVerticalText) {
    // Vertical text (T = -90): a leader coming from the left crosses the columns.
    PlacementState state = make_state({-100, 50}, {0, 0}, "ab");
    state.settings.placement = PLACE_VERTICAL;
    state.settings.leader = LEADER_NO_POINT;
    const auto r = run_leader(state, 1, LEADER_SHAPE_OBLIQUE);
    ASSERT_EQ(tags_of(r), "cv line line");
    // Vertical text advances downwards, so the width appears as a negative y step.
    EXPECT_NEAR(r[0].numbers[3], -4, 1e-4);  // direction (0, -W)
    expect_numbers(r[2], {-100, 50, 0, 0}, "leader to the only crossing");
}

TEST(Leader, PointsThatAreNoNumbersStillGiveAShape) {
    // The CAD's file may carry "inf" or "nan" as coordinates; nothing may
    // then turn a non-number into an integer angle.
    struct Case {
        Point p2;
        LeaderShape shape;
    } const cases[] = {
        {{INFINITY, 0}, LEADER_SHAPE_PARALLEL},  // L = 0, snapped to 0
        {{NAN, 0}, LEADER_SHAPE_OBLIQUE},        // no angle: nothing to snap
        {{0, -INFINITY}, LEADER_SHAPE_OBLIQUE},  // L = -90
    };
    for (const std::int16_t snap : {std::int16_t{0}, std::int16_t{1}, std::int16_t{2}}) {
        for (const auto& c : cases) {
            PlacementState state = make_state({0, 0}, c.p2);
            state.leader_snap = snap;
            EXPECT_EQ(classify_leader(state), c.shape)
                << c.p2.x << "," << c.p2.y << " snap " << snap;
            // The oblique writer is called whatever the shape was, so it also meets the infinite
            // point that classifies as parallel. The check asks only that it finishes and writes
            // something.
            write_text_oblique_leader(state, 1);
            EXPECT_FALSE(state.records.empty());
        }
    }
    // NaN has no nearest multiple, yet the function must return a definite integer, and that is
    // 180.
    EXPECT_EQ(snap_leader_angle(NAN, 1), 180);
}

}  // namespace
}  // namespace kobiran
