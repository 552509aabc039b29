#pragma once
// The lists below the input line: the history list and the dictionary
// panels (index column, section column, item list), with their paging tables.
#include <array>
#include <cstdint>

#include "navigation/screen_map.h"

namespace kobiran {

inline constexpr int ROW_READ_LIMIT = 128;     // a list row holds at most 127 bytes of its line
inline constexpr int HISTORY_PAGE_LIMIT = 30;  // history pages 0..29
inline constexpr int DICT_PAGE_LIMIT = 60;     // dictionary pages 0..59

using ListRows = std::array<std::array<char, 256>, LIST_ROWS>;

struct HistoryListState {
    ListRows history_rows{};
    std::int16_t history_selected = 0;
    std::int16_t history_page = 0;
    std::int16_t history_last_page = HISTORY_PAGE_LIMIT - 1;
    /// Entry 0: position of the first line after the settings line; entry p + 1:
    /// the position at which history page p ended.
    std::array<std::int32_t, HISTORY_PAGE_LIMIT> history_page_offset{};
};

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
