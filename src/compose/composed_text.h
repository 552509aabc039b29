#pragma once
// The one line of Shift-JIS text the user composes during a run.
#include <array>
#include <cstdint>

namespace kobiran {

/// A character is accepted only while the text has at most this many bytes.
inline constexpr std::int16_t COMPOSE_INSERT_LIMIT = 65;
/// Width of the input line's text area, and the longest the text can get.
inline constexpr std::int16_t INPUT_TEXT_COLUMNS = 67;

struct ComposedText {
    std::array<char, 256> compose_buffer{};  // NUL-terminated Shift-JIS
    std::int16_t compose_length = 0;
    std::int16_t caret_index = -1;  // byte index of the caret; -1 = after the last character
};

}  // namespace kobiran
