/*
 * Draws a fixed page of key help over the list panel, waits for one key, then puts the covered
 * cells back. The screen is saved before the first cell is drawn, and that copy alone drives the
 * restore, so drawing and restoring must cover the same rows and columns. The composed text and
 * the lists are not touched.
 */
#include "keys/key_guide.h"

#include <optional>

#include "console/keys.h"
#include "console/looks.h"
#include "console/screen_output.h"
#include "console/screen_put_back.h"
#include "screen/screen_map.h"

namespace kobiran {

// The array size is fixed: a line too many does not compile, while one too few leaves an empty
// last row, drawn as blanks.
const std::array<std::string_view, KEY_GUIDE_ROWS> KEY_GUIDE_LINES = {
    " KOBIRAN KEYS                                   any key closes this",
    " Input line   type the text (Japanese through your input method);",
    "              Left Right the caret, BS Del delete, Home clears it;",
    "   Up, Left   at the start of the line: settings, dictionaries;",
    "              Down: the list; Home on an empty line: dictionaries",
    "   Tab, F2    the filter: lines and items that hold the text as you",
    "              type; Enter places the highlighted hit; Tab leaves",
    "   Ctrl+Down  searches the dictionaries for the text (Ctrl+PgDn",
    "              skips those without it); Space or Enter takes a find",
    " Settings row Left Right choose a field, Up Down change it; Enter",
    "              keeps the settings for next time, Space for this run",
    " Lists        Up Down a line, Right Left a page (page 1: Left to",
    "              the left column); Space takes it, Enter places it",
    " Dictionaries Right opens the dictionary, the section; Home there",
    "              sets the bookmark, Home in a list goes there; e edits",
    "              Ctrl+Down picks several lines, Ctrl+Up gives one back",
    " Mouse        moving is the arrow keys; left click Space, right",
    "              click Enter; both buttons, let go of the left: Home",
    " ESC, or Enter on the input line: place the text and end",
    " Ctrl+C cancels: nothing is placed, history.txt stays as it was",
};

namespace {

constexpr std::string_view TITLE_COLOUR = look::FOCUS;
constexpr std::string_view BODY_COLOUR = look::PANEL;

void draw_guide(Console& con) {
    hide_cursor(con);
    for (int r = 0; r < KEY_GUIDE_ROWS; ++r) {
        const std::string_view line = KEY_GUIDE_LINES[static_cast<std::size_t>(r)];
        move_terminal_cursor(con, TEXT_COLUMN, LIST_TOP_ROW + r);
        put_text(con, r == 0 ? TITLE_COLOUR : BODY_COLOUR);
        put_text(con, line);
        // Blanks overwrite what the panel showed to the right of the text: a line of 56 characters
        // gets 11. The subtraction is unsigned, so a line longer than KEY_GUIDE_COLUMNS would wrap
        // to a huge count.
        put_text(con, std::string(KEY_GUIDE_COLUMNS - line.size(), ' '));
    }
}

/// Puts back the cells the guide covered, widened to whole two-byte
/// characters at its edges, then the cursor, its visibility and the
/// attributes in force.
void restore_screen(Console& con, const SavedScreen& saved) {
    // Inclusive: 11 + 67 - 1 = 77.
    const int last_column = TEXT_COLUMN + KEY_GUIDE_COLUMNS - 1;
    for (int r = 0; r < KEY_GUIDE_ROWS; ++r) {
        saved.put_back_cells(con, LIST_TOP_ROW + r, TEXT_COLUMN, last_column);
    }
    move_terminal_cursor(con, saved.cursor_column(), saved.cursor_row());
    // draw_guide hid the cursor, so one that was hidden before needs no call here.
    if (saved.cursor_visible()) show_cursor(con);
    saved.put_back_attributes(con);
}

}  // namespace

void show_key_guide(Console& con) {
    const std::optional<SavedScreen> saved = SavedScreen::take(con);
    // Returns before read_key, so no key is used up when nothing was drawn.
    if (!saved) return;
    draw_guide(con);
    read_key(con);
    restore_screen(con, *saved);
}

}  // namespace kobiran
