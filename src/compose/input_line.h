#pragma once
// The composed text on the input line, row 3.
#include <string_view>

#include "compose/composed_text.h"
#include "console/console.h"
#include "console/key_codes.h"
#include "settings/text_settings.h"

namespace kobiran {

/// Inserts the character (two bytes for a code above 0xFF) at the caret, or
/// drops it while the text has more than 65 bytes. Does not redraw.
void insert_char_at_caret(ComposedText& t, KeyCode key);
/// Inserts a Shift-JIS string (read up to its terminator, at most 128 bytes)
/// at the caret, character by character as insert_char_at_caret does; a
/// first byte without its second one is dropped. Does not redraw.
void insert_text_at_caret(ComposedText& t, std::string_view sjis);
/// Draws row 3, recomputes compose_length and puts the focus on the caret.
void draw_input_line(Console& con, ComposedText& t);
/// Title banner, status line and input line, in this order.
void redraw_top_lines(Console& con, const TextSettings& settings, ComposedText& t);
/// Empties the composed text; the caller redraws.
void clear_composed_text(ComposedText& t);

}  // namespace kobiran
