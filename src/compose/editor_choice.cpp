// The editor-choice panel: the seven editors listed at column 41, the name of
// the editor of the focus row shown at the focus (column 11, rows 5 to 11,
// the row r standing for the editor r - 5), and the registration of that
// editor.
#include "compose/editor_choice.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "console/looks.h"
#include "console/screen_output.h"

namespace kobiran {
namespace {

constexpr std::string_view NAME_HIGHLIGHT = look::BLUE_HIGHLIGHT;
constexpr std::string_view NORMAL = look::NORMAL;

/// The editor the focus row stands for.
int focus_editor(const Console& con) {
    return editor_in_range(con.cursor.row - EDITOR_FIRST_ROW);
}

}  // namespace

int editor_in_range(int registered_editor) {
    return std::clamp(registered_editor, 0, EDITOR_COUNT - 1);
}

void show_editor_choice(Console& con, ScreenMap& map) {
    map.panel_mode = PanelMode::editor_choice;
    const int col = con.cursor.col;
    const int row = con.cursor.row;
    locate(con, EDITOR_CHOICE_COLUMN, EDITOR_TITLE_ROW);
    put_text(con, std::string(look::PANEL).append(EDITOR_CHOICE_TITLE).append(look::NORMAL));
    // The names in the normal attributes, which the title leaves in force.
    for (int i = 0; i < EDITOR_COUNT; ++i) {
        locate(con, EDITOR_CHOICE_COLUMN, EDITOR_FIRST_ROW + i);
        put_text(con, EDITOR_NAMES[static_cast<std::size_t>(i)]);
    }
    locate(con, col, row);
}

void draw_focus_editor_name(Console& con, bool highlighted) {
    // The terminal cursor stands at the focus: every caller has just put it
    // there. Writing the name moves it, so the focus is put back after.
    if (highlighted) put_text(con, NAME_HIGHLIGHT);
    put_text(con, EDITOR_NAMES[static_cast<std::size_t>(focus_editor(con))]);
    if (highlighted) put_text(con, NORMAL);
    locate(con, con.cursor.col, con.cursor.row);
}

void choose_focus_editor(const Console& con, ScreenMap& map, std::int16_t& registered_editor) {
    registered_editor = static_cast<std::int16_t>(focus_editor(con));
    map.panel_mode = PanelMode::dictionary;
}

}  // namespace kobiran
