#pragma once
// The interactive phase of a run: one key code at a time, dispatched by code
// to its handler, typed into the composed text when the focus is on the
// input line and the key is a character.
#include "keys/program.h"

namespace kobiran {

/// Reads and dispatches keys until ESC, or until an Enter that on_enter
/// accepts; 0 then. A cancel that comes while it waits for a key ends it
/// with the cancel's signal; one that comes while a handler waits throws
/// RunCancelled out of it.
int run_main_loop(Program& p);

}  // namespace kobiran
