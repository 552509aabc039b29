#pragma once
// The arrow keys and Home: the whole navigation of the screen.
#include "compose/composed_text.h"
#include "console/console.h"
#include "settings/text_settings.h"

namespace kobiran {

/// The state of the run (program.h); the handlers are rules over all of it.
struct Program;

void on_up(Program& p);
void on_down(Program& p);
void on_left(Program& p);
void on_right(Program& p);
void on_home(Program& p);

/// The focus leaves the settings row for the input line: the status line
/// drawn without a selected field, the input line drawn, the cursor shown.
void leave_settings_row(Console& con, const TextSettings& settings, ComposedText& t);

}  // namespace kobiran
