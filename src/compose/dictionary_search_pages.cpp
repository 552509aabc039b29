#include "compose/dictionary_search_pages.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "compose/list_row.h"
#include "compose/panel_state.h"

namespace kobiran {
namespace {

/// The page reader's pieces of the text from a position on: plain lines
/// (most of them) are taken whole, in runs, without looking at their bytes;
/// any other piece is read as the reader reads it.
class RowReader {
  public:
    RowReader(const DictionaryText& text, std::uint32_t pos)
        : text_(text), pos_(pos), line_(line_of(text, pos)) {
        if (text_.line_count() > 0 && text_.line_start[line_ + 1] <= pos_) ++line_;
        other_ = next_other_line(text_, line_);
    }

    /// The plain lines from here on before the next line that is not
    /// plain: each of them is a row of its own.
    std::size_t plain_run() const { return at_line_start() ? other_ - line_ : 0; }
    /// The line where the stream stands (at its start when plain_run() > 0).
    std::size_t line() const { return line_; }
    /// Passes over `count` plain lines (at most plain_run()).
    void pass_plain(std::size_t count) {
        line_ += count;
        pos_ = text_.line_start[line_];
    }

    /// The next piece, false at the end of the text (the stream then stands
    /// after any CR bytes that were left). first() and second() are the
    /// piece's first two bytes as the row buffer holds them.
    bool next(TextPiece& piece) {
        std::array<char, ROW_READ_LIMIT> bytes{};
        const bool read = read_text_piece(text_, pos_, bytes.size(), piece, bytes.data());
        first_ = bytes[0];
        second_ = bytes[1];
        pos_ = piece.end;
        const std::size_t lines = text_.line_count();
        while (line_ < lines && text_.line_start[line_ + 1] <= pos_) ++line_;
        if (line_ > other_) other_ = next_other_line(text_, line_);
        return read;
    }
    std::uint32_t pos() const { return pos_; }
    char first() const { return first_; }
    char second() const { return second_; }

  private:
    bool at_line_start() const {
        return line_ < text_.line_count() && text_.line_start[line_] == pos_;
    }

    const DictionaryText& text_;
    std::uint32_t pos_;
    std::size_t line_;   // the line that holds pos_ (line_count() at the end)
    std::size_t other_;  // the first line from line_ on that is not plain
    char first_ = '\0';
    char second_ = '\0';
};

}  // namespace

std::uint32_t row_start(const DictionaryText& text, const SectionPageMap& map, int i) {
    const auto page = static_cast<std::size_t>(i / LIST_ROWS);
    const int r = i % LIST_ROWS;
    if (r < map.plain_rows[page]) return text.line_start[map.first_line[page] + static_cast<std::size_t>(r)];
    return map.other_row_start[static_cast<std::size_t>(i)];
}

std::uint32_t row_end(const DictionaryText& text, const SectionPageMap& map, int i) {
    const auto page = static_cast<std::size_t>(i / LIST_ROWS);
    const int r = i % LIST_ROWS;
    if (r < map.plain_rows[page])
        return text.line_start[map.first_line[page] + static_cast<std::size_t>(r) + 1];
    return map.other_row_end[static_cast<std::size_t>(i)];
}

bool row_is_item(const SectionPageMap& map, int i) {
    return i % LIST_ROWS < map.plain_rows[static_cast<std::size_t>(i / LIST_ROWS)] ||
           map.other_is_item[static_cast<std::size_t>(i)];
}

bool map_section_pages(const Dictionary& d, int section, SectionPageMap& map) {
    map.section = -1;
    map.page_count = 0;
    const DictionaryText& text = d.text;
    if (!text.held || !d.dictionary_open() || section < 0 ||
        section >= std::min(static_cast<int>(d.section_count), MAX_SECTIONS))
        return false;
    // Where start_section puts the stream, as a position in the text.
    const std::int64_t header =
        d.section_offset[static_cast<std::size_t>(section)] - d.base_offset - text.start;
    if (header < 0 || header > static_cast<std::int64_t>(text.length)) return false;

    RowReader reader(text, static_cast<std::uint32_t>(header));
    int last_page = DICT_PAGE_LIMIT - 1;
    for (int page = 0; page < DICT_PAGE_LIMIT; ++page) {
        const auto pg = static_cast<std::size_t>(page);
        map.page_start[pg] = reader.pos();
        bool stopped = false;
        bool end_of_file = false;
        std::int16_t rows_read = 0;
        // A run of plain lines at the top of the page: items, one a row,
        // none ending the page, taken by their line numbers alone.
        const std::size_t prefix = std::min(reader.plain_run(), static_cast<std::size_t>(LIST_ROWS));
        map.first_line[pg] = static_cast<std::uint32_t>(reader.line());
        map.plain_rows[pg] = static_cast<std::int16_t>(prefix);
        if (prefix > 0) reader.pass_plain(prefix);
        rows_read = static_cast<std::int16_t>(prefix);
        for (int r = static_cast<int>(prefix); r < LIST_ROWS; ++r) {
            const auto i = static_cast<std::size_t>(page * LIST_ROWS + r);
            if (stopped) {
                map.other_is_item[i] = false;
                map.other_row_start[i] = map.other_row_end[i] = reader.pos();
                continue;
            }
            // A run of plain lines further down the page.
            const std::size_t run = std::min(reader.plain_run(), static_cast<std::size_t>(LIST_ROWS - r));
            if (run > 0) {
                const std::uint32_t* starts = text.line_start.data() + reader.line();
                for (std::size_t k = 0; k < run; ++k) {
                    map.other_row_start[i + k] = starts[k];
                    map.other_row_end[i + k] = starts[k + 1];
                    map.other_is_item[i + k] = true;
                }
                reader.pass_plain(run);
                rows_read = static_cast<std::int16_t>(rows_read + run);
                r += static_cast<int>(run) - 1;
                continue;
            }
            ++rows_read;
            const std::uint32_t before = reader.pos();
            TextPiece piece;
            map.other_is_item[i] = false;
            if (!reader.next(piece)) {
                stopped = end_of_file = true;
                last_page = page;
            } else if (reader.first() == '/' && (r > 0 || page > 0)) {
                // A page break ends the page, the next header the section.
                stopped = true;
                if (reader.second() != '/') last_page = page;
            } else {
                map.other_is_item[i] = true;
            }
            map.other_row_start[i] = before;
            map.other_row_end[i] = reader.pos();
        }
        map.page_rows[pg] = rows_read;
        map.page_start[pg + 1] = reader.pos();
        if (end_of_file || page >= last_page) {
            map.page_count = page + 1;
            map.end_of_file = end_of_file;
            break;
        }
    }
    map.section = section;
    return true;
}

bool mapped_row_contains(const Dictionary& d, const SectionPageMap& map, int row,
                         std::string_view pattern) {
    if (row < 0 || row >= map.page_count * LIST_ROWS) return false;
    // A row that is no item reads as empty: only the empty text is in it.
    if (!row_is_item(map, row)) return pattern.empty();
    // The row as the page reader fills it and drawing leaves it.
    ListRow bytes{};
    TextPiece piece;
    read_text_piece(d.text, row_start(d.text, map, row), ROW_READ_LIMIT, piece, bytes.data());
    cut_shown_line_end(bytes);
    return line_contains_text(std::string_view(bytes.data(), strnlen(bytes.data(), bytes.size())),
                              pattern);
}

namespace {

/// The row that holds text position `at` (the last row that starts at or
/// before it; rows that cover nothing start where the next one does), from
/// row `from` on.
int row_at(const DictionaryText& text, const SectionPageMap& map, int from, std::uint32_t at) {
    const auto pages_end = map.page_start.begin() + map.page_count;
    int page = static_cast<int>(std::upper_bound(map.page_start.begin(), pages_end, at) -
                                map.page_start.begin()) - 1;
    page = std::max(page, from / LIST_ROWS);
    const auto pg = static_cast<std::size_t>(page);
    const int first = page * LIST_ROWS;
    // Past the plain rows: the rows written out, looked at one by one.
    const int plain = map.plain_rows[pg];
    const auto lines = text.line_start.begin() + map.first_line[pg];
    if (plain == 0 || at >= lines[plain]) {
        int i = std::max(first + plain, from);
        while (i + 1 < first + LIST_ROWS && map.other_row_start[static_cast<std::size_t>(i + 1)] <= at) ++i;
        return i;
    }
    const int r = static_cast<int>(std::upper_bound(lines, lines + plain, at) - lines) - 1;
    return std::max(first + r, from);
}

}  // namespace

int next_matching_row(const Dictionary& d, const SectionPageMap& map, int from,
                      std::string_view pattern) {
    const int rows = map.page_count * LIST_ROWS;
    if (from < 0) from = 0;
    if (pattern.empty()) return from < rows ? from : -1;  // in every row
    if (!bytes_show_every_match(d.text, pattern)) {
        for (int i = from; i < rows; ++i)
            if (mapped_row_contains(d, map, i, pattern)) return i;
        return -1;
    }
    if (from >= rows) return -1;
    const std::uint32_t end = map.page_start[static_cast<std::size_t>(map.page_count)];
    std::uint32_t at = row_start(d.text, map, from);
    int i = from;
    for (;;) {
        at = find_in_text(d.text, at, end, pattern);
        if (at >= end) return -1;
        // The row that holds the bytes found.
        i = row_at(d.text, map, i, at);
        if (mapped_row_contains(d, map, i, pattern)) return i;
        // No match anywhere in that row: on from the next.
        at = row_end(d.text, map, i);
        ++i;
        if (i >= rows) return -1;
    }
}

bool turn_to_mapped_page(Dictionary& d, DictionaryPages& pages, const SectionPageMap& map,
                         int page) {
    if (map.section < 0 || page < 0 || page >= map.page_count || pages.section != map.section ||
        pages.opening != d.opening || pages.known_pages < 1 || !d.dictionary_open())
        return false;
    for (int q = 0; q < page; ++q) {
        const auto next = static_cast<std::size_t>(q + 1);
        pages.page_offset[next] = d.text.start + map.page_start[next] + d.base_offset;
        pages.page_lines[next] = map.page_rows[static_cast<std::size_t>(q)];
    }
    // No page before this one ended the section.
    pages.known_pages = static_cast<std::int16_t>(page + 1);
    pages.dict_last_page = DICT_PAGE_LIMIT - 1;
    pages.dict_page = static_cast<std::int16_t>(page);
    return d.stream.seek(pages.page_offset[static_cast<std::size_t>(page)] - d.base_offset);
}

}  // namespace kobiran
