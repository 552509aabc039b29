#pragma once
// The records of the interchange file that the host CAD and this program
// exchange ("jwc_temp.txt"): what is taken from the CAD's records, and the
// exact text of the records written back. Records are built in memory with
// "\n" line ends; the DOS text writer turns those into CR LF on disk.
#include <array>
#include <cstdint>
#include <string>

namespace kobiran {

/// Value of a current-attribute field until the CAD's first record of that kind.
inline constexpr std::int16_t ATTRIBUTE_NOT_SEEN = 20;
/// Number of layer groups (entries of group_scale).
inline constexpr int LAYER_GROUPS = 16;
/// Highest character type of the CAD's character tables (types 1..10).
inline constexpr int CHAR_TYPES = 10;

/// A point or vector of the drawing, in drawing units.
struct Point {
    float x = 0;
    float y = 0;
};

/// What the output pass keeps from the CAD's interchange file.
struct InterchangeHeader {
    std::array<float, LAYER_GROUPS> group_scale{};     // "hs": sheet mm to drawing units
    std::array<float, CHAR_TYPES + 1> char_width{};    // "hcw": entries 1..10 (0 unused)
    std::array<float, CHAR_TYPES + 1> char_height{};   // "hch": entries 1..10
    std::array<float, CHAR_TYPES + 1> char_spacing{};  // "hcd": entries 1..10
    Point leader_point;                                // "hp1": where a leader starts
    Point text_point;                                  // "hp2": where the text goes
    std::int16_t current_cn = ATTRIBUTE_NOT_SEEN;
    std::int16_t current_pn = ATTRIBUTE_NOT_SEEN;
    std::int16_t current_lg = ATTRIBUTE_NOT_SEEN;
    std::int16_t current_ly = ATTRIBUTE_NOT_SEEN;
    std::int16_t current_lt = ATTRIBUTE_NOT_SEEN;
    std::int16_t current_lc = ATTRIBUTE_NOT_SEEN;
    std::int16_t last_lg = 0;  // layer group of the last "lg" record
};

/// Examines one NUL-terminated input line (as read, at most 254 bytes) and
/// updates the header from the records it recognises; anything else, and
/// every value that does not convert, changes nothing. The numbers are read
/// as sscanf reads them with "%f", "%x" and "%d"; a number that does not fit
/// its field (a real too large for a float, an attribute beyond 16 bits:
/// outside -32768..32767 in decimal, above ffff in hexadecimal) changes
/// nothing either: the reals after it are still read, and an attribute
/// record with such a value leaves its field open for the next record.
void parse_interchange_line(const char* line, InterchangeHeader& header);

/// Appends the line segment record " %e %e %e %e\n" from (x1, y1) to (x2, y2).
void write_line_record(std::string& out, float x1, float y1, float x2, float y2);

/// Appends the point record "pt %e %e\n".
void write_point_record(std::string& out, Point p);

/// Appends the six records that give the CAD back its current attributes.
void write_restore_block(std::string& out, const InterchangeHeader& header);

/// Appends "ly%x\n" for a layer 0..15.
void write_layer_record(std::string& out, std::int16_t layer);

/// Appends "cn%d\n" for a character type.
void write_char_type_record(std::string& out, std::int16_t char_type);

/// Appends the leader attributes: "pn%x\n" with the point type, then
/// "lt%d\nlc%d\n" with the units digit of the line type and the line colour.
void write_leader_attributes(std::string& out, std::int16_t point_type, std::int16_t line_type,
                             std::int16_t line_color);

/// Appends the message record that tells the CAD its file had too many lines.
void write_too_many_elements_record(std::string& out, unsigned limit);

}  // namespace kobiran
