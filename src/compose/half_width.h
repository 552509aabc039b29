#pragma once
#include "compose/composed_text.h"
#include "settings/text_settings.h"

namespace kobiran {

/// Turns full-width katakana, digits with their symbols and Latin letters of
/// the composed text into half-width forms, as the three width modes say;
/// in place, compose_length updated. A caret inside the text (caret_index 0
/// or more) keeps standing before the same character, so it stays on a
/// character boundary however much the text before it shrinks; a caret at
/// the end (-1) stays there. Does not redraw.
void convert_to_half_width(ComposedText& text, const TextSettings& settings);

}  // namespace kobiran
