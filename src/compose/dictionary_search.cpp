// The search through all dictionaries: each dictionary opened in index order
// (counting its matching lines in SEARCH_COUNTED), each section started at
// its header, each page shown and then checked row by row. The terminal is
// offered a frame after every page; it shows as many as it can keep up with.
#include "compose/dictionary_search.h"

#include <algorithm>
#include <string>

#include "compose/dictionary_panels.h"
#include "compose/input_line.h"
#include "console/keys.h"
#include "console/screen_output.h"
#include "program.h"

namespace kobiran {
namespace {

/// 図名: the last dictionary, always searched to its end.
constexpr int LAST_ENTRY = INDEX_ENTRY_COUNT - 1;

/// The search under way.
struct Search {
    int mode = SEARCH_ALL;
    /// The matching lines of the current dictionary not yet used up by a
    /// stop the user went on from: its count (0 when not counted, -1 when it
    /// could not be opened), one less at every such stop.
    int remaining = 0;
    /// The composed text as it was when the search began.
    std::string pattern;
};

/// Whether the search ends at a stop or goes on from it.
enum class AtStop { GO_ON, END_SEARCH };

/// In SEARCH_COUNTED a dictionary whose count is used up is left, unless it
/// is the last.
bool count_used_up(const Search& search, int entry) {
    return search.remaining < 1 && search.mode == SEARCH_COUNTED && entry < LAST_ENTRY;
}

/// The keyboard looked at once for the row: no key, or a key other than ESC
/// (read and dropped), means the next row. A cancelled run ends here.
bool esc_pressed(Program& p) {
    if (const int sig = p.con.device.cancel_signal(); sig != 0) throw RunCancelled{sig};
    p.con.current_key = poll_key(p.con);
    return p.con.current_key == KEY_ESC;
}

/// A stop at row r of the page on show: the row highlighted as the focus,
/// then the first key other than ESC decides.
AtStop stop_at_row(Program& p, Search& search, int r, bool with_beep) {
    DictionaryPanelState& s = p.dictionary_panel;
    if (with_beep) beep(p.con);
    s.item_selected = static_cast<std::int16_t>(s.pages.dict_page * LIST_ROWS + r);
    draw_item_row_at(p.con, p.dictionary_panel, s.item_selected, true);
    // ESC has no effect while the search waits at a stop.
    while (read_key(p.con) == KEY_ESC) {
    }
    switch (p.con.current_key) {
        case KEY_SPACE:
        case KEY_ENTER:
            // The main loop takes the found item in place of the text; an
            // item it refuses (a character with no Shift-JIS form) leaves
            // the text as it was typed.
            if (!row_holds_unconverted(s.dictionary, s.pages, r)) clear_composed_text(p.text);
            return AtStop::END_SEARCH;
        case KEY_CTRL_DOWN:
            break;
        case KEY_CTRL_PGDN:
            search.mode = SEARCH_COUNTED;
            break;
        default:
            // The found row stays highlighted and is the focus.
            return AtStop::END_SEARCH;
    }
    draw_item_row_at(p.con, p.dictionary_panel, s.item_selected, false);
    --search.remaining;
    return AtStop::GO_ON;
}

/// The 20 rows of the page on show, top to bottom. True when the search
/// ends at a stop.
bool search_rows(Program& p, Search& search) {
    for (int r = 0; r < LIST_ROWS; ++r) {
        const bool match =
            line_contains_text(dictionary_item(p.dictionary_panel, r), search.pattern);
        if (!match && !esc_pressed(p)) continue;
        if (stop_at_row(p, search, r, match) == AtStop::END_SEARCH) return true;
    }
    return false;
}

/// The pages of a section from its header on, each shown and searched, to
/// the section's end or the file's, or until the count is used up. Every
/// page the section can have is searched, its 60th included. True when the
/// search ends at a stop.
bool search_section(Program& p, Search& search, int entry, int section) {
    DictionaryPanelState& s = p.dictionary_panel;
    s.section_index = static_cast<std::int16_t>(section);
    if (section > 0)
        mark_section_entry(p.con, p.dictionary_panel.dictionary, section - 1, MARK_NORMAL);
    mark_section_entry(p.con, p.dictionary_panel.dictionary, section, MARK_CHOSEN);
    start_section(s.dictionary, s.pages, section);
    for (;;) {
        const int end =
            show_dict_page(p.con, p.dictionary_panel, p.map.panel_mode, s.pages.dict_page);
        p.con.device.show_progress();
        if (search_rows(p, search)) return true;
        if (count_used_up(search, entry)) return false;
        // dict_page stays on the last page shown: the screen's page.
        if (end != PAGE_READ || s.pages.dict_page >= s.pages.dict_last_page) return false;
        ++s.pages.dict_page;
    }
}

/// The dictionary of an index entry opened (its lines counted in
/// SEARCH_COUNTED) and searched section by section; passed over when it has
/// no counted match and is not the last, or when it could not be opened or
/// has no sections. True when the search ends at a stop.
bool search_dictionary(Program& p, Search& search, int entry) {
    Dictionary& d = p.dictionary_panel.dictionary;
    if (entry > 0) mark_index_entry(p.con, entry - 1, MARK_NORMAL);
    mark_index_entry(p.con, entry, MARK_CHOSEN);
    d.index_entry = static_cast<std::int16_t>(entry);
    search.remaining = open_dictionary(p.con, p.dictionary_panel, p.history.data_dir,
                                       p.text.compose_buffer.data(), search.mode == SEARCH_COUNTED);
    show_dictionary_message(p.con, p.dictionary_panel);
    p.con.device.show_progress();
    if (search.remaining == 0 && search.mode == SEARCH_COUNTED && entry < LAST_ENTRY) return false;
    for (int section = 0; section < d.section_count; ++section) {
        if (search_section(p, search, entry, section)) return true;
        if (count_used_up(search, entry)) return false;
    }
    return false;
}

/// All dictionaries done: the last position searched is kept, the focus goes
/// back to the input line, and no key is left for the main loop (a key the
/// last poll read was dropped, and a CTRL + ROLL DOWN that went on from the
/// last stop must not start the search again).
void end_search(Program& p) {
    DictionaryPanelState& s = p.dictionary_panel;
    s.dictionary.index_entry = LAST_ENTRY;
    s.section_index = static_cast<std::int16_t>(std::max(s.dictionary.section_count - 1, 0));
    s.item_selected = static_cast<std::int16_t>(s.pages.dict_page * LIST_ROWS);
    draw_input_line(p.con, p.text);
    show_cursor(p.con);
    beep(p.con);
    p.con.current_key = KEY_NONE;
}

}  // namespace

void search_dictionaries(Program& p, int mode) {
    Search search;
    search.mode = mode == SEARCH_COUNTED ? SEARCH_COUNTED : SEARCH_ALL;
    search.pattern = p.text.compose_buffer.data();
    p.map.panel_mode = PANEL_DICTIONARY;
    draw_index_column(p.con);
    hide_cursor(p.con);
    for (int entry = 0; entry < INDEX_ENTRY_COUNT; ++entry) {
        if (search_dictionary(p, search, entry)) return;
    }
    end_search(p);
}

}  // namespace kobiran
