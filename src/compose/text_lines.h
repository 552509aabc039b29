#pragma once
// A multi-line pick of up to ten dictionary items; when one is active it
// replaces the composed text as the text placed in the drawing.
#include <array>

namespace kobiran {

inline constexpr int TEXT_LINE_ROWS = 10;
inline constexpr int TEXT_LINE_BYTES = 256;

/// Ten NUL-terminated Shift-JIS rows.
using TextLines = std::array<std::array<char, TEXT_LINE_BYTES>, TEXT_LINE_ROWS>;

}  // namespace kobiran
