#pragma once
// A picture of an interchange file: the records that draw something (line
// segments, points, horizontal and vertical text) and the two indicated points
// are collected into a PreviewDrawing and rendered as one SVG document, so that
// a placement or a leader can be looked at instead of read as numbers.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kobiran {

/// A point in drawing coordinates (the CAD's: y points up).
struct PreviewPoint {
    double x = 0;
    double y = 0;
};

/// One line record: a segment from `from` to `to`.
struct PreviewLine {
    PreviewPoint from;
    PreviewPoint to;
};

/// One text record: "ch" (horizontal) or "cv" (vertical) writing, the start
/// point, the direction vector (its length is the character width) and the
/// text bytes (Shift-JIS, without the line end).
struct PreviewText {
    bool vertical = false;
    PreviewPoint start;
    PreviewPoint direction;
    std::string text;
};

/// Everything of an interchange file that the preview draws.
struct PreviewDrawing {
    std::vector<PreviewLine> lines;
    std::vector<PreviewPoint> points;
    std::vector<PreviewText> texts;
    std::optional<PreviewPoint> leader_point;  ///< "hp1"
    std::optional<PreviewPoint> text_point;    ///< "hp2"
    std::vector<std::string> messages;         ///< "he" message texts, Shift-JIS
};

/// Splits the bytes of a DOS text file into lines: CR bytes are dropped
/// wherever they stand, a Ctrl-Z byte ends the file, "\n" ends a line (a last
/// line without "\n" still counts; the line ends are not kept).
std::vector<std::string> split_dos_lines(std::string_view bytes);

/// Adds what one record line draws to the drawing; lines that draw nothing
/// (other records, malformed records, blank lines) leave it unchanged.
void add_preview_record(PreviewDrawing& drawing, std::string_view line);

/// The drawing of a whole interchange file given as its bytes.
PreviewDrawing parse_preview(std::string_view file_bytes);

/// Text with the five XML special characters written as entities and the
/// control characters XML cannot hold (all below 0x20 but tab, LF, CR) as "?".
std::string xml_escape(std::string_view text);

/// The SVG document of the drawing: y flipped (SVG's y points down), text in
/// UTF-8, a viewBox around everything with a margin.
std::string render_svg(const PreviewDrawing& drawing);

/// Reads a whole file (a native path) into `bytes`; on failure returns false
/// and puts the reason into `error`.
bool read_whole_file(const std::string& path, std::string& bytes, std::string& error);

}  // namespace kobiran
