// Helpers the key handlers share for the history list.
#include "navigation/list_focus.h"

#include <cstring>

#include "compose/history_list.h"
#include "console/screen_output.h"

namespace kobiran {

std::string_view history_line(const Program& p, int index) {
    const auto& row = p.history_list.history_rows[static_cast<std::size_t>(list_row_of(index))];
    return {row.data(), strnlen(row.data(), row.size())};
}

void draw_history_row_at(Program& p, int index, bool highlighted) {
    locate(p.con, TEXT_COLUMN, LIST_TOP_ROW + list_row_of(index));
    draw_history_row(p, index, highlighted);
}

void show_history_page_again(Program& p, int page, int col, int row) {
    if (page < 0 || page >= HISTORY_PAGE_LIMIT) return;
    // Positions are remembered from the stream and sought back counted from
    // the start of the file.
    const std::int64_t start = p.history_list.history_page_offset[static_cast<std::size_t>(page)];
    p.history.history_stream.seek(start - p.history.history_base_offset);
    show_history_page(p, page);
    locate(p.con, col, row);
}

}  // namespace kobiran
