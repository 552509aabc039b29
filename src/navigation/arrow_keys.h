#pragma once
// The arrow keys and Home: the whole navigation of the screen.
#include "program.h"

namespace kobiran {

void on_up(Program& p);
void on_down(Program& p);
void on_left(Program& p);
void on_right(Program& p);
void on_home(Program& p);

}  // namespace kobiran
