#pragma once
// Leaders: a line from the leader point (with its start mark) to the text,
// and a short connector from it to every flagged text line.
#include <cstdint>

#include "interchange/text_placement.h"

namespace kobiran {

/// How the leader runs against the text.
enum LeaderShape : std::int16_t {
    LEADER_SHAPE_NONE = 0,      // the two points are too close: no leader
    LEADER_SHAPE_OBLIQUE = 1,   // the leader crosses the lines at an angle
    LEADER_SHAPE_PARALLEL = 2,  // the leader meets the text end-on
};

/// Side of an arrowhead, sheet millimetres.
inline constexpr double ARROW_SIDE_MM = 2.5;
/// Angle between the leader and each side of an arrowhead, degrees.
inline constexpr double ARROW_SPREAD_DEG = 15;

/// How a leader at angle L runs against text at angle T.
struct LeaderOrientation {
    int dir = 1;          // +1 with the writing direction, −1 against it
    bool rising = false;  // runs against n, towards the first line
};

/// The leader angle (degrees, above −180, at most 180) turned onto the nearest
/// multiple of 15 degrees, a half step away from zero, −180 given as 180; with
/// `leader_snap` 2 then 30, 60, 120 and 150 (either sign) are moved 15 degrees
/// towards the nearest right angle. Only for `leader_snap` above 0.
int snap_leader_angle(float leader_angle, std::int16_t leader_snap);

/// Fixes T (always) and L, snaps the leader when asked (moving the text
/// point) and says which shape the leader takes.
LeaderShape classify_leader(PlacementState& state);

/// The orientation of a leader at L degrees against text at T degrees.
LeaderOrientation leader_orientation(std::int16_t direction_angle, float leader_angle);

/// Appends the start mark at the leader point: a point, an arrowhead (two
/// line records) or nothing, by the leader setting.
void write_start_marker(PlacementState& state);

/// Appends everything of a parallel leader with `count` prepared lines.
void write_text_parallel_leader(PlacementState& state, std::int16_t count);

/// Appends everything of an oblique leader with `count` prepared lines.
void write_text_oblique_leader(PlacementState& state, std::int16_t count);

}  // namespace kobiran
