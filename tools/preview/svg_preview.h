#pragma once
// A picture of an interchange file: the records that draw something (line
// segments, points, horizontal and vertical text) and the two indicated points
// are collected into a PreviewDrawing and rendered as one SVG document, so that
// a placement or a leader can be looked at instead of read as numbers.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/file_environment.h"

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
/// text bytes (Shift-JIS, without the line end). The CAD lays a text out with
/// the character spacing of its character type: a byte takes half of width
/// plus spacing along the direction, so a line of k bytes is
/// (width * k + spacing * (k - 1)) / 2 long.
struct PreviewText {
    bool vertical = false;
    PreviewPoint start;
    PreviewPoint direction;
    std::string text;
    /// The character type in force for the record (the last "cn" record
    /// before it; 0 when none came).
    int char_type = 0;
    /// The spacing between two full-width characters, in drawing units: 0
    /// until the CAD's request gives it (apply_request).
    double spacing = 0;
};

/// Everything of an interchange file that the preview draws.
struct PreviewDrawing {
    std::vector<PreviewLine> lines;
    std::vector<PreviewPoint> points;
    std::vector<PreviewText> texts;
    std::optional<PreviewPoint> leader_point;  ///< "hp1"
    std::optional<PreviewPoint> text_point;    ///< "hp2"
    std::vector<std::string> messages;         ///< "he" message texts, Shift-JIS
    /// The character type of the last "cn" record so far (0: none yet).
    int char_type = 0;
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

/// Gives every text of an answer the character spacing of its character type
/// from the CAD's request (the "jwc_temp.txt" the CAD wrote, with its "hcw"
/// and "hcd" tables): the spacing is the record's width times the type's
/// spacing over its width, so the layer group's scale needs no knowing. A
/// text without a "cn" record before it has the CAD's current type (the
/// request's first "cn"). A type outside 1..10, or one the request gives no
/// width for, keeps the spacing 0.
void apply_request(PreviewDrawing& drawing, std::string_view request_bytes);

/// Text with the five XML special characters written as entities and the
/// control characters XML cannot hold (all below 0x20 but tab, LF, CR) as "?".
std::string xml_escape(std::string_view text);

/// The SVG document of the drawing: y flipped (SVG's y points down), text in
/// UTF-8, a viewBox around everything with a margin.
std::string render_svg(const PreviewDrawing& drawing);

/// Reads a whole file (its path in UTF-8, as the tools' command lines give
/// it on every platform) into `bytes`; on failure returns false
/// and puts the reason into `error`. Only a regular file is read, and the
/// open never waits: anything else is refused ("not a file (a FIFO)").
bool read_whole_file(FileEnvironment& files, const std::string& path, std::string& bytes,
                     std::string& error);

}  // namespace kobiran
