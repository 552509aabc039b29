#include "preview/svg_preview.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "dos/c_format.h"
#include "dos/cp932.h"
#include "dos/readable_file.h"
#include "interchange/interchange_records.h"
#include "preview/utf8_file.h"

namespace kobiran {
namespace {

constexpr char CTRL_Z = '\x1a';
constexpr double PI = 3.14159265358979323846;

// Sizes of what the preview adds itself, as fractions of the drawing's extent,
// so that dots, marks and labels look the same whatever the drawing units.
constexpr double MARGIN_FRACTION = 0.05;
constexpr double DOT_FRACTION = 0.006;
constexpr double MARK_FRACTION = 0.015;
constexpr double LABEL_FRACTION = 0.03;
constexpr double EMPTY_EXTENT = 10;
constexpr double PICTURE_WIDTH_PX = 800;

bool starts_with(std::string_view line, std::string_view tag) {
    return line.substr(0, tag.size()) == tag;
}

// The values of a record start at a fixed offset; a shorter line has none.
std::string values_from(std::string_view line, std::size_t offset) {
    return offset <= line.size() ? std::string(line.substr(offset)) : std::string();
}

bool scan_point(const std::string& values, PreviewPoint& point) {
    double x = 0, y = 0;
    if (c_scan(values.c_str(), "%lf %lf", &x, &y) != 2) return false;
    point = {x, y};
    return true;
}

// "ch"/"cv" x y vx vy "text: the numbers lie between the tag and the first
// double quote, the text follows it up to the end of the line.
bool scan_text(std::string_view line, PreviewText& text) {
    const std::size_t quote = line.find('"');
    const std::string numbers(
        line.substr(2, quote == std::string_view::npos ? line.npos : quote - 2));
    double x = 0, y = 0, vx = 0, vy = 0;
    if (c_scan(numbers.c_str(), "%lf %lf %lf %lf", &x, &y, &vx, &vy) != 4) return false;
    text.vertical = line[1] == 'v';
    text.start = {x, y};
    text.direction = {vx, vy};
    text.text =
        quote == std::string_view::npos ? std::string() : std::string(line.substr(quote + 1));
    return true;
}

// One run of text as it is drawn: anchored at the start of its baseline, which
// runs along the unit vector `axis` (drawing coordinates), `size` high. Its
// Shift-JIS bytes take half a character cell each along the baseline, and
// half the character spacing between two of them.
struct Glyph {
    PreviewPoint anchor;
    PreviewPoint axis;
    double size = 0;
    std::string sjis;
    double spacing = 0;

    /// How far along the baseline byte i starts.
    double offset_of(std::size_t i) const { return static_cast<double>(i) * (size + spacing) / 2; }
    double length() const { return sjis.empty() ? 0 : offset_of(sjis.size()) - spacing / 2; }
};

PreviewPoint along(PreviewPoint p, PreviewPoint unit, double distance) {
    return {p.x + distance * unit.x, p.y + distance * unit.y};
}

// The unit vector a quarter turn counter-clockwise from `unit`.
PreviewPoint left_of(PreviewPoint unit) {
    return {-unit.y, unit.x};
}

// Horizontal text is one glyph run along the direction vector. Every byte of
// Shift-JIS text takes half a character cell and half the spacing, so a line
// of k bytes is k half-widths and k - 1 half-spacings long. Vertical text
// stacks its characters along the direction: a full-width character stands
// upright in a cell of one character width, the spacing after it; a run of
// half-width characters lies on its side along the column, as vertical
// typesetting does, and takes half a cell and half the spacing per character.
std::vector<Glyph> text_glyphs(const PreviewText& text) {
    const double width = std::hypot(text.direction.x, text.direction.y);
    const PreviewPoint unit = width > 0
                                  ? PreviewPoint{text.direction.x / width, text.direction.y / width}
                                  : PreviewPoint{1, 0};
    const double spacing = text.spacing;
    const double pitch = (width + spacing) / 2;  // the advance of one byte
    std::vector<Glyph> glyphs;
    if (!text.vertical) {
        glyphs.push_back({text.start, unit, width, text.text, spacing});
        return glyphs;
    }
    // Upright characters read across the column: their baseline runs a
    // quarter turn counter-clockwise from the writing direction.
    const PreviewPoint upright = left_of(unit);
    double offset = 0;
    std::string half_run;
    auto flush_half_run = [&] {
        if (half_run.empty()) return;
        const Glyph run{along(text.start, unit, offset), unit, width, half_run, spacing};
        offset += static_cast<double>(half_run.size()) * pitch;
        glyphs.push_back(run);
        half_run.clear();
    };
    const std::string& bytes = text.text;
    for (std::size_t i = 0; i < bytes.size();) {
        const bool pair =
            is_sjis_lead(static_cast<unsigned char>(bytes[i])) && i + 1 < bytes.size();
        if (!pair) {
            half_run += bytes[i++];
            continue;
        }
        flush_half_run();
        glyphs.push_back(
            {along(text.start, unit, offset + width), upright, width, bytes.substr(i, 2), spacing});
        offset += 2 * pitch;
        i += 2;
    }
    flush_half_run();
    return glyphs;
}

struct Bounds {
    bool empty = true;
    double min_x = 0, min_y = 0, max_x = 0, max_y = 0;

    void add(PreviewPoint p) {
        if (empty) {
            min_x = max_x = p.x;
            min_y = max_y = p.y;
            empty = false;
            return;
        }
        min_x = std::min(min_x, p.x);
        max_x = std::max(max_x, p.x);
        min_y = std::min(min_y, p.y);
        max_y = std::max(max_y, p.y);
    }
    // The four corners of the box a glyph covers.
    void add(const Glyph& g) {
        const PreviewPoint end = along(g.anchor, g.axis, g.length());
        add(g.anchor);
        add(end);
        add(along(g.anchor, left_of(g.axis), g.size));
        add(along(end, left_of(g.axis), g.size));
    }
};

// A number of the picture; 0.0 is added so that a flipped 0 is not "-0".
std::string num(double value) {
    return c_format("%.7g", value + 0.0);
}

// Drawing coordinates to SVG's, whose y axis points down.
std::string xy_attributes(const char* x_name, const char* y_name, PreviewPoint p) {
    return c_format(" %s=\"%s\" %s=\"%s\"", x_name, num(p.x).c_str(), y_name, num(-p.y).c_str());
}

// The characters of a run, each in a <tspan> at its own x along the baseline
// (before the run is turned): every Shift-JIS character starts where its
// bytes' half cells begin, so the text covers the cells the CAD gives it
// whatever the font's own advances. A character that converts into several
// (a placeholder per byte of an unmapped pair) shares its cells among them.
std::string positioned_characters(const Glyph& g) {
    std::string out;
    const double half_cell = g.size / 2;
    for (std::size_t i = 0; i < g.sjis.size();) {
        const double start = g.offset_of(i);
        const bool pair =
            is_sjis_lead(static_cast<unsigned char>(g.sjis[i])) && i + 1 < g.sjis.size();
        const std::size_t take = pair ? 2 : 1;
        const std::string utf8 = cp932_to_utf8(std::string_view(g.sjis).substr(i, take));
        std::vector<std::string> code_points;
        for (const char c : utf8) {
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) code_points.emplace_back();
            if (!code_points.empty()) code_points.back() += c;
        }
        if (code_points.empty()) code_points.emplace_back("?");
        const double share = static_cast<double>(take) / static_cast<double>(code_points.size());
        for (std::size_t k = 0; k < code_points.size(); ++k) {
            const double offset = start + share * static_cast<double>(k) * half_cell;
            out += "<tspan x=\"" + num(g.anchor.x + offset) + "\">" + xml_escape(code_points[k]) +
                   "</tspan>";
        }
        i += take;
    }
    return out;
}

std::string glyph_element(const Glyph& g) {
    const std::string sx = num(g.anchor.x);
    const std::string sy = num(-g.anchor.y);
    // SVG turns clockwise on its downward y axis: the drawing's angle, negated.
    // Rounded to a millionth of a degree so that a right angle reads as one.
    const double degrees = std::atan2(g.axis.y, g.axis.x) * 180 / PI;
    const double rotation = std::round(-degrees * 1e6) / 1e6;
    return "<text x=\"" + sx + "\" y=\"" + sy + "\" font-size=\"" + num(g.size) +
           "\" transform=\"rotate(" + num(rotation) + " " + sx + " " + sy + ")\">" +
           positioned_characters(g) + "</text>\n";
}

std::string mark_elements(const char* label, const char* colour, PreviewPoint p, double extent) {
    const double r = MARK_FRACTION * extent;
    std::string out =
        c_format("<g class=\"%s\" stroke=\"%s\" fill=\"%s\">\n", label, colour, colour);
    const std::string stroke = " stroke-width=\"1.5\" vector-effect=\"non-scaling-stroke\"/>\n";
    out +=
        "<circle" + xy_attributes("cx", "cy", p) + " r=\"" + num(r) + "\" fill=\"none\"" + stroke;
    out += "<line" + xy_attributes("x1", "y1", {p.x - r, p.y}) +
           xy_attributes("x2", "y2", {p.x + r, p.y}) + stroke;
    out += "<line" + xy_attributes("x1", "y1", {p.x, p.y - r}) +
           xy_attributes("x2", "y2", {p.x, p.y + r}) + stroke;
    out += "<text" + xy_attributes("x", "y", {p.x + r, p.y + r}) + " stroke=\"none\" font-size=\"" +
           num(LABEL_FRACTION * extent) + "\">" + label + "</text>\n";
    return out + "</g>\n";
}

}  // namespace

std::vector<std::string> split_dos_lines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::string line;
    bool pending = false;
    for (const char byte : bytes) {
        if (byte == CTRL_Z) break;
        if (byte == '\r') continue;
        if (byte == '\n') {
            lines.push_back(line);
            line.clear();
            pending = false;
            continue;
        }
        line += byte;
        pending = true;
    }
    if (pending) lines.push_back(line);
    return lines;
}

void add_preview_record(PreviewDrawing& drawing, std::string_view line) {
    if (starts_with(line, " ")) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (c_scan(std::string(line).c_str(), "%lf %lf %lf %lf", &x1, &y1, &x2, &y2) == 4) {
            drawing.lines.push_back({{x1, y1}, {x2, y2}});
        }
    } else if (starts_with(line, "pt")) {
        PreviewPoint p;
        if (scan_point(values_from(line, 2), p)) drawing.points.push_back(p);
    } else if (starts_with(line, "ch") || starts_with(line, "cv")) {
        PreviewText text;
        text.char_type = drawing.char_type;
        if (scan_text(line, text)) drawing.texts.push_back(text);
    } else if (starts_with(line, "cn")) {
        int type = 0;
        if (c_scan(values_from(line, 2).c_str(), "%d", &type) == 1) drawing.char_type = type;
    } else if (starts_with(line, "hp1") || starts_with(line, "hp2")) {
        // The values start at the sixth byte, where KOBIRAN itself reads them,
        // so the mark shows the point KOBIRAN takes.
        PreviewPoint p;
        if (scan_point(values_from(line, 5), p)) {
            (line[2] == '1' ? drawing.leader_point : drawing.text_point) = p;
        }
    } else if (starts_with(line, "he")) {
        drawing.messages.push_back(values_from(line, 2));
    }
}

PreviewDrawing parse_preview(std::string_view file_bytes) {
    PreviewDrawing drawing;
    for (const std::string& line : split_dos_lines(file_bytes)) add_preview_record(drawing, line);
    return drawing;
}

void apply_request(PreviewDrawing& drawing, std::string_view request_bytes) {
    InterchangeHeader request;
    for (const std::string& line : split_dos_lines(request_bytes)) {
        // Read as KOBIRAN reads the file: in pieces of at most 254 bytes.
        for (std::size_t at = 0; at == 0 || at < line.size(); at += 254) {
            const std::string piece = line.substr(at, 254);
            parse_interchange_line(piece.c_str(), request);
        }
    }
    for (PreviewText& text : drawing.texts) {
        const int type = text.char_type != 0 ? text.char_type : request.current_cn;
        if (type < 1 || type > CHAR_TYPES) continue;
        const double width = request.char_width[static_cast<std::size_t>(type)];
        if (!(width > 0)) continue;
        const double record_width = std::hypot(text.direction.x, text.direction.y);
        text.spacing = record_width * request.char_spacing[static_cast<std::size_t>(type)] / width;
    }
}

std::string xml_escape(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                // Control characters other than tab and the line ends cannot stand in XML.
                out += static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r'
                           ? '?'
                           : c;
        }
    }
    return out;
}

namespace {

// The part of the drawing plane the picture shows, in SVG coordinates, and
// the extent of the drawing that the sizes of dots, marks and labels follow.
struct Frame {
    double extent = EMPTY_EXTENT;
    double x = 0, y = 0, width = 0, height = 0;
    double margin = 0;
};

Frame frame_of(const PreviewDrawing& drawing, const std::vector<std::vector<Glyph>>& pieces) {
    Bounds bounds;
    for (const PreviewLine& l : drawing.lines) {
        bounds.add(l.from);
        bounds.add(l.to);
    }
    for (const PreviewPoint& p : drawing.points) bounds.add(p);
    for (std::size_t i = 0; i < drawing.texts.size(); ++i) {
        bounds.add(drawing.texts[i].start);
        for (const Glyph& g : pieces[i]) bounds.add(g);
    }
    const std::optional<PreviewPoint> marks[] = {drawing.leader_point, drawing.text_point};
    for (const auto& mark : marks) {
        if (mark) bounds.add(*mark);
    }
    Frame frame;
    const double extent = std::max(bounds.max_x - bounds.min_x, bounds.max_y - bounds.min_y);
    if (extent > 0) frame.extent = extent;
    // A mark's circle and its label, up and to the right; their sizes follow
    // the extent of the drawing itself.
    for (const auto& mark : marks) {
        if (!mark) continue;
        const double r = MARK_FRACTION * frame.extent;
        const double label = LABEL_FRACTION * frame.extent;
        bounds.add(PreviewPoint{mark->x - r, mark->y - r});
        bounds.add(PreviewPoint{mark->x + r + 2 * label, mark->y + r + label});
    }
    frame.margin = MARGIN_FRACTION * frame.extent;
    frame.x = bounds.min_x - frame.margin;
    frame.y = -bounds.max_y - frame.margin;
    frame.width = bounds.max_x - bounds.min_x + 2 * frame.margin;
    frame.height = bounds.max_y - bounds.min_y + 2 * frame.margin;
    return frame;
}

std::string svg_start(const Frame& f) {
    const std::string box = num(f.x) + " " + num(f.y) + " " + num(f.width) + " " + num(f.height);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(PICTURE_WIDTH_PX) +
           "\" height=\"" + num(PICTURE_WIDTH_PX * f.height / f.width) + "\" viewBox=\"" + box +
           "\">\n";
    return out + c_format("<rect x=\"%s\" y=\"%s\" width=\"%s\" height=\"%s\" fill=\"white\"/>\n",
                          num(f.x).c_str(), num(f.y).c_str(), num(f.width).c_str(),
                          num(f.height).c_str());
}

std::string line_and_point_groups(const PreviewDrawing& drawing, const Frame& f) {
    std::string out = "<g class=\"lines\" stroke=\"black\" stroke-width=\"1\">\n";
    for (const PreviewLine& l : drawing.lines) {
        out += "<line" + xy_attributes("x1", "y1", l.from) + xy_attributes("x2", "y2", l.to) +
               " vector-effect=\"non-scaling-stroke\"/>\n";
    }
    out += "</g>\n<g class=\"points\" fill=\"black\">\n";
    for (const PreviewPoint& p : drawing.points) {
        out += "<circle" + xy_attributes("cx", "cy", p) + " r=\"" + num(DOT_FRACTION * f.extent) +
               "\"/>\n";
    }
    return out + "</g>\n";
}

std::string text_group(const PreviewDrawing& drawing,
                       const std::vector<std::vector<Glyph>>& pieces) {
    std::string out =
        "<g class=\"texts\" fill=\"#0033aa\" font-family=\"IPAGothic, MS Gothic, Noto Sans "
        "Mono CJK JP, monospace\">\n";
    for (std::size_t i = 0; i < drawing.texts.size(); ++i) {
        out += drawing.texts[i].vertical ? "<g class=\"cv\">\n" : "<g class=\"ch\">\n";
        for (const Glyph& g : pieces[i]) out += glyph_element(g);
        out += "</g>\n";
    }
    return out + "</g>\n";
}

// Message records for the CAD, one line each in the top left corner.
std::string message_elements(const PreviewDrawing& drawing, const Frame& f) {
    std::string out;
    const double size = LABEL_FRACTION * f.extent;
    for (std::size_t i = 0; i < drawing.messages.size(); ++i) {
        out +=
            c_format("<text class=\"message\" x=\"%s\" y=\"%s\" font-size=\"%s\" fill=\"#cc0000\">",
                     num(f.x + f.margin / 4).c_str(),
                     num(f.y + size * static_cast<double>(i + 1)).c_str(), num(size).c_str());
        out += xml_escape(cp932_to_utf8(drawing.messages[i])) + "</text>\n";
    }
    return out;
}

}  // namespace

std::string render_svg(const PreviewDrawing& drawing) {
    std::vector<std::vector<Glyph>> pieces;
    for (const PreviewText& t : drawing.texts) pieces.push_back(text_glyphs(t));
    const Frame frame = frame_of(drawing, pieces);
    std::string out =
        svg_start(frame) + line_and_point_groups(drawing, frame) + text_group(drawing, pieces);
    if (drawing.leader_point)
        out += mark_elements("hp1", "#cc0000", *drawing.leader_point, frame.extent);
    if (drawing.text_point)
        out += mark_elements("hp2", "#008800", *drawing.text_point, frame.extent);
    return out + message_elements(drawing, frame) + "</svg>\n";
}

bool read_whole_file(FileEnvironment& files, const std::string& path, std::string& bytes,
                     std::string& error) {
    // Only a regular file, opened without waiting: a FIFO or a device named
    // on the command line is refused, never waited on.
    errno = 0;
    FileBytes file = read_whole_native_file(files, utf8_file_path(path));
    if (!file.ok()) {
        error = reading_failure_text(file);
        return false;
    }
    bytes = std::move(file.bytes);
    return true;
}

}  // namespace kobiran
