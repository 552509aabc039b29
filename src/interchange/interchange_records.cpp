#include "interchange/interchange_records.h"

#include <cstring>
#include <span>

#include "dos/c_format.h"
#include "interchange/interchange_messages.h"

namespace kobiran {
namespace {

// The values of a record start at a fixed offset; a line that ends before it
// has no values (the bytes past its end are not part of the line).
const char* values_at(const char* line, std::size_t offset) {
    return strnlen(line, offset) == offset ? line + offset : nullptr;
}

// One real of a record, "%f" (or "%g", the same): false when the scan of
// the record ends here. A number too large for a float is read over and
// its entry keeps its value, as one that does not convert.
bool scan_real(CScanner& scan, float& entry) {
    return scan.real(entry) != ScanStatus::no_number;
}

// Consecutive entries of a table, in order, until a value does not convert.
void scan_reals(const char* values, std::span<float> entries) {
    if (values == nullptr) return;
    CScanner scan(values);
    for (float& entry : entries)
        if (!scan_real(scan, entry)) return;
}

// The ten entries 1..10 of a character table.
void scan_char_table(const char* values, std::array<float, CHAR_TYPES + 1>& table) {
    scan_reals(values, std::span(table).subspan(1));
}

// A current attribute: the first record of its kind fixes it, unless that
// record's value is 20 itself. The scratch word is 16 bits wide, as the
// CAD's own numbers are.
void keep_first(std::int16_t& field, std::int16_t value) {
    if (field == ATTRIBUTE_NOT_SEEN) field = value;
}

// "%x" into the 16-bit scratch word. A number beyond 16 bits is no value:
// the record changes nothing.
bool scan_hex(const char* line, std::int16_t& value) {
    std::uint16_t word = 0;
    if (CScanner(line + 2).hexadecimal(word) != ScanStatus::converted) return false;
    value = static_cast<std::int16_t>(word);
    return true;
}

// "%d" into the 16-bit scratch word; a number outside -32768..32767 is no
// value.
bool scan_decimal(const char* line, std::int16_t& value) {
    return CScanner(line + 2).decimal(value) == ScanStatus::converted;
}

void parse_header_record(const char* line, InterchangeHeader& header) {
    if (line[1] == 's') {
        scan_reals(values_at(line, 3), header.group_scale);
    } else if (line[1] == 'c') {
        if (line[2] == 'w') scan_char_table(values_at(line, 4), header.char_width);
        if (line[2] == 'h') scan_char_table(values_at(line, 4), header.char_height);
        if (line[2] == 'd') scan_char_table(values_at(line, 4), header.char_spacing);
    } else if (line[1] == 'p' && (line[2] == '1' || line[2] == '2')) {
        const char* values = values_at(line, 5);
        if (values == nullptr) return;
        Point& p = line[2] == '1' ? header.leader_point : header.text_point;
        CScanner scan(values);
        if (scan_real(scan, p.x)) scan_real(scan, p.y);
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
