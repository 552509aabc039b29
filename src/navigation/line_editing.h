#pragma once
// Editing the composed text on the input line.
#include "compose/composed_text.h"
#include "console/console.h"
#include "screen/screen_map.h"

namespace kobiran {

/// Caret one character right; the focus column moves with it.
void caret_right(Console& con, ComposedText& t);
/// Caret one character left (found by walking forward from the start).
void caret_left(Console& con, ComposedText& t);
/// Del: removes the character at the caret.
void delete_at_caret(Console& con, ComposedText& t);
/// BS: removes the character before the caret.
void backspace_at_caret(Console& con, ComposedText& t, ScreenMap& map);
/// Turns the first hidden group "<...>" into its own line (mode 0 or 1),
/// with a beep, and redraws the input line.
void unfold_group(Console& con, ComposedText& t, int mode);

}  // namespace kobiran
