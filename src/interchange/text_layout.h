#pragma once
// The output lines of a run: the composed text split at its line separators,
// or the rows of a multi-line pick, each with the flag that says whether the
// line gets its own connector from a leader.
#include <array>
#include <cstdint>
#include <string_view>

#include "compose/text_lines.h"

namespace kobiran {

/// The prepared lines (a working copy: the caller's pick is never changed).
struct TextLayout {
    TextLines rows{};                                       // NUL-terminated Shift-JIS
    std::array<std::int16_t, TEXT_LINE_ROWS> line_flags{};  // 1 = gets a connector
    std::int16_t last_flagged_line = 0;                     // highest flagged line; -1 when none is
    std::int16_t longest_line_length = 0;                   // bytes of the longest prepared line
};

/// Fills `layout` from the pick (when pick_count is above 0; at most ten rows
/// are used) or else from the composed text, and returns the number of lines
/// to place (0 = nothing). A composed text is read up to its first NUL, CR or
/// LF, at most 256 bytes; a line keeps at most 255 bytes.
std::int16_t prepare_text_lines(std::string_view composed_text, const TextLines* pick,
                                std::int16_t pick_count, TextLayout& layout);

}  // namespace kobiran
