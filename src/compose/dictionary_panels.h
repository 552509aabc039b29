#pragma once
// The dictionary panels below the input line: the index column of the twelve
// dictionaries (column 1), the section column of the open dictionary
// (column 6) and the list panel with the items of the current section, one
// page of 20 rows at a time (column 11). The file and its section tables are
// the Dictionary's, the pages and their tables the DictionaryPages'; this
// panel adds only where the user stands in it.
#include <cstdint>
#include <string>
#include <string_view>

#include "compose/dictionary_file.h"
#include "compose/dictionary_pages.h"
#include "console/console.h"
#include "screen/screen_map.h"

namespace kobiran {

/// Marks of the index and section entries.
inline constexpr int MARK_NORMAL = 0;
inline constexpr int MARK_FOCUS = 1;   // the entry under the focus
inline constexpr int MARK_CHOSEN = 2;  // the open dictionary, the section on show

struct DictionaryPanelState {
    /// The panels of dictionaries read in `files`.
    explicit DictionaryPanelState(FileEnvironment& files) : dictionary(files) {}

    /// The open file and its section tables; `index_entry` and
    /// `section_count` live here.
    Dictionary dictionary;
    /// The pages of the current section: `item_rows`, `dict_page`,
    /// `dict_last_page`, `page_offset`, `page_lines`.
    DictionaryPages pages;
    /// `section_index`: the section entry under the focus or on show.
    std::int16_t section_index = 0;
    /// `item_selected`: the highlighted item, as page * 20 + row.
    std::int16_t item_selected = 0;
    /// True once a dictionary was opened (or tried) in this run: only then is
    /// the position written back as the one to resume at.
    bool opened_in_run = false;
    /// The message of the last opening ("Cannot open file: ...", the
    /// no-header notice) not yet shown; shown_dictionary_message draws it.
    std::string pending_message;
};

/// `draw_index_column`: the 12 index entries at column 1, rows 4 to 15, all
/// normal; the focus is put at (1, 4).
void draw_index_column(Console& con);
/// `mark_index_entry(i, mark)`: entry i (0..11; others are ignored) redrawn
/// with the mark; the focus moves to (1, 4 + i).
void mark_index_entry(Console& con, int i, int mark);
/// `mark_section_entry(k, mark)`: the label of section k (0..19; others are
/// ignored) redrawn with the mark; the focus moves to (6, 4 + k).
void mark_section_entry(Console& con, const Dictionary& d, int k, int mark);
/// `blank_section_column(n)`: section entries n to 19 become blank.
void blank_section_column(Console& con, int n);

/// `load_dictionary(count_matches)` on the screen: opens the file of
/// `index_entry` in `data_dir` (counting the lines that hold
/// `composed_text` when `count_matches`), draws the labels of its sections at column 6 and blanks
/// the rest of the section column. A failed opening leaves no sections (a blank column); its
/// message, like the no-header notice, waits in `pending_message` for show_dictionary_message.
/// Returns load_dictionary's result.
int open_dictionary(Console& con, DictionaryPanelState& s, std::string_view data_dir,
                    std::string_view composed_text, bool count_matches);
/// Shows the message of the last opening, if any, where the output stood
/// when the file was tried: right of the index entry, from column 5 of its
/// row. Called once the panels are drawn, so that they do not wipe it out;
/// the focus is left where it was.
void show_dictionary_message(Console& con, DictionaryPanelState& s);

/// `draw_item_row(i, highlighted)`: prints row i mod 20 of `item_rows` at
/// the current position in the normal or highlighted item colour, 67 columns
/// (list_row_image); the line end the image shows as a blank is cut out of
/// the row.
void draw_item_row(Console& con, DictionaryPanelState& s, int index, bool highlighted);
/// Puts the cursor at (11, 4 + index mod 20) and draws that item row; the
/// focus is left on the row.
void draw_item_row_at(Console& con, DictionaryPanelState& s, int index, bool highlighted);
/// The item of a list index as a string, as its row stands: up to its first
/// NUL (a row once drawn has lost a line end that fell within 66 columns).
std::string_view dictionary_item(const DictionaryPanelState& s, int index);

/// The 20 rows of the page read last (`item_rows`) drawn normal from
/// (11, 4) down as page p, then the page indicator; nothing is read. The
/// focus ends on row 24.
void draw_dict_page(Console& con, DictionaryPanelState& s, PanelMode panel_mode, int page);
/// `show_dict_page(p)`: reads the next 20 rows from where the dictionary
/// stream stands and shows them as page p, with the page indicator. Returns
/// PAGE_READ, PAGE_END_OF_FILE, or PAGE_NOT_SHOWN (p outside 0..59, or past
/// the section's known end: nothing read or drawn). Without an open
/// dictionary the page is empty. The page indicator takes the colours of
/// `panel_mode` (draw_page_indicator). The focus ends on row 24.
int show_dict_page(Console& con, DictionaryPanelState& s, PanelMode panel_mode, int page);
/// Shows page p of the current section again, or another page whose start
/// is known: seeks to its remembered start, shows it, makes it `dict_page`,
/// and puts the focus back at (col, row). A page whose start is not known
/// is not shown (PAGE_NOT_SHOWN) and the focus is still put back.
int show_dict_page_again(Console& con, DictionaryPanelState& s, PanelMode panel_mode, int page,
                         int col, int row);
/// `load_section_pages(n)`: starts section `section_index` (brought into
/// range first; 0 when the dictionary has no sections) and reads its pages
/// 0 to n, stopping at the section's end; the last page read, `dict_page`,
/// is on the screen. The focus ends on row 24.
void load_section_pages(Console& con, DictionaryPanelState& s, PanelMode panel_mode,
                        int last_page);
/// `open_dictionary_view(index, section, page)`: the dictionary panels at
/// that index entry (its file in `data_dir`), section and page, both marked
/// as chosen, `panel_mode` PanelMode::dictionary, with the focus
/// highlighted on the first row of the page. An index entry or section out of
/// range is brought into range first; a page past the section's end shows
/// the section's last page. Does not show or hide the terminal cursor.
void open_dictionary_view(Console& con, DictionaryPanelState& s, ScreenMap& map,
                          std::string_view data_dir, int index, int section, int page);

}  // namespace kobiran
