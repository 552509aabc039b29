#pragma once
// The launch of an external editor on the file the user is looking at, after
// which the file is read again and the screen redrawn. The key handlers ask
// for a launch (Program::editor_request) as their last step; the main loop
// runs it once the key has been dispatched. The editor choice itself (the
// registration, kept in the settings line) is in compose/editor_choice.h.
#include "compose/editor_choice.h"
#include "keys/program.h"

namespace kobiran {

/// `editor_command(mode)`, the launches: EDITOR_EDIT_ITEM,
/// EDITOR_EDIT_HISTORY and EDITOR_EDIT_DICTIONARY (other modes do nothing;
/// the choice panel's modes are the operations of compose/editor_choice.h).
/// A launch clears the screen, closes the file handed over, runs the
/// editor with the console handed to it, reads the file again and redraws;
/// keys typed meanwhile are thrown away and the mouse is reset. Where the
/// registered editor is not installed the user's own editor runs instead
/// (on a UTF-8 copy of the file when the user's text is UTF-8); a launch
/// that cannot start any editor, whose edit cannot be converted back, whose
/// editor was ended by a signal, or which leaves the file in UTF-8, says so
/// on row 24, and the run goes on with the file as it is.
void editor_command(Program& p, int mode);

/// e and E: 1 when the key is to be typed into the text (on the input
/// line); on an item or an index entry of the dictionary panels the editor
/// is asked for.
int on_edit_key(Program& p);

/// Runs the launch a handler has asked for in `p.editor_request`, if any,
/// and forgets the request.
void run_editor_request(Program& p);

}  // namespace kobiran
