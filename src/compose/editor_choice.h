#pragma once
// The editors as the key handlers see them: their numbers and names, the
// editor-choice panel (the seven names at column 41, the one of the focus row
// shown at the focus, the registration of that editor), and the launch a
// handler asks for as its last step, which the main loop runs once the key
// has been dispatched.
#include <array>
#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "screen/screen_map.h"

namespace kobiran {

/// The modes of an editor operation.
/// `EDITOR_EDIT_ITEM`: edit the open dictionary at the highlighted item.
inline constexpr int EDITOR_EDIT_ITEM = 0;
/// `EDITOR_SHOW_CHOICE`: show the editor-choice panel.
inline constexpr int EDITOR_SHOW_CHOICE = 1;
/// `EDITOR_NAME_NORMAL`: the editor name of the focus row in normal attributes.
inline constexpr int EDITOR_NAME_NORMAL = 2;
/// `EDITOR_NAME_HIGHLIGHT`: the editor name of the focus row highlighted.
inline constexpr int EDITOR_NAME_HIGHLIGHT = 3;
/// `EDITOR_CHOOSE`: register the editor of the focus row.
inline constexpr int EDITOR_CHOOSE = 4;
/// `EDITOR_EDIT_HISTORY`: edit the history file.
inline constexpr int EDITOR_EDIT_HISTORY = 5;
/// `EDITOR_EDIT_DICTIONARY`: edit the dictionary file of `index_entry`.
inline constexpr int EDITOR_EDIT_DICTIONARY = 6;

/// The number of editors in the table.
inline constexpr int EDITOR_COUNT = 7;

/// `editor_names`: each 10 columns, a blank before and blanks after, shown
/// on the screen and written as the program name of the command line.
inline constexpr std::array<std::string_view, EDITOR_COUNT> EDITOR_NAMES = {
    " VZ       ", " JED      ", " SEDIT    ", " EDIT.COM ",
    " JX       ", " ELIS     ", " SE3      ",
};

/// The title of the editor-choice panel: " EDITOR 登録 ", drawn in the
/// panel's look.
inline constexpr std::string_view EDITOR_CHOICE_TITLE = " EDITOR \x93\x6f\x98\x5e ";

/// `registered_editor` brought into 0..6 (the nearest), as it indexes the
/// table of editors.
int editor_in_range(int registered_editor);

/// `EDITOR_SHOW_CHOICE`: `panel_mode` becomes PanelMode::editor_choice; the title
/// at column 41 of row 4 and the seven names below it; the focus is put
/// back where it was.
void show_editor_choice(Console& con, ScreenMap& map);
/// `EDITOR_NAME_NORMAL` / `EDITOR_NAME_HIGHLIGHT`: the name of the editor of
/// the focus row (row - 5, brought into range) written where the terminal
/// cursor stands, which is the focus, in the attributes in force or
/// highlighted; then the focus put back.
void draw_focus_editor_name(Console& con, bool highlighted);
/// `EDITOR_CHOOSE`: `registered_editor` becomes the editor of the focus row
/// and `panel_mode` PanelMode::dictionary; nothing is redrawn.
void choose_focus_editor(const Console& con, ScreenMap& map, std::int16_t& registered_editor);

/// The launch of an editor that a handler asks for: EDITOR_EDIT_ITEM,
/// EDITOR_EDIT_HISTORY or EDITOR_EDIT_DICTIONARY, or none. A handler asks
/// as its last step; the main loop runs the launch after the handler has
/// returned, before the next key.
struct EditorRequest {
    static constexpr int NONE = -1;
    int mode = NONE;
};

}  // namespace kobiran
