#pragma once
// The arrow keys and Home: the whole navigation of the screen.
#include "program.h"

namespace kobiran {

void on_up(Program& p);
void on_down(Program& p);
void on_left(Program& p);
void on_right(Program& p);
void on_home(Program& p);

/// The focus leaves the settings row for the input line: the status line
/// drawn without a selected field, the input line drawn, the cursor shown.
void leave_settings_row(Program& p);

}  // namespace kobiran
