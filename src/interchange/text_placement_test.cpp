/*
 * Checks where text lines start and how their records are written, using small round metrics so
 * that the wanted coordinates can be worked out by hand. make_state builds a PlacementState, a
 * writer appends to its records, and split_records takes them apart for a comparison with a
 * tolerance; one test compares the raw bytes instead. place_leader_text writes nothing, so its
 * returned point is checked directly.
 */
#include "interchange/text_placement.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "interchange/records_fixture.h"

namespace kobiran {
namespace {

using testing::expect_numbers;
using testing::split_records;

// W 4, Hc 5, D 1, G 2, so P 7; the text point (100, 200).
PlacementState make_state(std::int16_t placement, std::int16_t angle,
                          std::vector<std::string> lines) {
    PlacementState state;
    state.settings.placement = placement;
    state.settings.angle = angle;
    // Vertical writing runs 90 degrees clockwise from the set angle: angle 0 gives T = -90 and so
    // t = (0, -1), straight down.
    state.direction_angle =
        static_cast<std::int16_t>(angle - ((placement & PLACE_VERTICAL) != 0 ? 90 : 0));
    // In field order: scale, W, Hc, D, G, P. P is not computed here and has to stay Hc + G.
    state.metrics = {1, 4, 5, 1, 2, 7};
    state.text_point = {100, 200};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::memcpy(state.layout.rows[i].data(), lines[i].c_str(), lines[i].size() + 1);
        state.layout.longest_line_length = std::max<std::int16_t>(
            state.layout.longest_line_length, static_cast<std::int16_t>(lines[i].size()));
    }
    return state;
}

// The text opens with a quote but has no closing one, and an empty line still gets a record.
TEST(TextPlacement, WritesTheTextRecordByteForByte) {
    PlacementState state = make_state(0, 0, {"\x95\xb6\x8e\x9a abc", ""});
    write_text_record(state, 0, {100, -2.5f});
    write_text_record(state, 1, {0, 0});
    EXPECT_EQ(state.records,
              "ch 1.000000e+02 -2.500000e+00 4.000000e+00 0.000000e+00 \"\x95\xb6\x8e\x9a abc\n"
              "ch 0.000000e+00 0.000000e+00 4.000000e+00 0.000000e+00 \"\n");
}

// With T = -90 the step n = (sin T, -cos T) is (-1, 0), so the second column starts at 100 - 7 =
// 93.
TEST(TextPlacement, VerticalTextRunsDownAndItsColumnsGoLeft) {
    PlacementState state = make_state(PLACE_VERTICAL, 0, {"ab", "cd"});
    write_text_plain(state, 2);
    const auto records = split_records(state.records);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].tag, "cv");
    expect_numbers(records[0], {100, 200, 0, -4}, "first column, direction (0, -W)");
    expect_numbers(records[1], {93, 200, 0, -4}, "second column P to the left");
}

struct PlacementCase {
    std::int16_t placement;
    std::int16_t angle;
    const char* tag;
    std::vector<double> line0;  // start x, y, direction x, y
    std::vector<double> line1;
};

// Lines "ab" (E = 4.5) and "abcd" (E = 9.5).
TEST(TextPlacement, PlacesTheEightBasePoints) {
    // Value 2 moves each line back along t by half its own extent: 100 - 4.5 / 2 = 97.75 and 100 -
    // 9.5 / 2 = 95.25. Value 4 moves all lines by Hc / 2 = 2.5 along n. At 180 degrees t is (-1,
    // 0) and n is (0, 1), so both shifts change sign.
    const PlacementCase cases[] = {
        {0, 0, "ch", {100, 200, 4, 0}, {100, 193, 4, 0}},
        {1, 0, "cv", {100, 200, 0, -4}, {93, 200, 0, -4}},
        {2, 0, "ch", {97.75, 200, 4, 0}, {95.25, 193, 4, 0}},
        {3, 0, "cv", {100, 202.25, 0, -4}, {93, 204.75, 0, -4}},
        {4, 0, "ch", {100, 197.5, 4, 0}, {100, 190.5, 4, 0}},
        {5, 0, "cv", {97.5, 200, 0, -4}, {90.5, 200, 0, -4}},
        {6, 0, "ch", {97.75, 197.5, 4, 0}, {95.25, 190.5, 4, 0}},
        {7, 0, "cv", {97.5, 202.25, 0, -4}, {90.5, 204.75, 0, -4}},
        {0, 90, "ch", {100, 200, 0, 4}, {107, 200, 0, 4}},
        {6, 180, "ch", {102.25, 202.5, -4, 0}, {104.75, 209.5, -4, 0}},
    };
    for (const auto& c : cases) {
        // A new state for each case, because the writers append to its records.
        PlacementState state = make_state(c.placement, c.angle, {"ab", "abcd"});
        write_text_plain(state, 2);
        const auto records = split_records(state.records);
        const std::string what =
            "placement " + std::to_string(c.placement) + " angle " + std::to_string(c.angle);
        ASSERT_EQ(records.size(), 2u) << what;
        EXPECT_EQ(records[0].tag, c.tag) << what;
        EXPECT_EQ(records[1].text, "abcd") << what;
        expect_numbers(records[0], c.line0, what + " line 0");
        expect_numbers(records[1], c.line1, what + " line 1");
    }
}

// Extents count bytes, not characters: E(2) = (4 * 2 + 1) / 2 = 4.5 and E(1) = 2, and half of each
// is the shift.
TEST(TextPlacement, CentredShortLines) {
    // One full-width character starts (2W + D) / 4 before the base point, one byte W / 4.
    PlacementState state = make_state(PLACE_CENTER_X, 0, {"\x88\x9f", "a"});
    write_text_plain(state, 2);
    const auto records = split_records(state.records);
    ASSERT_EQ(records.size(), 2u);
    expect_numbers(records[0], {100 - 2.25, 200, 4, 0}, "two bytes");
    expect_numbers(records[1], {100 - 1, 193, 4, 0}, "one byte");
}

struct HangCase {
    int dir;
    std::int16_t line_type;
    std::int16_t angle;
    double x;
    double y;
};

TEST(TextPlacement, HangsTheTextOnAnAttachmentPoint) {
    // Longest line 4 bytes: E(4) = 9.5. Attachment point (10, 20).
    const HangCase cases[] = {
        {+1, 1, 0, 10 + 4, 20 - 2.5},      // sigma 1: (sigma + 1) W / 2 = 4 after A
        {+1, 23, 0, 10 + 8, 20 - 2.5},     // tens digit 2: sigma 3
        {-1, 1, 0, 10 - 13.5, 20 - 2.5},   // ends (sigma + 1) W / 2 before A
        {-1, 31, 0, 10 - 19.5, 20 - 2.5},  // sigma 4: E(4) + 5 W / 2
        {+1, 1, 90, 10 + 2.5, 20 + 4},     // rotated: t = (0, 1), n = (1, 0)
    };
    for (const auto& c : cases) {
        PlacementState state = make_state(PLACE_CENTER_X | PLACE_CENTER_Y, c.angle, {"ab", "abcd"});
        state.settings.line_type = c.line_type;
        const Point s0 = place_leader_text(state, {10, 20}, c.dir);
        EXPECT_NEAR(s0.x, c.x, 1e-4) << c.dir << " " << c.line_type << " " << c.angle;
        EXPECT_NEAR(s0.y, c.y, 1e-4) << c.dir << " " << c.line_type << " " << c.angle;
    }
}

}  // namespace
}  // namespace kobiran
