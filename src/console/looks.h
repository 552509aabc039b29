#pragma once
// The looks the program draws in. Each is the attribute sequence the console
// takes (its colours and blink as the PC-98 console's escape sequences give
// them) and the renderer turns into the terminal's own; the floors above say
// which look a piece of the screen is drawn in, never its bytes. The bytes
// are what the screens are made of: a look that changes them changes every
// screen drawn in it.
#include <string_view>

namespace kobiran::look {

/// Every attribute off: white text on black.
inline constexpr std::string_view NORMAL = "\x1b[0m";
/// Red text on black: the notices of row 24, the title banner's marks.
inline constexpr std::string_view NOTICE = "\x1b[0;31m";
/// Red text, the other attributes kept: the title banner's marks.
inline constexpr std::string_view RED_TEXT = "\x1b[31m";
/// Yellow text on black: the wait for the history file's lock.
inline constexpr std::string_view WAITING = "\x1b[0;33m";

/// Black on cyan: a dictionary item row, a dictionary hit of the filter.
inline constexpr std::string_view ITEM = "\x1b[0;30;46m";
/// Black on green: the highlighted item row; a history row, a history hit.
inline constexpr std::string_view HIGHLIGHT = "\x1b[0;30;42m";
/// Black on yellow: the history row or the hit under the focus, the
/// filter's status, the key guide's title.
inline constexpr std::string_view FOCUS = "\x1b[0;30;43m";
/// Red on green, cyan and yellow: the part of a hit that matched, on a
/// history hit, a dictionary hit and the hit under the focus.
inline constexpr std::string_view MATCHED_ON_HIGHLIGHT = "\x1b[0;31;42m";
inline constexpr std::string_view MATCHED_ON_ITEM = "\x1b[0;31;46m";
inline constexpr std::string_view MATCHED_ON_FOCUS = "\x1b[0;31;43m";

/// On white: an index or section entry.
inline constexpr std::string_view ENTRY = "\x1b[0;47m";
/// On magenta: the index entry under the focus; the status line.
inline constexpr std::string_view MAGENTA_LABEL = "\x1b[0;45m";
/// On red: the section entry under the focus; the settings field's label.
inline constexpr std::string_view RED_LABEL = "\x1b[0;41m";
/// On cyan: the chosen index and section entries.
inline constexpr std::string_view CHOSEN = "\x1b[0;46m";

/// Black on white: the editor choice's title, the key guide's body.
inline constexpr std::string_view PANEL = "\x1b[0;30;47m";
/// Black on white, set over what is on: the input line's text.
inline constexpr std::string_view INPUT_FIELD = "\x1b[30;47m";
/// On blue, set over what is on: the editor name under the focus.
inline constexpr std::string_view BLUE_HIGHLIGHT = "\x1b[44m";
/// Blinking black on white: the start-up dictionary's mark.
inline constexpr std::string_view BLINK = "\x1b[47;30;5m";

/// Not a look: the whole screen cleared in the look that is on.
inline constexpr std::string_view CLEAR_SCREEN = "\x1b[2J";

}  // namespace kobiran::look
