#pragma once
// The last step of a run: read the CAD's interchange file, write the records
// for the composed text into "jwc_temp.$$$" and put that file in the place of
// "jwc_temp.txt", where the CAD reads it back.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "compose/text_lines.h"
#include "dos/readable_file.h"
#include "interchange/interchange_records.h"
#include "settings/text_settings.h"

namespace kobiran {

/// Input lines read at most; at this count the CAD gets the message record alone.
inline constexpr unsigned MAX_INTERCHANGE_LINES = 50000;
/// Bytes of the line buffer: lines are read in pieces of at most 254 bytes.
inline constexpr std::size_t INTERCHANGE_LINE_BUFFER = 255;

/// What the output pass works from.
struct OutputPassInput {
    /// A pass whose two files are in `pass_files`.
    explicit OutputPassInput(FileEnvironment& pass_files) : files(&pass_files) {}

    FileEnvironment* files;          // where the interchange file is read and replaced
    std::string directory;           // Shift-JIS directory prefix of the two files; "" = current
    std::string_view composed_text;  // the composed text (up to its NUL)
    const TextLines* text_lines = nullptr;  // a multi-line pick, used when text_line_count > 0
    std::int16_t text_line_count = 0;
    TextSettings settings;
    std::int16_t leader_snap = 0;
};

/// What the interchange file of a directory holds, as looked at before the
/// run begins.
enum class InterchangeState {
    request,     ///< a request of the CAD: an "hs", "hp1" or "hp2" record
    no_request,  ///< a file without any of them (an earlier answer, say)
    missing,     ///< no file of that name
    not_a_file,  ///< a directory, a FIFO or a device under that name
    refused,     ///< there, but it cannot be opened
    read_failed, ///< it could not be read to its end
};
struct InterchangeCheck {
    InterchangeState state = InterchangeState::missing;
    FileKind kind = FileKind::missing;  ///< what stands there, for not_a_file
};

/// Looks at the interchange file of `directory` (a Shift-JIS prefix, "" =
/// the current directory) in the file environment: its lines are read (as the
/// output pass reads them, at most MAX_INTERCHANGE_LINES) until a line
/// begins with a request record.
InterchangeCheck check_interchange_file(const std::string& directory, FileEnvironment& files);

/// The interchange file as the output pass has read it.
struct InterchangeRequest {
    enum class Status {
        read,        ///< read to its end, or to the line limit
        not_opened,  ///< missing or not openable
        not_a_file,  ///< `kind` says what stands there
        read_failed, ///< a read failed in the middle: what was read is not the request
    };
    Status status = Status::not_opened;
    FileKind kind = FileKind::missing;
    InterchangeHeader header;
    unsigned counter = 0;  ///< lines read
};

/// The first half of the output pass: the interchange file opened and read
/// (lines of at most 254 bytes, at most MAX_INTERCHANGE_LINES of them) into
/// the header. Nothing is written.
InterchangeRequest read_interchange_request(const OutputPassInput& input);

/// The second half: for a request that was read, the records of the text
/// written and the interchange file replaced; otherwise the failure
/// reported ("Cannot open file: jwc_temp.txt", "jwc_temp.txt is not a file
/// (a FIFO)", "Cannot read file: jwc_temp.txt", each a line of its own) and
/// nothing touched. Returns the exit status as run_output_pass does.
int answer_interchange_request(const InterchangeRequest& request, const OutputPassInput& input,
                               std::FILE* error_stream);

/// Runs the output pass (both halves); failure messages go to `error_stream`.
/// Returns the exit status: 0 when the interchange file was replaced with
/// the records of the text, 1 on a failure (nothing replaced: a read error
/// in the middle of the file is one) or when the interchange file had too
/// many lines (replaced by the message record).
int run_output_pass(const OutputPassInput& input, std::FILE* error_stream);

}  // namespace kobiran
