#pragma once
// The status line: every setting of the text on row 2.
#include "console/console.h"
#include "settings/text_settings.h"

namespace kobiran {

/// Row 2 from column 11 in the magenta label: every setting at once. The focus
/// becomes (11, 2).
void draw_status_line(Console& con, const TextSettings& s);

}  // namespace kobiran
