#pragma once
// The composed-text subsystem's own Shift-JIS texts, each beside its
// readable form.
#include <string_view>

namespace kobiran {

/// "文字入力：": the label of the input line, columns 1 to 10 of row 3.
inline constexpr std::string_view INPUT_LINE_LABEL = "\x95\xb6\x8e\x9a\x93\xfc\x97\xcd\x81\x46";

}  // namespace kobiran
