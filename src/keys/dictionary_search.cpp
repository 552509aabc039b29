// The search through all dictionaries: each dictionary opened in index order
// (counting its matching lines in SEARCH_COUNTED), each section started at
// its header, each page checked row by row. A page is read and drawn when
// the console has a frame due, so that the user sees where the search
// stands; between frames the search passes over pages on the dictionary's
// text held in memory, finding the rows that contain the composed text with
// a scan of its bytes and reading a page only to stop on it. A console that
// shows every frame (the tests') is shown every page.
#include "keys/dictionary_search.h"

#include <algorithm>
#include <string>

#include "compose/dictionary_panels.h"
#include "compose/dictionary_search_pages.h"
#include "compose/input_line.h"
#include "console/keys.h"
#include "console/screen_output.h"
#include "keys/program.h"

namespace kobiran {
namespace {

/// 図名: the last dictionary, always searched to its end.
constexpr int LAST_ENTRY = INDEX_ENTRY_COUNT - 1;
/// Passing over pages, the search asks the console for a frame once in so
/// many pages (a page passes in a tenth of a microsecond or so; reading the
/// clock for each question costs about half that).
constexpr int FRAME_QUESTION_PAGES = 16;

/// The search under way.
struct Search {
    int mode = SEARCH_ALL;
    /// The matching lines of the current dictionary not yet used up by a
    /// stop the user went on from: its count (0 when not counted, -1 when it
    /// could not be opened), one less at every such stop.
    int remaining = 0;
    /// The composed text as it was when the search began.
    std::string pattern;
    /// The section under way, worked out on the dictionary's held text
    /// (section -1 when the text is not held: every page is then read).
    SectionPageMap map;
    /// Pages were passed over since the page tables were filled last: they
    /// and the stream stand behind the page the search is on.
    bool behind = false;
    /// The page the page tables hold is the one on the screen.
    bool shown = true;
};

/// Whether the search ends at a stop or goes on from it.
enum class AtStop { go_on, end_search };

/// In SEARCH_COUNTED a dictionary whose count is used up is left, unless it
/// is the last.
bool count_used_up(const Search& search, int entry) {
    return search.remaining < 1 && search.mode == SEARCH_COUNTED && entry < LAST_ENTRY;
}

/// The keyboard looked at once for the row: no key, or a key other than ESC
/// (read and dropped), means the next row. A cancelled run ends here.
bool esc_pressed(Console& con) {
    if (const int sig = con.device.cancel_signal(); sig != 0) throw RunCancelled{sig};
    con.current_key = poll_key(con);
    return con.current_key == KEY_ESC;
}

/// Reads page `page` of the section into the page tables, bringing them and
/// the stream to it first when pages were passed over, and draws it when
/// `draw` is set.
int read_page(Program& p, Search& search, int page, bool draw) {
    DictionaryPanelState& s = p.dictionary_panel;
    if (search.behind) {
        turn_to_mapped_page(s.dictionary, s.pages, search.map, page);
        search.behind = false;
    }
    const int end = read_dict_page(s.dictionary, s.pages, page);
    search.shown = false;
    if (draw && end != PAGE_NOT_SHOWN) {
        draw_dict_page(p.con, p.dictionary_panel, p.map.panel_mode, page);
        search.shown = true;
    }
    return end;
}

/// The page the tables hold drawn, unless it is on the screen already.
void show_page(Program& p, Search& search) {
    if (search.shown) return;
    draw_dict_page(p.con, p.dictionary_panel, p.map.panel_mode, p.dictionary_panel.pages.dict_page);
    search.shown = true;
}

/// A stop at row r of the page read last: the page on the screen, the row
/// highlighted as the focus, then the first key other than ESC decides.
AtStop stop_at_row(Program& p, Search& search, int r, bool with_beep) {
    DictionaryPanelState& s = p.dictionary_panel;
    show_page(p, search);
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
            return AtStop::end_search;
        case KEY_CTRL_DOWN:
            break;
        case KEY_CTRL_PGDN:
            search.mode = SEARCH_COUNTED;
            break;
        default:
            // The found row stays highlighted and is the focus.
            return AtStop::end_search;
    }
    draw_item_row_at(p.con, p.dictionary_panel, s.item_selected, false);
    --search.remaining;
    return AtStop::go_on;
}

/// The rows of the page read last from row `from` down, one by one. True
/// when the search ends at a stop.
bool search_rows(Program& p, Search& search, int from) {
    for (int r = from; r < LIST_ROWS; ++r) {
        const bool match = line_contains_text(dictionary_item(p.dictionary_panel, r), search.pattern);
        if (!match && !esc_pressed(p.con)) continue;
        if (stop_at_row(p, search, r, match) == AtStop::end_search) return true;
    }
    return false;
}

/// A page of the mapped section that is not drawn: passed over unless a row
/// of it contains the text, or ESC comes at the first row that does not; the
/// page is then read, and searched row by row from that row on. `match` is
/// the first matching row of the section not before this page, as found
/// last. Sets *ended when the search ends at a stop; returns what reading
/// the page returns.
int pass_over_page(Program& p, Search& search, int page, int& match, bool* ended) {
    const Dictionary& d = p.dictionary_panel.dictionary;
    const int first = page * LIST_ROWS;
    if (match >= 0 && match < first) match = next_matching_row(d, search.map, first, search.pattern);
    const int hit = match >= first && match < first + LIST_ROWS ? match - first : -1;
    int from = -1;
    if (hit != 0 && esc_pressed(p.con)) {
        from = 0;
    } else if (hit >= 0) {
        from = hit;
    }
    if (from < 0) {
        search.behind = true;
        const bool last = page == search.map.page_count - 1;
        return last && search.map.end_of_file ? PAGE_END_OF_FILE : PAGE_READ;
    }
    const int end = read_page(p, search, page, false);
    *ended = stop_at_row(p, search, from, from == hit) == AtStop::end_search ||
             search_rows(p, search, from + 1);
    return end;
}

/// The pages of a section from its header on, each searched, to the
/// section's end or the file's, or until the count is used up. Every page
/// the section can have is searched, its 60th included. True when the
/// search ends at a stop.
bool search_section(Program& p, Search& search, int entry, int section) {
    DictionaryPanelState& s = p.dictionary_panel;
    s.section_index = static_cast<std::int16_t>(section);
    if (section > 0)
        mark_section_entry(p.con, p.dictionary_panel.dictionary, section - 1, MARK_NORMAL);
    mark_section_entry(p.con, p.dictionary_panel.dictionary, section, MARK_CHOSEN);
    start_section(s.dictionary, s.pages, section);
    search.behind = false;
    const bool mapped = map_section_pages(s.dictionary, section, search.map);
    int match = mapped ? next_matching_row(s.dictionary, search.map, 0, search.pattern) : -1;
    int passed = 0;  // pages passed over since the last one read
    for (int page = 0;; ++page) {
        // dict_page stays on the last page searched: the screen's page.
        s.pages.dict_page = static_cast<std::int16_t>(page);
        // Pages pass over in a fraction of a microsecond: among them the
        // console is asked for a frame only every few pages.
        const bool due = passed % FRAME_QUESTION_PAGES == 0 && p.con.device.frame_due();
        int end = PAGE_READ;
        if (mapped && !due) {
            bool ended = false;
            end = pass_over_page(p, search, page, match, &ended);
            if (ended) return true;
            passed = search.behind ? passed + 1 : 0;
        } else {
            passed = 0;
            end = read_page(p, search, page, due);
            if (due) p.con.device.show_progress();
            if (search_rows(p, search, 0)) return true;
        }
        if (count_used_up(search, entry)) return false;
        const int last_page = mapped ? search.map.page_count - 1 : s.pages.dict_last_page;
        if (end != PAGE_READ || page >= last_page) return false;
    }
}

/// A dictionary left: its last page searched read into the page tables and
/// drawn, as the screen shows it once the dictionary is done.
void leave_dictionary(Program& p, Search& search) {
    if (search.behind) read_page(p, search, p.dictionary_panel.pages.dict_page, true);
    show_page(p, search);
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
        if (count_used_up(search, entry)) break;
    }
    leave_dictionary(p, search);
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
    p.map.panel_mode = PanelMode::dictionary;
    draw_index_column(p.con);
    hide_cursor(p.con);
    for (int entry = 0; entry < INDEX_ENTRY_COUNT; ++entry) {
        if (search_dictionary(p, search, entry)) return;
    }
    end_search(p);
}

}  // namespace kobiran
