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
// acts as it does in its dictionary. Tab, f.2 or ESC leaves the filter with
// the screen below the input line as it was. With an empty text the list is
// the history list. The filter cannot be turned on during a multi-line pick,
// on the settings row or in the editor choice.
//
// The main loop hands every key to filter_before_key first and calls
// filter_after_key once it has dispatched the key.
#include <optional>
#include <string>

#include "compose/composed_text.h"
#include "compose/filter_index.h"
#include "console/console.h"
#include "console/screen_model.h"

namespace kobiran {

/// The state of the run (program.h); the key rules are over all of it.
struct Program;

/// f.2: opens and leaves the filter as Tab does.
inline constexpr KeyCode KEY_F2 = KEY_F1 + 1;

/// Columns of a hit row: its text, a blank, and where it comes from.
inline constexpr int FILTER_LABEL_COLUMNS = 9;
inline constexpr int FILTER_TEXT_COLUMNS = 67 - FILTER_LABEL_COLUMNS - 1;
/// Row 24 from this column to column 78 tells the hits and the page.
inline constexpr int FILTER_STATUS_COLUMN = 30;
inline constexpr int FILTER_STATUS_LAST_COLUMN = 78;

struct FilterPanel {
    bool on = false;
    /// Every history line and dictionary item, read when the filter is
    /// turned on and again only when its file has changed.
    FilterIndex index;
    /// The hits on show and the composed text they were found for.
    FilterHits hits;
    std::string found_for;
    /// The page of hits on show, from 0.
    int page = 0;
    /// The hit under the focus, or -1 while the focus is on the input line.
    int selected = -1;
    /// The screen as it was when the filter was turned on, and the focus.
    std::optional<ScreenModel> saved_screen;
    CursorPos saved_focus;
};

/// What the main loop does with the key after filter_before_key.
enum class FilterStep {
    PASS_ON,   ///< dispatch the key as always
    TOOK_KEY,  ///< the filter took the key: the next pass begins
    ENDS_RUN,  ///< Enter took a hit: the run is over
};

/// Tab or f.2 turns the filter on or off. While it is on, the filter takes
/// the keys of its own (ESC, and every key on a hit), and turns itself off
/// before a key that leaves the input line for another place (Up to the
/// settings row, Left to the dictionary index, Home on an empty text, CTRL +
/// Down and CTRL + ROLL DOWN with a text), which is then dispatched as always.
FilterStep filter_before_key(Program& p, FilterPanel& f);
/// Once a key has been dispatched with the filter on: when the composed text
/// has changed, its hits from the first page on.
void filter_after_key(Program& p, FilterPanel& f);

/// Turns the filter on: the files read as far as they changed, the hits of
/// the composed text on the first page, the focus on the input line. Does
/// nothing on a console that keeps no screen to put back.
void turn_filter_on(Program& p, FilterPanel& f);
/// Turns the filter off: the screen below the input line put back as it was
/// when it was turned on, and the focus where it was (on the input line at
/// the caret, which may have moved).
void turn_filter_off(Console& con, FilterPanel& f, ComposedText& text);

/// The hits on show: all of them, but no more than the history list's 30
/// pages for an empty text.
int filter_hit_count(const FilterPanel& f);
/// The pages of hits (at least 1).
int filter_page_count(const FilterPanel& f);

}  // namespace kobiran
