#pragma once
// The history list in the list panel: pages of 20 lines of "history.txt",
// read from the history stream, with the table of where each page starts so
// that a page can be sought back and shown again.
#include <array>
#include <cstdint>
#include <string_view>

#include "compose/panel_state.h"
#include "console/console.h"
#include "dos/text_stream.h"

namespace kobiran {

struct HistoryListState {
    /// The list of a history read in `files`.
    explicit HistoryListState(FileEnvironment& files) : history_stream(files) {}

    /// "history.txt", open for reading during the whole run.
    DosTextReader history_stream;
    /// The stream position of the start of the file; positions in the page
    /// table are sought back counted from it.
    std::int64_t history_base_offset = 0;
    ListRows history_rows{};
    std::int16_t history_selected = 0;
    std::int16_t history_page = 0;
    std::int16_t history_last_page = HISTORY_PAGE_LIMIT - 1;
    /// Entry 0: position of the first line after the settings line; entry p + 1:
    /// the position at which history page p ended.
    std::array<std::int32_t, HISTORY_PAGE_LIMIT> history_page_offset{};
};

/// Starts the paging with the stream standing on the first history line:
/// the start of the file at `base_offset`, page 0 beginning here, the first
/// line of page 0 selected and the end of the list not yet known.
void start_history_list(HistoryListState& list, std::int64_t base_offset);
/// Seeks the history stream back to the start of `page` (0..29; others do
/// nothing and answer false).
bool seek_history_page(HistoryListState& list, int page);

/// Reads the next 20 lines of history_stream from where it stands and shows
/// them as page `page` (0..29; other values do nothing), with the page
/// indicator (draw_page_indicator with `panel_mode`).
void show_history_page(Console& con, HistoryListState& list, PanelMode panel_mode, int page);
/// Seeks the history stream back to the start of `page` (0..29; others do
/// nothing), shows that page and puts the focus back at (col, row).
void show_history_page_again(Console& con, HistoryListState& list, PanelMode panel_mode,
                             int page, int col, int row);
/// Prints row (index mod 20) of history_rows at the current position,
/// normal or highlighted, as list_row_image shows it; the line end the image
/// shows as a blank is cut out of the row (cut_shown_line_end).
void draw_history_row(Console& con, HistoryListState& list, int index, bool highlighted);
/// Puts the cursor at (11, 4 + index mod 20) and draws that history row
/// normal or highlighted; the focus is left on the row.
void draw_history_row_at(Console& con, HistoryListState& list, int index, bool highlighted);
/// The history line of a list index as a string: its row up to the first NUL.
std::string_view history_line(const HistoryListState& list, int index);
/// The page indicator at column 72 of row 24, in the colours of the history
/// list while `panel_mode` is PanelMode::history, else in those of the dictionary.
void draw_page_indicator(Console& con, PanelMode panel_mode, int page);

}  // namespace kobiran
