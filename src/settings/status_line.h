#pragma once
#include "program.h"

namespace kobiran {

/// Row 2 from column 11 in "\x1b[0;45m": every setting at once. The focus
/// becomes (11, 2).
void draw_status_line(Program& p);

}  // namespace kobiran
