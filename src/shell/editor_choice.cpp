// The editor-choice panel: the seven editors listed at column 41, the name of
// the editor of the focus row shown at the focus (column 11, rows 5 to 11,
// the row r standing for the editor r - 5), and the registration of that
// editor.
#include "shell/editor_choice.h"

#include <cstddef>

#include "console/screen_output.h"
#include "shell/editor_command_line.h"
#include "shell/editor_texts.h"

namespace kobiran {
namespace {

constexpr const char* NAME_HIGHLIGHT = "\x1b[44m";
constexpr const char* NORMAL = "\x1b[0m";

/// The editor the focus row stands for.
int focus_editor(const Program& p) {
    return editor_in_range(p.con.cursor.row - EDITOR_FIRST_ROW);
}

std::string_view focus_editor_name(const Program& p) {
    return EDITOR_NAMES[static_cast<std::size_t>(focus_editor(p))];
}

}  // namespace

void show_editor_choice(Program& p) {
    p.map.panel_mode = PANEL_EDITOR_CHOICE;
    const int col = p.con.cursor.col;
    const int row = p.con.cursor.row;
    locate(p.con, EDITOR_CHOICE_COLUMN, EDITOR_TITLE_ROW);
    put_text(p.con, EDITOR_CHOICE_TITLE);
    // The names in the normal attributes, which the title leaves in force.
    for (int i = 0; i < EDITOR_COUNT; ++i) {
        locate(p.con, EDITOR_CHOICE_COLUMN, EDITOR_FIRST_ROW + i);
        put_text(p.con, EDITOR_NAMES[static_cast<std::size_t>(i)]);
    }
    locate(p.con, col, row);
}

void draw_focus_editor_name(Program& p, bool highlighted) {
    // The terminal cursor stands at the focus: every caller has just put it
    // there. Writing the name moves it, so the focus is put back after.
    if (highlighted) put_text(p.con, NAME_HIGHLIGHT);
    put_text(p.con, focus_editor_name(p));
    if (highlighted) put_text(p.con, NORMAL);
    locate(p.con, p.con.cursor.col, p.con.cursor.row);
}

void choose_focus_editor(Program& p) {
    p.remembered.registered_editor = static_cast<std::int16_t>(focus_editor(p));
    p.map.panel_mode = PANEL_DICTIONARY;
}

}  // namespace kobiran
