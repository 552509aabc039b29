#include "compose/history_list.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "compose/list_row.h"
#include "console/screen_output.h"
#include "dos/c_format.h"
#include "program.h"

namespace kobiran {
namespace {

constexpr const char* HISTORY_ROW_NORMAL = "\x1b[0;30;42m";
constexpr const char* HISTORY_ROW_HIGHLIGHTED = "\x1b[0;30;43m";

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
    const std::int64_t start = list.history_page_offset[static_cast<std::size_t>(page)];
    return list.history_stream.seek(start - list.history_base_offset);
}

void draw_history_row(Program& p, int index, bool highlighted) {
    put_text(p.con, highlighted ? HISTORY_ROW_HIGHLIGHTED : HISTORY_ROW_NORMAL);
    // Drawn, a row stands without the line end it shows as a blank.
    ListRow& row = history_row(p.history_list, index);
    cut_shown_line_end(row);
    put_plain_text(p.con, list_row_image(row).data());
}

void draw_history_row_at(Program& p, int index, bool highlighted) {
    locate(p.con, TEXT_COLUMN, LIST_TOP_ROW + list_row_of(index));
    draw_history_row(p, index, highlighted);
}

std::string_view history_line(const Program& p, int index) {
    const auto& row = p.history_list.history_rows[static_cast<std::size_t>(list_row_of(index))];
    return {row.data(), strnlen(row.data(), row.size())};
}

void show_history_page(Program& p, int page) {
    if (page < 0 || page >= HISTORY_PAGE_LIMIT) return;
    HistoryListState& list = p.history_list;
    DosTextReader& in = list.history_stream;
    locate(p.con, TEXT_COLUMN, LIST_TOP_ROW);
    for (int r = 0; r < LIST_ROWS; ++r) {
        auto& row = list.history_rows[static_cast<std::size_t>(r)];
        if (!in.read_line(row.data(), ROW_READ_LIMIT)) {
            row[0] = '\0';
            list.history_last_page = static_cast<std::int16_t>(page);
        }
        draw_history_row(p, r, false);
        locate(p.con, p.con.cursor.col, p.con.cursor.row + 1);
    }
    if (page < HISTORY_PAGE_LIMIT - 1)
        list.history_page_offset[static_cast<std::size_t>(page + 1)] =
            static_cast<std::int32_t>(in.tell());
    draw_page_indicator(p, page);
}

void show_history_page_again(Program& p, int page, int col, int row) {
    if (page < 0 || page >= HISTORY_PAGE_LIMIT) return;
    seek_history_page(p.history_list, page);
    show_history_page(p, page);
    locate(p.con, col, row);
}

void draw_page_indicator(Program& p, int page) {
    locate(p.con, PAGE_INDICATOR_COLUMN, NOTICE_ROW);
    const bool history = p.map.panel_mode == PANEL_HISTORY;
    put_text(p.con, history ? "\x1b[0;30;42m" : "\x1b[0;30;46m");
    put_text(p.con, c_format("%2d/%2d ", page + 1, history ? HISTORY_PAGE_LIMIT : DICT_PAGE_LIMIT));
}

}  // namespace kobiran
