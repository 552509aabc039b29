#pragma once
// Placing the prepared lines: the geometry all text writers share (writing
// direction, line pitch, line extents) and the text records, either on their
// own at the text point or hung on a leader's attachment point.
#include <cmath>
#include <cstdint>
#include <string>

#include "interchange/interchange_records.h"
#include "interchange/text_layout.h"
#include "settings/text_settings.h"

namespace kobiran {

/// Character metrics in drawing units (table values times the layer-group scale).
struct TextMetrics {
    float scale = 0;       // scale of the layer group in use
    float width = 0;       // W: one full-width character
    float height = 0;      // Hc: character height
    float spacing = 0;     // D: between two neighbouring full-width characters
    float line_gap = 0;    // G: line spacing times the scale
    float line_pitch = 0;  // P = Hc + G: from one line to the next
};

/// A direction in the drawing, kept in double precision while a point is computed.
struct Direction {
    double x = 0;
    double y = 0;
};

/// What the text and leader writers of one output pass share.
struct PlacementState {
    TextSettings settings;
    TextMetrics metrics;
    TextLayout layout;
    Point leader_point;                 // p1
    Point text_point;                   // p2 (moved by snapping and the oblique writer)
    std::int16_t direction_angle = 0;   // T, whole degrees
    float leader_angle = 0;             // L, degrees
    std::int16_t leader_snap = 0;       // 0 free, 1 multiples of 15, 2 also avoiding 30/60/...
    double pi = std::atan2(0.0, -1.0);  // used for every conversion to radians
    std::string records;                // the records written, "\n" line ends
};

/// degrees × π / 180 with the state's π.
double radians(const PlacementState& state, double degrees);

/// t = (cos T, sin T): the writing direction.
Direction writing_direction(const PlacementState& state);

/// n = (sin T, −cos T): from one line to the next.
Direction line_step(const PlacementState& state);

/// p + a·u + b·v, computed in double and stored as a drawing point.
Point offset_point(Point p, double a, Direction u, double b = 0, Direction v = {});

/// σ: the gap between a leader and its text in half character widths
/// (tens digit of the line type, plus 1).
std::int16_t leader_gap(const TextSettings& settings);

/// E(k) = (W·k + D·(k − 1)) / 2: the extent of a line of k bytes along t.
double line_extent(const TextMetrics& metrics, int bytes);

/// Appends the text record of prepared line `line` starting at `start`: tag
/// "cv" for vertical writing, "ch" otherwise, direction vector (W cos T, W sin T).
void write_text_record(PlacementState& state, int line, Point start);

/// Places `count` lines without a leader at the text point, by the base point
/// bits of the placement setting.
void write_text_plain(PlacementState& state, std::int16_t count);

/// The start of line 0 when the text hangs on the attachment point `attach`;
/// dir +1 = the text follows it in the writing direction, −1 = precedes it.
Point place_leader_text(const PlacementState& state, Point attach, int dir);

}  // namespace kobiran
