#pragma once
// The pages of one section worked out on the held text of the open
// dictionary (dictionary_search_text.h) without reading or drawing them: where
// each page starts and ends, how many rows it reads, where each of its item
// rows lies in the text. The search passes over pages with it, finds the
// rows that contain the composed text, and puts the page tables where
// reading the pages one after the other would have left them whenever a page
// has to be shown.
#include <array>
#include <cstdint>
#include <string_view>

#include "compose/dictionary_file.h"
#include "compose/dictionary_pages.h"

namespace kobiran {

/// Rows a section can show: 20 on each of its 60 pages.
inline constexpr int SECTION_ROW_LIMIT = DICT_PAGE_LIMIT * LIST_ROWS;

/// The pages of a section as read_dict_page reads them from the section's
/// header on, page after page, up to the page that holds the section's end
/// (or the end of the file), or up to the 60th.
struct SectionPageMap {
    /// The section mapped, or -1 when there is none (nothing held).
    int section = -1;
    /// The pages 0 .. page_count - 1 that the section shows (1 to 60).
    int page_count = 0;
    /// The last page met the end of the file.
    bool end_of_file = false;
    /// Text positions: page p starts at page_start[p] and ends at page_start[p + 1].
    std::array<std::uint32_t, DICT_PAGE_LIMIT + 1> page_start{};
    /// The rows read for page p, the row that ended it included (`page_lines`).
    std::array<std::int16_t, DICT_PAGE_LIMIT> page_rows{};
    /// Row i (page * 20 + row) covers [row_start(i), row_end(i)) of the text;
    /// the rows follow each other without a gap. Only item rows show text:
    /// the line that ended a page and the blank rows after it are no items.
    /// Most rows are plain lines (is_plain_line), one a row: the first
    /// plain_rows[p] rows of page p are the lines from first_line[p] on, all
    /// items, and are not written out; the rows after them are, in the
    /// tables below (their entries for the plain rows are left as they were).
    std::array<std::uint32_t, DICT_PAGE_LIMIT> first_line{};
    std::array<std::int16_t, DICT_PAGE_LIMIT> plain_rows{};
    std::array<std::uint32_t, SECTION_ROW_LIMIT> other_row_start{};
    std::array<std::uint32_t, SECTION_ROW_LIMIT> other_row_end{};
    std::array<bool, SECTION_ROW_LIMIT> other_is_item{};
};

/// Where row i of the map (0 .. page_count * 20 - 1) starts and ends in the
/// held text, and whether it is an item.
std::uint32_t row_start(const DictionaryText& text, const SectionPageMap& map, int i);
std::uint32_t row_end(const DictionaryText& text, const SectionPageMap& map, int i);
bool row_is_item(const SectionPageMap& map, int i);

/// Maps section `section` (0 .. section_count - 1) of the open dictionary,
/// whose text must be held. False, with map.section -1, when it is not held
/// or has no such section.
bool map_section_pages(const Dictionary& d, int section, SectionPageMap& map);

/// True when item row `row` (page * 20 + row) of the map contains `pattern`
/// as the page reader's row shows it once drawn (list_row.h), on a
/// character boundary (line_contains_text).
bool mapped_row_contains(const Dictionary& d, const SectionPageMap& map, int row,
                         std::string_view pattern);

/// The first item row from row `from` on (page * 20 + row) that contains
/// `pattern` (mapped_row_contains), or -1 when no row of the section's pages
/// does. Looks only at the rows whose bytes show the pattern where that
/// finds every match (bytes_show_every_match), else at every row.
int next_matching_row(const Dictionary& d, const SectionPageMap& map, int from,
                      std::string_view pattern);

/// Puts `pages` (started on the mapped section by start_section) where
/// reading pages 0 .. page - 1 from the header would have left its tables,
/// with `page` as `dict_page` and the stream at its start, so that
/// read_dict_page(page) reads it as it would have in turn. False when the
/// page is not one of the map's or the stream cannot be moved.
bool turn_to_mapped_page(Dictionary& d, DictionaryPages& pages, const SectionPageMap& map,
                         int page);

}  // namespace kobiran
