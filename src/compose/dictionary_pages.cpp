/*
 * Cuts a dictionary section into pages of rows and keeps a table of page starts, so that a page
 * can be read again by seeking. start_section puts the stream at the header and fills entry 0;
 * read_dict_page goes on from where the stream stands and adds the start of the next page;
 * turn_to_page seeks to such an entry first. The tables hold file positions while the stream
 * counts from base_offset, hence the conversion at each seek and tell.
 */
#include "compose/dictionary_pages.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace kobiran {
namespace {

constexpr int LAST_PAGE = DICT_PAGE_LIMIT - 1;

// Position 0 can be a real row position, the header on a file's first line, so a blank row is
// marked with -1.
void blank_rows(DictionaryPages& pages) {
    for (ListRow& row : pages.item_rows) row.fill('\0');
    pages.row_offset.fill(-1);
    pages.stop_offset = -1;
}

// A section was started under the dictionary's current opening and its
// stream is still open: only then may the stream be read or sought.
bool may_read(const Dictionary& d, const DictionaryPages& pages) {
    return d.dictionary_open() && pages.opening == d.opening && pages.known_pages > 0;
}

}  // namespace

// The tables are emptied before the checks, so a failed start leaves known_pages at 0 and later
// reads give blank pages, not rows of the former section.
int start_section(Dictionary& d, DictionaryPages& pages, int section) {
    pages.dict_page = 0;
    pages.dict_last_page = LAST_PAGE;
    pages.known_pages = 0;
    pages.section = -1;
    pages.opening = d.opening;
    pages.page_lines[0] = 0;
    if (!d.dictionary_open() || d.section_count <= 0) return -1;
    const int count = std::min(static_cast<int>(d.section_count), MAX_SECTIONS);
    // With 3 sections, 99 becomes 2 and -4 becomes 0. The return above for an empty dictionary
    // keeps the upper bound from falling below 0.
    const int used = std::clamp(section, 0, count - 1);
    const std::int64_t header = d.section_offset[static_cast<std::size_t>(used)];
    if (!d.stream.seek(header - d.base_offset)) return -1;
    pages.page_offset[0] = header;
    pages.known_pages = 1;
    pages.section = static_cast<std::int16_t>(used);
    return used;
}

int read_dict_page(Dictionary& d, DictionaryPages& pages, int page) {
    // Past the section's end the stream stands in the next section.
    if (page < 0 || page > LAST_PAGE || page > pages.dict_last_page) return PAGE_NOT_SHOWN;
    blank_rows(pages);
    if (!may_read(d, pages)) {
        // Making this the last page stops a caller that reads on page by page.
        pages.dict_last_page = static_cast<std::int16_t>(page);
        return PAGE_END_OF_FILE;
    }
    const auto p = static_cast<std::size_t>(page);
    // Where the page ended is known for certain only when it was read from its start.
    const bool from_start =
        page < pages.known_pages && d.stream.tell() == pages.page_offset[p] - d.base_offset;
    bool stopped = false;
    bool end_of_file = false;
    std::int16_t rows_read = 0;
    for (int r = 0; r < LIST_ROWS && !stopped; ++r) {
        ListRow& row = pages.item_rows[static_cast<std::size_t>(r)];
        const std::int64_t position = d.stream.tell() + d.base_offset;
        ++rows_read;
        if (!d.stream.read_line(row.data(), ROW_READ_LIMIT)) {
            stopped = end_of_file = true;
            row[0] = '\0';
            pages.dict_last_page = static_cast<std::int16_t>(page);
        } else if (row[0] == '/' && (r > 0 || page > 0)) {
            stopped = true;
            // A "//" line leaves dict_last_page alone, so the section goes on with the next page;
            // a header makes this page the last.
            if (row[1] != '/') pages.dict_last_page = static_cast<std::int16_t>(page);
            row.fill('\0');
            pages.stop_offset = position;
        } else {
            cut_shown_line_end(row);
            pages.row_offset[static_cast<std::size_t>(r)] = position;
        }
    }
    // Page 59 has no entry after it in the tables. When page 0 ends and the section goes on,
    // known_pages becomes 2; std::max keeps a larger count when an early page is read again.
    if (from_start && page < LAST_PAGE) {
        pages.page_offset[p + 1] = d.stream.tell() + d.base_offset;
        pages.page_lines[p + 1] = rows_read;
        // A next page exists only while the section goes on.
        if (pages.dict_last_page > page)
            pages.known_pages = std::max(pages.known_pages, static_cast<std::int16_t>(page + 2));
    }
    return end_of_file ? PAGE_END_OF_FILE : PAGE_READ;
}

int turn_to_page(Dictionary& d, DictionaryPages& pages, int page) {
    if (page < 0 || page > pages.dict_last_page || page >= pages.known_pages || !may_read(d, pages))
        return PAGE_NOT_SHOWN;
    if (!d.stream.seek(pages.page_offset[static_cast<std::size_t>(page)] - d.base_offset))
        return PAGE_NOT_SHOWN;
    pages.dict_page = static_cast<std::int16_t>(page);
    return read_dict_page(d, pages, page);
}

int load_section_pages(Dictionary& d, DictionaryPages& pages, int section, int last_page) {
    const int used = start_section(d, pages, section);
    int q = 0;
    for (;;) {
        // Page 0 is read even when start_section returned -1: the read then gives a blank page and
        // PAGE_END_OF_FILE, which ends the loop at q = 0.
        const int end = read_dict_page(d, pages, q);
        if (q >= last_page || end == PAGE_END_OF_FILE || q >= pages.dict_last_page) break;
        ++q;
    }
    pages.dict_page = static_cast<std::int16_t>(q);
    return used;
}

bool row_holds_unconverted(const Dictionary& d, const DictionaryPages& pages, int row) {
    if (row < 0 || row >= LIST_ROWS || pages.opening != d.opening) return false;
    const auto r = static_cast<std::size_t>(row);
    const std::int64_t position = pages.row_offset[r];
    if (position < 0) return false;
    const ListRow& text = pages.item_rows[r];
    return holds_unconverted(d, position - d.base_offset, strnlen(text.data(), text.size()));
}

const UnconvertedCharacter* unconverted_in_row(const Dictionary& d, const DictionaryPages& pages,
                                               int row) {
    if (!row_holds_unconverted(d, pages, row)) return nullptr;
    const auto r = static_cast<std::size_t>(row);
    const std::int64_t from = pages.row_offset[r] - d.base_offset;
    const std::size_t length = strnlen(pages.item_rows[r].data(), pages.item_rows[r].size());
    for (const UnconvertedCharacter& c : d.stream.unconverted()) {
        const auto at = static_cast<std::int64_t>(c.offset);
        // Tests whether two byte ranges overlap: for a row from 100 with length 20, a character at
        // 119 counts and one at 120 does not.
        if (at + static_cast<std::int64_t>(NO_SJIS_PLACEHOLDER.size()) > from &&
            at < from + static_cast<std::int64_t>(length))
            return &c;
    }
    return nullptr;
}

std::int32_t page_first_line(const Dictionary& d, const DictionaryPages& pages) {
    if (pages.section < 0 || pages.section >= MAX_SECTIONS) return 0;
    std::int32_t line = d.section_line[static_cast<std::size_t>(pages.section)];
    const int last = std::clamp(static_cast<int>(pages.dict_page), 0, LAST_PAGE);
    for (int p = 0; p <= last; ++p) line += pages.page_lines[static_cast<std::size_t>(p)];
    return line;
}

}  // namespace kobiran
