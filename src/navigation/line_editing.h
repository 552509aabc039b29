#pragma once
// Editing the composed text on the input line.
#include "program.h"

namespace kobiran {

/// Caret one character right; the focus column moves with it.
void caret_right(Program& p);
/// Caret one character left (found by walking forward from the start).
void caret_left(Program& p);
/// Del: removes the character at the caret.
void delete_at_caret(Program& p);
/// BS: removes the character before the caret.
void backspace_at_caret(Program& p);
/// Turns the first hidden group "<...>" into its own line (mode 0 or 1).
void unfold_group(Program& p, int mode);
/// e and E: 1 when the key is to be typed into the text.
int on_edit_key(Program& p);

}  // namespace kobiran
