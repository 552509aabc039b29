#pragma once
// The editor-choice panel (editor_command modes 1 to 4).
#include "program.h"

namespace kobiran {

/// `EDITOR_SHOW_CHOICE`: `panel_mode` becomes PANEL_EDITOR_CHOICE; the title
/// at column 41 of row 4 and the seven names below it; the focus is put
/// back where it was.
void show_editor_choice(Program& p);
/// `EDITOR_NAME_NORMAL` / `EDITOR_NAME_HIGHLIGHT`: the name of the editor of
/// the focus row (row - 5, brought into range) written where the terminal
/// cursor stands, which is the focus, in the attributes in force or
/// highlighted; then the focus put back.
void draw_focus_editor_name(Program& p, bool highlighted);
/// `EDITOR_CHOOSE`: `registered_editor` becomes the editor of the focus row
/// and `panel_mode` PANEL_DICTIONARY; nothing is redrawn.
void choose_focus_editor(Program& p);

}  // namespace kobiran
