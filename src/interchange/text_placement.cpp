#include "interchange/text_placement.h"

#include <algorithm>
#include <cstring>

#include "dos/c_format.h"

namespace kobiran {

double radians(const PlacementState& state, double degrees) {
    return degrees * state.pi / 180.0;
}

Direction writing_direction(const PlacementState& state) {
    const double t = radians(state, state.direction_angle);
    return {std::cos(t), std::sin(t)};
}

// The writing direction turned by -90 degrees: at angle 0 it is (0, -1), so following lines have
// smaller y.
Direction line_step(const PlacementState& state) {
    const double t = radians(state, state.direction_angle);
    return {std::sin(t), -std::cos(t)};
}

Point offset_point(Point p, double a, Direction u, double b, Direction v) {
    return {static_cast<float>(p.x + a * u.x + b * v.x),
            static_cast<float>(p.y + a * u.y + b * v.y)};
}

std::int16_t leader_gap(const TextSettings& settings) {
    return static_cast<std::int16_t>(settings.line_type / 10 + 1);
}

// Metrics are per full-width character, which takes two bytes, hence the halving. With width 4,
// spacing 2 and 4 bytes: (16 + 6) / 2 = 11.
double line_extent(const TextMetrics& metrics, int bytes) {
    return (static_cast<double>(metrics.width) * bytes +
            static_cast<double>(metrics.spacing) * (bytes - 1)) /
           2;
}

void write_text_record(PlacementState& state, int line, Point start) {
    if (line < 0 || line >= TEXT_LINE_ROWS) return;
    const Direction t = writing_direction(state);
    const double w = state.metrics.width;
    const auto vx = static_cast<float>(w * t.x);
    const auto vy = static_cast<float>(w * t.y);
    const char* tag = (state.settings.placement & PLACE_VERTICAL) != 0 ? "cv" : "ch";
    // The text comes last and has no closing quote; the line feed ends the record.
    state.records += c_format("%s %e %e %e %e \"%s\n", tag, static_cast<double>(start.x),
                              static_cast<double>(start.y), static_cast<double>(vx),
                              static_cast<double>(vy), state.layout.rows[line].data());
}

void write_text_plain(PlacementState& state, std::int16_t count) {
    const Direction t = writing_direction(state);
    const Direction n = line_step(state);
    const TextMetrics& m = state.metrics;
    // A copy, so stepping through the lines leaves the state's text point unchanged.
    Point base = state.text_point;
    for (int i = 0; i < std::min<int>(count, TEXT_LINE_ROWS); ++i) {
        const int bytes = static_cast<int>(strnlen(state.layout.rows[i].data(), TEXT_LINE_BYTES));
        double along = 0;
        double across = 0;
        // Uses this line's own length, so each line is centred by itself; an extent of 11 moves
        // its start back by 5.5.
        if ((state.settings.placement & PLACE_CENTER_X) != 0) along = -line_extent(m, bytes) / 2;
        if ((state.settings.placement & PLACE_CENTER_Y) != 0) across = m.height / 2.0;
        write_text_record(state, i, offset_point(base, along, t, across, n));
        // Steps from the uncentred base, so one line's centring does not shift the next.
        base = offset_point(base, m.line_pitch, n);
    }
}

Point place_leader_text(const PlacementState& state, Point attach, int dir) {
    const Direction t = writing_direction(state);
    const Direction n = line_step(state);
    const TextMetrics& m = state.metrics;
    const double sigma = leader_gap(state.settings);
    const double w = m.width;
    double along = 0;
    if (dir > 0) {
        along = (sigma + 1) * w / 2;
    } else {
        const double longest = state.layout.longest_line_length;
        // Equals the longest line's extent plus the distance used in the other branch. With width
        // 4, spacing 2, gap 1 and 4 bytes: -(6 + 24) / 2 = -15, so that line ends 4 before the
        // attachment point, just as following text starts 4 after it.
        along = -(m.spacing * (longest - 1) + w * (longest + 1 + sigma)) / 2;
    }
    return offset_point(attach, along, t, m.height / 2.0, n);
}

}  // namespace kobiran
