#include "interchange/interchange_records.h"

#include <cstring>

#include "dos/c_format.h"
#include "interchange/interchange_messages.h"

namespace kobiran {
namespace {

// The values of a record start at a fixed offset; a line that ends before it
// has no values (the bytes past its end are not part of the line).
const char* values_at(const char* line, std::size_t offset) {
    return strnlen(line, offset) == offset ? line + offset : nullptr;
}

// The ten entries 1..10 of a character table, "%f" each.
void scan_char_table(const char* values, std::array<float, CHAR_TYPES + 1>& table) {
    if (values == nullptr) return;
    c_scan(values, "%f %f %f %f %f %f %f %f %f %f", &table[1], &table[2], &table[3], &table[4],
           &table[5], &table[6], &table[7], &table[8], &table[9], &table[10]);
}

// A current attribute: the first record of its kind fixes it, unless that
// record's value is 20 itself. The scratch word is 16 bits wide, as the
// CAD's own numbers are.
void keep_first(std::int16_t& field, std::int16_t value) {
    if (field == ATTRIBUTE_NOT_SEEN) field = value;
}

bool scan_hex(const char* line, std::int16_t& value) {
    unsigned int scratch = 0;
    if (c_scan(line + 2, "%x", &scratch) != 1) return false;
    value = static_cast<std::int16_t>(static_cast<std::uint16_t>(scratch));
    return true;
}

bool scan_decimal(const char* line, std::int16_t& value) {
    int scratch = 0;
    if (c_scan(line + 2, "%d", &scratch) != 1) return false;
    value = static_cast<std::int16_t>(scratch);
    return true;
}

void parse_header_record(const char* line, InterchangeHeader& header) {
    if (line[1] == 's') {
        const char* values = values_at(line, 3);
        if (values == nullptr) return;
        auto& s = header.group_scale;
        c_scan(values, "%g %g %g %g %g %g %g %g %g %g %g %g %g %g %g %g", &s[0], &s[1], &s[2],
               &s[3], &s[4], &s[5], &s[6], &s[7], &s[8], &s[9], &s[10], &s[11], &s[12], &s[13],
               &s[14], &s[15]);
    } else if (line[1] == 'c') {
        if (line[2] == 'w') scan_char_table(values_at(line, 4), header.char_width);
        if (line[2] == 'h') scan_char_table(values_at(line, 4), header.char_height);
        if (line[2] == 'd') scan_char_table(values_at(line, 4), header.char_spacing);
    } else if (line[1] == 'p' && (line[2] == '1' || line[2] == '2')) {
        const char* values = values_at(line, 5);
        if (values == nullptr) return;
        Point& p = line[2] == '1' ? header.leader_point : header.text_point;
        c_scan(values, "%f %f", &p.x, &p.y);
    }
}

// "%x" of a 16-bit word, as the CAD's 16-bit numbers are printed.
unsigned hex16(std::int16_t value) {
    return static_cast<std::uint16_t>(value);
}

}  // namespace

void parse_interchange_line(const char* line, InterchangeHeader& header) {
    std::int16_t value = 0;
    switch (line[0]) {
        case 'h':
            parse_header_record(line, header);
            break;
        case 'l':
            if (line[1] == 'g' && scan_hex(line, value)) {
                header.last_lg = value;
                keep_first(header.current_lg, value);
            } else if (line[1] == 'y' && scan_hex(line, value)) {
                keep_first(header.current_ly, value);
            } else if (line[1] == 't' && scan_decimal(line, value)) {
                keep_first(header.current_lt, value);
            } else if (line[1] == 'c' && scan_decimal(line, value)) {
                keep_first(header.current_lc, value);
            }
            break;
        case 'c':
            if (line[1] == 'n' && scan_decimal(line, value)) keep_first(header.current_cn, value);
            break;
        case 'p':
            if (line[1] == 'n' && scan_hex(line, value)) keep_first(header.current_pn, value);
            break;
        default:
            break;
    }
}

void write_line_record(std::string& out, float x1, float y1, float x2, float y2) {
    out += c_format(" %e %e %e %e\n", static_cast<double>(x1), static_cast<double>(y1),
                    static_cast<double>(x2), static_cast<double>(y2));
}

void write_point_record(std::string& out, Point p) {
    out += c_format("pt %e %e\n", static_cast<double>(p.x), static_cast<double>(p.y));
}

void write_restore_block(std::string& out, const InterchangeHeader& header) {
    out += c_format("cn%d\npn%d\nlg%x\nly%x\nlt%d\nlc%d\n", header.current_cn, header.current_pn,
                    hex16(header.current_lg), hex16(header.current_ly), header.current_lt,
                    header.current_lc);
}

void write_layer_record(std::string& out, std::int16_t layer) {
    out += c_format("ly%x\n", hex16(layer));
}

void write_char_type_record(std::string& out, std::int16_t char_type) {
    out += c_format("cn%d\n", char_type);
}

void write_leader_attributes(std::string& out, std::int16_t point_type, std::int16_t line_type,
                             std::int16_t line_color) {
    out += c_format("pn%x\n", hex16(point_type));
    out += c_format("lt%d\nlc%d\n", line_type % 10, line_color);
}

void write_too_many_elements_record(std::string& out, unsigned limit) {
    out += c_format(MESSAGE_TOO_MANY_ELEMENTS, limit);
}

}  // namespace kobiran
