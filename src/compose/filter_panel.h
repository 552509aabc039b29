#pragma once
// The filter: Tab (or f.2) turns the list panel into the list of every
// history line and every dictionary item that holds what is typed on the
// input line (filter_match.h), found again at every key that changes the
// text. The history lines come first, newest first, then the dictionaries
// in index order; each row shows where it comes from at its right end, and
// row 24 the number of hits and the page. Down goes into the hits, Up from
// the first row back to the input line, Right and Left turn the pages, and
// Space or Enter takes a hit in place of the composed text (Space goes back
// to the input line, Enter places the text); an Edit item or an item macro
// acts as it does in its dictionary. One hit is highlighted all along, the
// first until Down and Up move it, and Enter on the input line takes it as
// Enter on it does; with no hit Enter places the text as typed. A text found
// in several places (the history and a dictionary, say) is one hit with all
// their labels. A key that types while the focus is on a hit goes to the
// input line. Tab, f.2 or ESC leaves the filter with the screen below the
// input line as it was. With an empty text the list is the history list,
// with no hit highlighted. A text is found by its words as typed and by their
// readings (filter_query.h): the hits as typed first, then those by a
// reading, the part of each hit that matched in red; without the reading
// dictionary row 24 says once, at the first turn on, how to get it. The filter cannot be turned on during a multi-line pick,
// on the settings row or in the editor choice.
//
// The panel's state and its drawing are here; the keys' rules over it (Tab,
// f.2, the keys on a hit) are in keys/filter_keys.h.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compose/composed_text.h"
#include "compose/filter_index.h"
#include "console/console.h"
#include "console/screen_put_back.h"

namespace kobiran {

/// f.2: opens and leaves the filter as Tab does.
inline constexpr KeyCode KEY_F2 = KEY_F1 + 1;

/// Columns of a hit row: its text, a blank, and where it comes from.
inline constexpr int FILTER_LABEL_COLUMNS = 9;
inline constexpr int FILTER_TEXT_COLUMNS = 67 - FILTER_LABEL_COLUMNS - 1;
/// Row 24 from this column to column 78 tells the hits and the page.
inline constexpr int FILTER_STATUS_COLUMN = 30;
inline constexpr int FILTER_STATUS_LAST_COLUMN = 78;
/// The list panel's header, left of its first two rows: the filter is on,
/// and Tab leaves it.
inline constexpr int FILTER_HEADER_COLUMN = 1;
inline constexpr int FILTER_HEADER_COLUMNS = 9;

struct FilterPanel {
    /// A filter over the files in `files`.
    explicit FilterPanel(FileEnvironment& files) : index(files) {}

    bool on = false;
    /// Every history line and dictionary item, read when the filter is
    /// turned on and again only when its file has changed.
    FilterIndex index;
    /// The hits on show and the composed text they were found for.
    FilterHits hits;
    std::string found_for;
    /// The hits of the texts the one on show was typed on from, oldest
    /// first, with those texts: BS back to one of them finds its hits here.
    std::vector<std::pair<std::string, FilterHits>> earlier;
    /// The page of hits on show, from 0.
    int page = 0;
    /// The hit under the focus, or -1 while the focus is on the input line.
    int selected = -1;
    /// The hit Enter on the input line takes, shown highlighted (the one
    /// under the focus when there is one); -1 for none.
    int highlighted = -1;
    /// A notice is on row 24 left of the count (one the filter gave, or one
    /// that was there when it was turned on): it goes at the next key.
    bool notice_shown = false;
    /// The files have been read once, in the idle time after the first
    /// screen (prepare_filter), or by turning the filter on.
    bool prepared = false;
    /// The screen as it was when the filter was turned on, and the focus.
    std::optional<SavedScreen> saved_screen;
    CursorPos saved_focus;
    /// True once the reading dictionary has been looked for (at the first
    /// turn on), and once row 24 has said that reading search is off.
    bool readings_looked_for = false;
    bool told_readings_off = false;
    /// What row 24 says when reading search is off.
    std::string readings_off_notice;
    /// The column after that notice while it is on row 24 (0: it is not).
    int notice_end = 0;
};

/// Where the reading dictionary is, looked for once in a run (before the
/// index's first refresh).
void find_filter_readings(FilterPanel& f);
/// Once the index is refreshed: row 24 says, once in a run, that reading
/// search is off and how to turn it on; the notice stays until the filter
/// is left.
void tell_readings_off(Console& con, FilterPanel& f);

/// Once a key has been dispatched with the filter on: when the composed text
/// has changed, its hits from the first page on; a focus that has left the
/// input line and the hits turns the filter off.
void filter_after_key(Console& con, FilterPanel& f, ComposedText& text);

/// Turns the filter off: the screen below the input line put back as it was
/// when it was turned on, and the focus where it was (on the input line at
/// the caret, which may have moved).
void turn_filter_off(Console& con, FilterPanel& f, ComposedText& text);

/// The hits on show: all of them, but no more than the history list's 30
/// pages for an empty text.
int filter_hit_count(const FilterPanel& f);
/// The pages of hits (at least 1).
int filter_page_count(const FilterPanel& f);

/// Hit `index` of the hits found, the source it comes from, and its text.
const FilterHit& hit_at(const FilterPanel& f, int index);
const FilterSource& source_of(const FilterPanel& f, const FilterHit& hit);
std::string hit_text(const FilterPanel& f, const FilterHit& hit);
/// Draws hit `index` (or a blank row past the last hit) on its screen row.
void draw_hit_row(Console& con, const FilterPanel& f, int index, bool highlighted);
/// The hits of the composed text, from the first page on, the first one
/// highlighted unless `highlight` is false or the text is empty.
void find_hits(Console& con, FilterPanel& f, const ComposedText& text, bool highlight = true);
/// The focus onto hit `index` of the page on show, highlighted; the one
/// highlighted before drawn normal.
void select_hit(Console& con, FilterPanel& f, int index);
/// Another page, the focus on the same row or the last hit of that page.
void turn_page(Console& con, FilterPanel& f, int page);
/// Back to the input line from the hits; the hit stays highlighted.
void back_to_input_line(Console& con, FilterPanel& f, ComposedText& text);

/// The list panel's header: the filter is on, and Tab leaves it.
void draw_filter_header(Console& con);
/// True when the screen shows a notice on row 24 left of the count.
bool notice_on_screen(const SavedScreen& screen);
/// A notice on row 24 left of the count (notice_shown) goes; the notice
/// that reading search is off, which stays while the filter is on, is
/// said again in its place.
void clear_filter_notice(Console& con, FilterPanel& f);

}  // namespace kobiran
