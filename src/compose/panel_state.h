#pragma once
// The lists below the input line: the rows they are shown from and the page
// limits. The history list keeps its state in compose/history_list.h, the
// dictionary panels theirs in compose/dictionary_panels.h.
#include <array>

#include "compose/list_row.h"
#include "screen/screen_map.h"

namespace kobiran {

inline constexpr int ROW_READ_LIMIT = 128;     // a list row holds at most 127 bytes of its line
inline constexpr int HISTORY_PAGE_LIMIT = 30;  // history pages 0..29
inline constexpr int DICT_PAGE_LIMIT = 60;     // dictionary pages 0..59

using ListRows = std::array<ListRow, LIST_ROWS>;

/// Row buffer (0..19) of a list index; a negative index is brought into range
/// instead of reading before the table.
constexpr int list_row_of(int index) {
    return ((index % LIST_ROWS) + LIST_ROWS) % LIST_ROWS;
}

}  // namespace kobiran
