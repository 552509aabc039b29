#pragma once
// The lists below the input line: the rows they are shown from, and the
// dictionary panels (index column, section column, item list) with their
// paging tables. The history list keeps its own state (compose/history_list.h).
#include <array>
#include <cstdint>

#include "compose/list_row.h"
#include "navigation/screen_map.h"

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

struct DictionaryPanelState {
    ListRows item_rows{};
    std::int16_t index_entry = 0;
    std::int16_t section_index = 0;
    std::int16_t section_count = 0;
    std::int16_t dict_page = 0;
    std::int16_t dict_last_page = DICT_PAGE_LIMIT - 1;
    std::int16_t item_selected = 0;
    std::array<std::int32_t, DICT_PAGE_LIMIT> page_offset{};
    std::array<std::int16_t, DICT_PAGE_LIMIT> page_lines{};
};

}  // namespace kobiran
