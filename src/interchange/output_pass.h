#pragma once
// The last step of a run: read the CAD's interchange file, write the records
// for the composed text into "jwc_temp.$$$" and put that file in the place of
// "jwc_temp.txt", where the CAD reads it back.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "compose/text_lines.h"
#include "settings/text_settings.h"

namespace kobiran {

/// Input lines read at most; at this count the CAD gets the message record alone.
inline constexpr unsigned MAX_INTERCHANGE_LINES = 50000;
/// Bytes of the line buffer: lines are read in pieces of at most 254 bytes.
inline constexpr std::size_t INTERCHANGE_LINE_BUFFER = 255;

/// What the output pass works from.
struct OutputPassInput {
    std::string directory;           // Shift-JIS directory prefix of the two files; "" = current
    std::string_view composed_text;  // the composed text (up to its NUL)
    const TextLines* text_lines = nullptr;  // a multi-line pick, used when text_line_count > 0
    std::int16_t text_line_count = 0;
    TextSettings settings;
    std::int16_t leader_snap = 0;
};

/// True when the interchange file of `directory` (a Shift-JIS prefix, "" =
/// the current directory) can be opened for reading, as the output pass
/// opens it.
bool interchange_file_readable(const std::string& directory);

/// Runs the output pass; failure messages go to `error_stream`. Returns the
/// exit status: 0 when the interchange file was replaced with the records of
/// the text, 1 on a failure (nothing replaced) or when the interchange file
/// had too many lines (replaced by the message record).
int run_output_pass(const OutputPassInput& input, std::FILE* error_stream);

}  // namespace kobiran
