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
bool commit_and_replace(FileEnvironment& files, const std::string& records,
                        const std::string& target, std::FILE* error_stream) {
    FileReplacement replacement;
    switch (replacement.create(files, target, TEMP_FILE)) {
        case ReplaceStatus::ok:
            break;
        case ReplaceStatus::read_only:
            report(error_stream, INTERCHANGE_FILE, " is read-only: the answer is not written");
            return false;
        default: {
            // With the system's reason (a directory this user may not write).
            const std::string file = replacement.error().empty()
                                         ? std::string(TEMP_FILE)
                                         : std::string(TEMP_FILE) + " (" + replacement.error() + ")";
            report(error_stream, open_error_message(file).c_str(), "");
            return false;
        }
    }
    replacement.out().write(records);
    switch (replacement.commit()) {
        case ReplaceStatus::ok:
            return true;
        case ReplaceStatus::not_replaced:
            report(error_stream, replace_error_message(INTERCHANGE_FILE).c_str(), "");
            return false;
        default:
            report(error_stream, write_error_message(TEMP_FILE).c_str(), "");
            return false;
    }
}

}  // namespace

namespace {

// A line that begins with one of the records the CAD writes for a request.
bool is_request_record(std::string_view line) {
    return line.starts_with("hs") || line.starts_with("hp1") || line.starts_with("hp2");
}

}  // namespace

InterchangeCheck check_interchange_file(const std::string& directory, FileEnvironment& files) {
    DosTextReader reader(files);
    if (!reader.open(directory + INTERCHANGE_FILE)) {
        switch (reader.open_status()) {
            case OpenStatus::not_a_file:
                return {InterchangeState::not_a_file, reader.open_kind()};
            case OpenStatus::refused:
                return {InterchangeState::refused, FileKind::regular};
            default:
                return {InterchangeState::missing, FileKind::missing};
        }
    }
    char line[INTERCHANGE_LINE_BUFFER];
    bool at_line_start = true;
    for (unsigned counter = 0; counter < MAX_INTERCHANGE_LINES; ++counter) {
        if (!reader.read_line(line, sizeof line)) break;
        const std::string_view piece(line, reader.last_length());
        if (at_line_start && is_request_record(piece))
            return {InterchangeState::request, FileKind::regular};
        at_line_start = piece.ends_with('\n');
    }
    if (reader.read_failed()) return {InterchangeState::read_failed, FileKind::regular};
    return {InterchangeState::no_request, FileKind::regular};
}

InterchangeRequest read_interchange_request(const OutputPassInput& input) {
    InterchangeRequest request;
    DosTextReader reader(*input.files);
    if (!reader.open(input.directory + INTERCHANGE_FILE)) {
        request.kind = reader.open_kind();
        request.status = reader.open_status() == OpenStatus::not_a_file
                             ? InterchangeRequest::Status::not_a_file
                             : InterchangeRequest::Status::not_opened;
        return request;
    }
    char line[INTERCHANGE_LINE_BUFFER];
    while (request.counter < MAX_INTERCHANGE_LINES && reader.read_line(line, sizeof line)) {
        parse_interchange_line(line, request.header);
        ++request.counter;
    }
    // A read error is no end of the file: the request is incomplete.
    request.status = reader.read_failed() ? InterchangeRequest::Status::read_failed
                                          : InterchangeRequest::Status::read;
    request.kind = FileKind::regular;
    return request;
}

int answer_interchange_request(const InterchangeRequest& request, const OutputPassInput& input,
                               std::FILE* error_stream) {
    const std::string source = input.directory + INTERCHANGE_FILE;
    switch (request.status) {
        case InterchangeRequest::Status::not_opened:
            report(error_stream, open_error_message(INTERCHANGE_FILE).c_str(), "");
            return 1;
        case InterchangeRequest::Status::not_a_file:
            report(error_stream, not_a_file_message(INTERCHANGE_FILE, request.kind).c_str(), "");
            return 1;
        case InterchangeRequest::Status::read_failed:
            report(error_stream, read_error_message(INTERCHANGE_FILE).c_str(), "");
            return 1;
        case InterchangeRequest::Status::read:
            break;
    }

    const InterchangeHeader& header = request.header;
    PlacementState state;
    state.settings = input.settings;
    state.leader_snap = input.leader_snap;
    state.leader_point = header.leader_point;
    state.text_point = header.text_point;
    if (request.counter >= MAX_INTERCHANGE_LINES) {
        write_too_many_elements_record(state.records, MAX_INTERCHANGE_LINES);
        commit_and_replace(*input.files, state.records, source, error_stream);
        return 1;
    }

    state.metrics.scale = placement_scale(header);
    const std::int16_t count = prepare_text_lines(input.composed_text, input.text_lines,
                                                  input.text_line_count, state.layout);
    if (count > 0) write_text_records(state, header, count);
    write_restore_block(state.records, header);
    return commit_and_replace(*input.files, state.records, source, error_stream) ? 0 : 1;
}

int run_output_pass(const OutputPassInput& input, std::FILE* error_stream) {
    return answer_interchange_request(read_interchange_request(input), input, error_stream);
}

}  // namespace kobiran
