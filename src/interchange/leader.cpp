/*
 * Decides how a leader runs from its start point to a text, and writes the start mark, the text
 * lines and the leader's segments as records. classify_leader comes first: it sets the direction
 * and leader angles in the shared PlacementState and may move the text point, all of which the two
 * writers read. Its result separates texts too near for a leader, leaders almost parallel to the
 * writing direction, and oblique ones. The writers append to the state's records and draw one
 * segment for each flagged text line, so the flags must be set before they run.
 */
#include "interchange/leader.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kobiran {
namespace {

struct AngleSwap {
    int from;
    int to;
};

// With leader_snap 2 the leader avoids the angles of a 30/60 set square.
constexpr std::array<AngleSwap, 8> SNAP_AVOIDED = {{
    {30, 15},
    {60, 75},
    {120, 105},
    {150, 165},
    {-30, -15},
    {-60, -75},
    {-120, -105},
    {-150, -165},
}};

Direction unit(const PlacementState& state, double degrees) {
    const double r = radians(state, degrees);
    return {std::cos(r), std::sin(r)};
}

bool within(double value, double low, double high) {
    return value >= low && value <= high;
}
bool strictly_within(double value, double low, double high) {
    return value > low && value < high;
}

// The distance between neighbouring lines' crossings along the leader:
// k = P / sin(L − T), signed.
double crossing_step(const PlacementState& state) {
    return state.metrics.line_pitch /
           std::sin(
               radians(state, static_cast<double>(state.leader_angle) - state.direction_angle));
}

}  // namespace

int snap_leader_angle(float leader_angle, std::int16_t leader_snap) {
    const double l = leader_angle;
    // Rounds to the nearest multiple of 15, halves away from zero: 22.5 gives 2 and -22.5 gives
    // -2.
    const double q = l > 0 ? std::trunc((l + 7.5) / 15) : std::trunc((l - 7.5) / 15);
    // The limit of 12 steps, or 180 degrees, is applied before the cast, because converting a
    // double that does not fit an int is undefined.
    int a = 15 * static_cast<int>(std::fmin(12.0, std::fmax(-12.0, q)));
    // Both values are the same direction, so one form is kept: -175 rounds to -180 and is returned
    // as 180.
    if (a == -180) a = 180;
    if (leader_snap == 2) {
        // No replacement angle is itself in the list, so one swap is enough: 30 becomes 15 and
        // stays there.
        for (const AngleSwap& swap : SNAP_AVOIDED) {
            if (a == swap.from) {
                a = swap.to;
                break;
            }
        }
    }
    return a;
}

LeaderShape classify_leader(PlacementState& state) {
    const bool vertical = (state.settings.placement & PLACE_VERTICAL) != 0;
    state.direction_angle = static_cast<std::int16_t>(state.settings.angle - (vertical ? 90 : 0));
    const Point p1 = state.leader_point;
    const double dx = static_cast<double>(state.text_point.x) - p1.x;
    const double dy = static_cast<double>(state.text_point.y) - p1.y;
    const double d2 = dx * dx + dy * dy;
    const double hc = state.metrics.height;
    // Text no farther from the start point than one text height gets no leader. The direction
    // angle is already set by now, but the leader angle and text point keep their earlier values.
    if (d2 <= hc * hc) return LEADER_SHAPE_NONE;
    state.leader_angle = static_cast<float>(std::atan2(dy, dx) * 180.0 / state.pi);
    // A leader angle that is no number (points at infinity) has nothing to snap to.
    if (state.leader_snap > 0 && std::isfinite(state.leader_angle)) {
        state.leader_angle =
            static_cast<float>(snap_leader_angle(state.leader_angle, state.leader_snap));
        // Turns the text point about the start point without changing the leader's length: text
        // 100 away at 40 degrees ends up 100 away at 45.
        state.text_point = offset_point(p1, std::sqrt(d2), unit(state, state.leader_angle));
    }
    // Uses the angle after snapping. Squaring treats both senses of the leader alike, so a
    // difference within about 5.7 degrees of 0 or of 180 counts as parallel.
    const double s =
        std::sin(radians(state, static_cast<double>(state.leader_angle) - state.direction_angle));
    return s * s < 0.01 ? LEADER_SHAPE_PARALLEL : LEADER_SHAPE_OBLIQUE;
}

// The result's dir is 1 when the leader points within 90 degrees of the writing direction, ends
// included, and -1 otherwise. Its rising is true when the leader lies on the counterclockwise
// side, and false when the two are exactly in line. The extra ranges are the same angles a full
// turn away: direction 0 and leader -45 give 0 - 315 = -315, so dir is 1 and rising is false.
LeaderOrientation leader_orientation(std::int16_t direction_angle, float leader_angle) {
    const double t = direction_angle < 0 ? direction_angle + 360.0 : direction_angle;
    const double l = leader_angle < 0 ? leader_angle + 360.0 : leader_angle;
    const double d = t - l;
    LeaderOrientation result;
    result.dir = within(d, -90, 90) || within(d, 270, 450) || within(d, -450, -270) ? 1 : -1;
    result.rising = strictly_within(d, -180, 0) || strictly_within(d, 180, 360) ||
                    strictly_within(d, -540, -360);
    return result;
}

void write_start_marker(PlacementState& state) {
    const Point p1 = state.leader_point;
    if (state.settings.leader == LEADER_POINT) {
        write_point_record(state.records, p1);
    } else if (state.settings.leader == LEADER_ARROW) {
        const double side = ARROW_SIDE_MM * state.metrics.scale;
        // Both sides start at the leader's start point and open towards the text, one on each side
        // of the leader.
        for (const double spread : {ARROW_SPREAD_DEG, -ARROW_SPREAD_DEG}) {
            const Point end = offset_point(p1, side, unit(state, state.leader_angle + spread));
            write_line_record(state.records, p1.x, p1.y, end.x, end.y);
        }
    }
    // LEADER_NO_POINT, and any value the settings line may carry that names
    // no start mark: nothing.
}

void write_text_parallel_leader(PlacementState& state, std::int16_t count) {
    write_start_marker(state);
    const int dir = leader_orientation(state.direction_angle, state.leader_angle).dir;
    const Direction t = writing_direction(state);
    const Direction n = line_step(state);
    const double pitch = state.metrics.line_pitch;
    const Point p2 = state.text_point;
    state.layout.line_flags[0] = 1;
    const Point spine_end =
        offset_point(p2, dir * (leader_gap(state.settings) * state.metrics.width / 2.0), t);
    Point start = place_leader_text(state, p2, dir);
    Point last_spine = p2;
    // The cap keeps the row index within the text rows. With a count of zero no text is written,
    // but the leader still is.
    for (int i = 0; i < std::min<int>(count, TEXT_LINE_ROWS); ++i) {
        write_text_record(state, i, start);
        start = offset_point(start, pitch, n);
        if (state.layout.line_flags[i] == 1) {
            const Point b = offset_point(p2, i * pitch, n);
            const Point m = offset_point(spine_end, i * pitch, n);
            write_line_record(state.records, b.x, b.y, m.x, m.y);
            last_spine = b;
        }
    }
    const Point p1 = state.leader_point;
    write_line_record(state.records, p1.x, p1.y, p2.x, p2.y);
    // Joins the text point to the last flagged line, so that the segments of all flagged lines
    // hang on one stroke.
    write_line_record(state.records, p2.x, p2.y, last_spine.x, last_spine.y);
}

void write_text_oblique_leader(PlacementState& state, std::int16_t count) {
    write_start_marker(state);
    const LeaderOrientation orientation =
        leader_orientation(state.direction_angle, state.leader_angle);
    const int dir = orientation.dir;
    const Direction t = writing_direction(state);
    const Direction n = line_step(state);
    const Direction l = unit(state, state.leader_angle);
    const double pitch = state.metrics.line_pitch;
    const double k = crossing_step(state);
    // How far the crossing moves along the writing direction from one line to the next: pitch 5
    // and step 10 give about 8.66. At a right angle the step equals the pitch, and rounding could
    // make the difference slightly negative, hence the lower bound of 0.
    const double delta = std::sqrt(std::max(0.0, k * k - pitch * pitch));
    // Ten lines each ended by "/-" leave no line flagged: line 0 then carries
    // the leader, as it always does with a parallel leader.
    if (state.layout.last_flagged_line < 0) {
        state.layout.line_flags[0] = 1;
        state.layout.last_flagged_line = 0;
    }
    const int last = state.layout.last_flagged_line;
    double shift = 0;
    if (orientation.rising) {
        state.text_point = offset_point(state.text_point, k * last, l);
    } else {
        // Here later lines cross farther out, so the text point stays and the whole block is
        // shifted level with the last flagged line's crossing, clear of the leader.
        shift = dir * last * delta;
    }
    const Point p2 = state.text_point;
    const Point attach = offset_point(p2, shift, t);
    const Point connector_end =
        offset_point(attach, dir * (leader_gap(state.settings) * state.metrics.width / 2.0), t);
    Point start = place_leader_text(state, attach, dir);
    bool any_flagged = false;
    Point first_crossing = p2;  // line 0's crossing, should no line within count be flagged
    Point last_crossing = p2;
    for (int i = 0; i < std::min<int>(count, TEXT_LINE_ROWS); ++i) {
        write_text_record(state, i, start);
        start = offset_point(start, pitch, n);
        if (state.layout.line_flags[i] == 1) {
            // The sign of k serves both cases: crossings step back towards the start point when
            // rising, and away from it otherwise.
            const Point q = offset_point(p2, -k * i, l);
            const Point e = offset_point(connector_end, i * pitch, n);
            write_line_record(state.records, q.x, q.y, e.x, e.y);
            if (!any_flagged) first_crossing = q;
            last_crossing = q;
            any_flagged = true;
        }
    }
    const Point p1 = state.leader_point;
    // Picks the flagged crossing farthest from the start point, so that the one stroke reaches the
    // segments of all flagged lines.
    const Point end = orientation.rising ? first_crossing : last_crossing;
    write_line_record(state.records, p1.x, p1.y, end.x, end.y);
}

}  // namespace kobiran
