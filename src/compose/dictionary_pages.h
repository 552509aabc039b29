#pragma once
// The pages of one section of the open dictionary: read strictly forward, 20
// rows at a time, from where the stream stands; the start of every page read
// is remembered, so that paging back seeks instead of reading the file again.
// A page ends after 20 rows, at a "//" line (never shown) or at the next
// section's header; a section has at most 60 pages. Nothing here draws.
#include <array>
#include <cstdint>

#include "compose/dictionary_file.h"
#include "compose/list_row.h"
#include "compose/panel_state.h"

namespace kobiran {

/// Results of reading a page (`show_dict_page`).
inline constexpr int PAGE_READ = 0;
inline constexpr int PAGE_END_OF_FILE = 1;
inline constexpr int PAGE_NOT_SHOWN = 2;  // page outside 0..59, or its start unknown

/// The page tables of the current section and the rows of the page read last.
struct DictionaryPages {
    /// `item_rows`: the rows of the page read last, as they stand once drawn
    /// (list_row.h: a line shorter than 66 bytes has lost its line feed).
    std::array<ListRow, LIST_ROWS> item_rows{};
    /// The stream position each row's line was read from; -1 for a blank row.
    std::array<std::int64_t, LIST_ROWS> row_offset{};
    /// The position of the line that ended the page read last before its 20
    /// rows (a "//" line or the next section's header), or -1.
    std::int64_t stop_offset = -1;
    /// The section the tables describe (in range), or -1 for none.
    std::int16_t section = -1;
    /// `dict_page`: the page of the section on the screen.
    std::int16_t dict_page = 0;
    /// `dict_last_page`: 59 until the page holding the section's end has been
    /// read, then that page's number.
    std::int16_t dict_last_page = DICT_PAGE_LIMIT - 1;
    /// `page_offset`: entry 0 the header's position, entry p + 1 where page p ended.
    std::array<std::int64_t, DICT_PAGE_LIMIT> page_offset{};
    /// `page_lines`: entry 0 is 0, entry p + 1 the rows read for page p (the
    /// row that ended the page included).
    std::array<std::int16_t, DICT_PAGE_LIMIT> page_lines{};
    /// Pages 0 .. known_pages - 1 have their start in page_offset.
    std::int16_t known_pages = 0;
    /// The opening of the dictionary (Dictionary::opening) the positions belong to.
    std::uint32_t opening = 0;
};

/// The first steps of loading a section: `dict_page` 0, `dict_last_page` 59,
/// the stream sought to the section's header, entry 0 of `page_offset` set.
/// A section outside 0..section_count - 1 is taken as the nearest one. Returns
/// the section used, or -1 when the dictionary is closed or has no sections
/// (then every page read is blank and nothing is read from any file).
int start_section(Dictionary& d, DictionaryPages& pages, int section);

/// `show_dict_page(p)` without the drawing: reads the next 20 rows from where
/// the stream stands into `item_rows` as page p. Page 0's first row is the
/// header itself; on any other row a "//" line ends the page and a header
/// ends the section (`dict_last_page` := p); the end of the file does both.
/// Rows after the end are blank. Records where the page ended and how many
/// rows it read (for p below 59) when the page was read from its remembered
/// start. Returns PAGE_END_OF_FILE when the end of the file was met,
/// PAGE_NOT_SHOWN (nothing read or changed) for p outside 0..59 or past the
/// section's known end (`dict_last_page`), else PAGE_READ. Without a section
/// started under the dictionary's current opening it reads nothing: the page
/// is blank and the end of the section.
int read_dict_page(Dictionary& d, DictionaryPages& pages, int page);

/// Shows page p again or another page: seeks to its remembered start, reads
/// it and makes it `dict_page`. A page whose start is not known (never reached
/// by reading forward under the current opening, or past `dict_last_page`)
/// is not shown: PAGE_NOT_SHOWN, nothing changes.
int turn_to_page(Dictionary& d, DictionaryPages& pages, int page);

/// `load_section_pages(n)`: starts the section and reads its pages 0 to n in
/// turn, stopping early at the end of the section or of the file; the last
/// page read is `dict_page` and its rows are in `item_rows`. Returns the
/// section used (start_section).
int load_section_pages(Dictionary& d, DictionaryPages& pages, int section, int last_page);

/// True when row r of the page read last holds a character of the file that
/// has no Shift-JIS form (shown as its placeholder): such a row is never
/// taken into the text. False for a blank row.
bool row_holds_unconverted(const Dictionary& d, const DictionaryPages& pages, int row);

/// The first character with no Shift-JIS form within row r of the page read
/// last, or nullptr when the row holds none.
const UnconvertedCharacter* unconverted_in_row(const Dictionary& d, const DictionaryPages& pages,
                                               int row);

/// The line of the file (as the indexing reader counts, from 1) of the first
/// row of page `dict_page`: the header's line plus the rows of the earlier
/// pages. 0 without a section.
std::int32_t page_first_line(const Dictionary& d, const DictionaryPages& pages);

}  // namespace kobiran
