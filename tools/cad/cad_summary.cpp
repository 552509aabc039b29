/*
 * Reads the request and KOBIRAN's answer and describes in plain lines what the answer would place
 * in the drawing. The request supplies what the answer leaves out: the current character type, the
 * character sizes and the point where a leader starts. The answer's lines go one by one into a
 * PreviewDrawing, while the attribute records ahead of the first drawn item are kept beside it.
 * The helpers then word the texts, the layer and type, the leader and the closing records from
 * these.
 */
#include "cad/cad_summary.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "dos/c_format.h"
#include "dos/cp932.h"
#include "interchange/interchange_records.h"
#include "preview/svg_preview.h"

namespace kobiran {
namespace {

constexpr double PI = 3.14159265358979323846;

bool starts_with(std::string_view line, std::string_view tag) {
    // substr stops at the end of the line, so a line shorter than the tag simply compares unequal.
    return line.substr(0, tag.size()) == tag;
}

std::optional<int> record_value(std::string_view line, std::string_view tag, const char* format) {
    if (!starts_with(line, tag)) return std::nullopt;
    int value = 0;
    // The scan needs a terminated string, which a string_view does not promise, hence the copy.
    // Text after the number is ignored, and a bare tag gives no value.
    const std::string values(line.substr(tag.size()));
    if (c_scan(values.c_str(), format, &value) != 1) return std::nullopt;
    return value;
}

/// The records before the first text or mark: layer, character type and,
/// for a leader, its point type, line type and line colour.
struct Attributes {
    // An empty field means that the answer did not set it, which the summary reports differently
    // from a value equal to the CAD's own.
    std::optional<int> layer, char_type, point_type, line_type, line_color;
};

InterchangeHeader read_request(std::string_view request) {
    InterchangeHeader header;
    for (const std::string& line : split_dos_lines(request)) {
        // Long lines reach the parser in pieces of at most 254 bytes: 600 bytes go as 254, 254 and
        // 92. The test for at == 0 lets an empty line through once.
        for (std::size_t at = 0; at == 0 || at < line.size(); at += 254)
            parse_interchange_line(line.substr(at, 254).c_str(), header);
    }
    return header;
}

std::string point_text(double x, double y) {
    // Adding 0.0 turns a negative zero into a plain one, so that "-0" is not printed.
    return c_format("(%g, %g)", x + 0.0, y + 0.0);
}

bool same_point(PreviewPoint a, double x, double y) {
    // The tolerance grows with the coordinates, as the answer's numbers are rounded: it is 1
    // around (1000, 1000) and never less than 0.001.
    const double tolerance = 1e-3 * std::max({1.0, std::fabs(x), std::fabs(y)});
    return std::fabs(a.x - x) <= tolerance && std::fabs(a.y - y) <= tolerance;
}

std::string text_line(const PreviewText& t) {
    const double width = std::hypot(t.direction.x, t.direction.y);
    const double angle = std::atan2(t.direction.y, t.direction.x) * 180 / PI;
    const double k = static_cast<double>(t.text.size());
    // The length counts Shift-JIS bytes, each half a character wide. "会議室1" has 7 bytes; with
    // width 300 and spacing 30 that is (300 * 7 + 30 * 6) / 2 = 1140. An empty text is set apart
    // because k - 1 would make its length negative.
    const double length = t.text.empty() ? 0 : (width * k + t.spacing * (k - 1)) / 2;
    return c_format("  text \"%s\", %s, from %s at %g degrees, %g long\n",
                    cp932_to_utf8(t.text).c_str(), t.vertical ? "vertical" : "horizontal",
                    point_text(t.start.x, t.start.y).c_str(), std::round(angle * 1e4) / 1e4 + 0.0,
                    std::round(length * 1e3) / 1e3);
}

std::string char_type_line(const Attributes& a, const InterchangeHeader& request) {
    const int type = a.char_type ? *a.char_type : request.current_cn;
    std::string out = a.char_type ? c_format("character type %d", type)
                                  : c_format("the CAD's current character type (%d)", type);
    // The header's arrays are indexed by the type number itself, from 1. A type outside the range
    // is still named, but without sizes.
    if (type >= 1 && type <= CHAR_TYPES) {
        const auto i = static_cast<std::size_t>(type);
        out += c_format(": %g x %g mm, %g mm apart", request.char_width[i] + 0.0,
                        request.char_height[i] + 0.0, request.char_spacing[i] + 0.0);
    }
    return out;
}

std::string leader_lines(const Attributes& a, const PreviewDrawing& d,
                         const InterchangeHeader& request) {
    if (!a.point_type && d.lines.empty() && d.points.empty()) return "  no leader\n";
    const double x = request.leader_point.x;
    const double y = request.leader_point.y;
    // Two strokes of an arrowhead and the leader itself all start at the first point, so three
    // such lines mean an arrowhead. A drawn point takes precedence over that count.
    int from_p1 = 0;
    for (const PreviewLine& l : d.lines)
        if (same_point(l.from, x, y)) ++from_p1;
    const char* mark = !d.points.empty() ? "a point"
                       : from_p1 >= 3    ? "an arrowhead"
                                         : "no start mark";
    std::string out = c_format("  a leader from %s with %s, %zu line segments\n",
                               point_text(x, y).c_str(), mark, d.lines.size());
    if (a.point_type && a.line_type && a.line_color)
        out += c_format("  in point type %d, line type %d, line colour %d\n", *a.point_type,
                        *a.line_type, *a.line_color);
    return out;
}

/// The six records at the end that give the CAD its attributes back.
std::string given_back(const std::vector<std::string>& lines) {
    // The order is fixed and differs from the request's. If one of the last six lines does not
    // fit, nothing is reported.
    const char* tags[] = {"cn", "pn", "lg", "ly", "lt", "lc"};
    if (lines.size() < 6) return "";
    std::string out;
    for (std::size_t i = 0; i < 6; ++i) {
        const std::string& line = lines[lines.size() - 6 + i];
        if (!starts_with(line, tags[i])) return "";
        out += (i == 0 ? "" : " ") + line;
    }
    return "  and gives the CAD back its attributes: " + out + "\n";
}

}  // namespace

std::string summarise_answer(std::string_view request, std::string_view answer) {
    if (answer == request)
        return "jwc_temp.txt is as the CAD wrote it: KOBIRAN answered nothing.\n";
    const InterchangeHeader header = read_request(request);
    PreviewDrawing drawing;
    Attributes attributes;
    const std::vector<std::string> lines = split_dos_lines(answer);
    bool drawn = false;  // a text, point or line came: the attributes are past
    for (const std::string& line : lines) {
        const std::size_t before =
            drawing.texts.size() + drawing.points.size() + drawing.lines.size();
        add_preview_record(drawing, line);
        // Growth in these counts shows that the line drew something. From then on attribute
        // records are skipped, otherwise the closing "ly2" would replace the "lyf" that the text
        // was placed with.
        if (drawing.texts.size() + drawing.points.size() + drawing.lines.size() != before)
            drawn = true;
        if (drawn) continue;
        if (auto v = record_value(line, "ly", "%x")) attributes.layer = v;
        if (auto v = record_value(line, "cn", "%d")) attributes.char_type = v;
        if (auto v = record_value(line, "pn", "%x")) attributes.point_type = v;
        if (auto v = record_value(line, "lt", "%d")) attributes.line_type = v;
        if (auto v = record_value(line, "lc", "%d")) attributes.line_color = v;
    }
    // This has to come before the texts are worded: their spacing is not in the answer's records
    // and comes from the request.
    apply_request(drawing, request);

    std::string out;
    for (const std::string& message : drawing.messages)
        out += "  a message for the CAD: " + cp932_to_utf8(message) + "\n";
    if (drawing.texts.empty() && drawing.lines.empty() && drawing.points.empty()) {
        // The headline depends on the finished drawing, so it is put in front of the messages
        // gathered above.
        out = "The answer places nothing.\n" + out;
        return out + given_back(lines);
    }
    out = "The answer places:\n" + out;
    for (const PreviewText& t : drawing.texts) out += text_line(t);
    out += "  on " +
           (attributes.layer ? c_format("layer %x", *attributes.layer)
                             : std::string("the CAD's current layer")) +
           ", " + char_type_line(attributes, header) + "\n";
    out += leader_lines(attributes, drawing, header);
    return out + given_back(lines);
}

}  // namespace kobiran
