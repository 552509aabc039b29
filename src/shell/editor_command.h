#pragma once
// The external editors: the choice of one of the seven known editors (the
// registration, kept in the settings line), and the launch of an editor on
// the file the user is looking at, after which the file is read again and
// the screen redrawn. One operation, editor_command(mode).
#include "program.h"

namespace kobiran {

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

/// `editor_command(mode)`, mode 0 to 6 (others do nothing). The launches
/// (modes 0, 5 and 6) clear the screen, close the file handed over, run the
/// editor with the console handed to it, read the file again and redraw;
/// keys typed meanwhile are thrown away and the mouse is reset. Where the
/// registered editor is not installed the user's own editor runs instead
/// (on a UTF-8 copy of the file when the user's text is UTF-8); a launch
/// that cannot start any editor, whose edit cannot be converted back, whose
/// editor was ended by a signal, or which leaves the file in UTF-8, says so
/// on row 24, and the run goes on with the file as it is.
void editor_command(Program& p, int mode);

}  // namespace kobiran
