#include "interchange/output_pass.h"

#include "dos/safe_replace.h"
#include "dos/text_stream.h"
#include "interchange/interchange_records.h"
#include "interchange/leader.h"
#include "interchange/text_placement.h"

namespace kobiran {
namespace {

constexpr const char* INTERCHANGE_FILE = "jwc_temp.txt";
constexpr const char* TEMP_FILE = "jwc_temp.$$$";

// A message of the pass on the error stream, a line of its own.
void report(std::FILE* error_stream, const char* what, const char* file) {
    if (error_stream == nullptr) return;
    std::fputs(what, error_stream);
    std::fputs(file, error_stream);
    std::fputs("\n", error_stream);
    std::fflush(error_stream);
}

// The scale of the layer group of the last "lg" record; a group the CAD
// cannot have (outside 0..15) falls back to group 0, as when there was none.
float placement_scale(const InterchangeHeader& header) {
    const int group = header.last_lg >= 0 && header.last_lg < LAYER_GROUPS ? header.last_lg : 0;
    return header.group_scale[group];
}

// The character type whose metrics place the text; a type outside the
// CAD's tables (20 when the CAD named none) falls back to type 1.
int metrics_char_type(std::int16_t char_type) {
    return char_type >= 1 && char_type <= CHAR_TYPES ? char_type : 1;
}

void fill_metrics(PlacementState& state, const InterchangeHeader& header, int char_type) {
    TextMetrics& m = state.metrics;
    m.width = m.scale * header.char_width[char_type];
    m.height = m.scale * header.char_height[char_type];
    m.spacing = m.scale * header.char_spacing[char_type];
    m.line_gap = m.scale * state.settings.line_spacing;
    m.line_pitch = m.height + m.line_gap;
}

// The records of the text: layer, character type, then the text placed on
// its own or on a leader with the leader's attributes.
void write_text_records(PlacementState& state, const InterchangeHeader& header,
                        std::int16_t count) {
    const TextSettings& settings = state.settings;
    // Any negative layer (only -1 is offered) means the CAD's current layer.
    if (settings.layer >= 0) write_layer_record(state.records, settings.layer);
    std::int16_t char_type = header.current_cn;
    if (settings.char_type >= 1) {
        write_char_type_record(state.records, settings.char_type);
        char_type = settings.char_type;
    }
    fill_metrics(state, header, metrics_char_type(char_type));
    const LeaderShape shape = classify_leader(state);
    if (shape == LEADER_SHAPE_NONE) {
        write_text_plain(state, count);
        return;
    }
    write_leader_attributes(state.records, settings.point_type, settings.line_type,
                            settings.line_color);
    if (shape == LEADER_SHAPE_OBLIQUE) {
        write_text_oblique_leader(state, count);
    } else {
        write_text_parallel_leader(state, count);
    }
}

// Writes the records into a new temporary file beside the interchange file
// (beside the file its name leads to), flushes it to the disk and renames it
// over the interchange file. The interchange file is never missing or half
// written: on any failure it stays as the CAD wrote it.
bool commit_and_replace(const std::string& records, const std::string& target,
                        std::FILE* error_stream) {
    FileReplacement replacement;
    switch (replacement.create(target, TEMP_FILE)) {
        case ReplaceStatus::ok:
            break;
        case ReplaceStatus::read_only:
            report(error_stream, INTERCHANGE_FILE, " is read-only: the answer is not written");
            return false;
        default:
            report(error_stream, "Cannot open file: ", TEMP_FILE);
            return false;
    }
    replacement.out().write(records);
    switch (replacement.commit()) {
        case ReplaceStatus::ok:
            return true;
        case ReplaceStatus::not_replaced:
            report(error_stream, "Cannot replace file: ", INTERCHANGE_FILE);
            return false;
        default:
            report(error_stream, "Cannot write file: ", TEMP_FILE);
            return false;
    }
}

}  // namespace

bool interchange_file_readable(const std::string& directory) {
    DosTextReader reader;
    if (!reader.open(directory + INTERCHANGE_FILE)) return false;
    reader.close();
    return true;
}

int run_output_pass(const OutputPassInput& input, std::FILE* error_stream) {
    const std::string source = input.directory + INTERCHANGE_FILE;
    DosTextReader reader;
    if (!reader.open(source)) {
        report(error_stream, "Cannot open file: ", INTERCHANGE_FILE);
        return 1;
    }

    InterchangeHeader header;
    char line[INTERCHANGE_LINE_BUFFER];
    unsigned counter = 0;
    while (counter < MAX_INTERCHANGE_LINES && reader.read_line(line, sizeof line)) {
        parse_interchange_line(line, header);
        ++counter;
    }
    reader.close();

    PlacementState state;
    state.settings = input.settings;
    state.leader_snap = input.leader_snap;
    state.leader_point = header.leader_point;
    state.text_point = header.text_point;
    if (counter >= MAX_INTERCHANGE_LINES) {
        write_too_many_elements_record(state.records, MAX_INTERCHANGE_LINES);
        commit_and_replace(state.records, source, error_stream);
        return 1;
    }

    state.metrics.scale = placement_scale(header);
    const std::int16_t count = prepare_text_lines(input.composed_text, input.text_lines,
                                                  input.text_line_count, state.layout);
    if (count > 0) write_text_records(state, header, count);
    write_restore_block(state.records, header);
    return commit_and_replace(state.records, source, error_stream) ? 0 : 1;
}

}  // namespace kobiran
