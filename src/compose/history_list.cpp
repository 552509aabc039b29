/*
 * Shows a text stream as pages of rows and finds earlier pages again through a table of stream
 * positions. start_history_list fills entry 0, and showing page p fills entry p + 1 once its rows
 * are read, so a page can be sought after the one before it has been shown. The rows stay in the
 * list state, where one can be redrawn or read as a string without touching the stream.
 */
#include "compose/history_list.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "compose/list_row.h"
#include "console/looks.h"
#include "console/screen_output.h"
#include "dos/c_format.h"

namespace kobiran {
namespace {

constexpr std::string_view HISTORY_ROW_NORMAL = look::HIGHLIGHT;
constexpr std::string_view HISTORY_ROW_HIGHLIGHTED = look::FOCUS;

ListRow& history_row(HistoryListState& list, int index) {
    return list.history_rows[static_cast<std::size_t>(list_row_of(index))];
}

}  // namespace

void start_history_list(HistoryListState& list, std::int64_t base_offset) {
    list.history_base_offset = base_offset;
    list.history_page_offset[0] = static_cast<std::int32_t>(list.history_stream.tell());
    list.history_selected = 0;
    list.history_page = 0;
    list.history_last_page = HISTORY_PAGE_LIMIT - 1;
}

bool seek_history_page(HistoryListState& list, int page) {
    if (page < 0 || page >= HISTORY_PAGE_LIMIT) return false;
    // Table entries are tell() positions, while the seek counts from the start of the file: with a
    // base of 100, a page recorded at 340 is sought at 240.
    const std::int64_t start = list.history_page_offset[static_cast<std::size_t>(page)];
    return list.history_stream.seek(start - list.history_base_offset);
}

void draw_history_row(Console& con, HistoryListState& list, int index, bool highlighted) {
    put_text(con, highlighted ? HISTORY_ROW_HIGHLIGHTED : HISTORY_ROW_NORMAL);
    // Drawn, a row stands without the line end it shows as a blank.
    ListRow& row = history_row(list, index);
    cut_shown_line_end(row);
    put_plain_text(con, list_row_image(row).data());
}

void draw_history_row_at(Console& con, HistoryListState& list, int index, bool highlighted) {
    locate(con, TEXT_COLUMN, LIST_TOP_ROW + list_row_of(index));
    draw_history_row(con, list, index, highlighted);
}

// The view points into the row itself, so it holds only until the next page is read over it.
std::string_view history_line(const HistoryListState& list, int index) {
    const auto& row = list.history_rows[static_cast<std::size_t>(list_row_of(index))];
    return {row.data(), strnlen(row.data(), row.size())};
}

void show_history_page(Console& con, HistoryListState& list, PanelMode panel_mode, int page) {
    if (page < 0 || page >= HISTORY_PAGE_LIMIT) return;
    DosTextReader& in = list.history_stream;
    locate(con, TEXT_COLUMN, LIST_TOP_ROW);
    for (int r = 0; r < LIST_ROWS; ++r) {
        auto& row = list.history_rows[static_cast<std::size_t>(r)];
        // A failed read empties the row, which is still drawn, and makes this the last page. With
        // 40 lines, pages 0 and 1 fill completely, so page 2, with no lines, becomes the last.
        if (!in.read_line(row.data(), ROW_READ_LIMIT)) {
            row[0] = '\0';
            list.history_last_page = static_cast<std::int16_t>(page);
        }
        draw_history_row(con, list, r, false);
        locate(con, con.cursor.col, con.cursor.row + 1);
    }
    // Page 29 has no successor in the table; writing entry 30 would go past its end.
    if (page < HISTORY_PAGE_LIMIT - 1)
        list.history_page_offset[static_cast<std::size_t>(page + 1)] =
            static_cast<std::int32_t>(in.tell());
    draw_page_indicator(con, panel_mode, page);
}

void show_history_page_again(Console& con, HistoryListState& list, PanelMode panel_mode,
                             int page, int col, int row) {
    if (page < 0 || page >= HISTORY_PAGE_LIMIT) return;
    seek_history_page(list, page);
    show_history_page(con, list, panel_mode, page);
    // Showing the page leaves the cursor at the page indicator, so the focus is set last.
    locate(con, col, row);
}

void draw_page_indicator(Console& con, PanelMode panel_mode, int page) {
    locate(con, PAGE_INDICATOR_COLUMN, NOTICE_ROW);
    const bool history = panel_mode == PanelMode::history;
    put_text(con, history ? look::HIGHLIGHT : look::ITEM);
    // Pages count from 0 but are shown from 1: history page 0 prints " 1/30 ".
    put_text(con, c_format("%2d/%2d ", page + 1, history ? HISTORY_PAGE_LIMIT : DICT_PAGE_LIMIT));
}

}  // namespace kobiran
