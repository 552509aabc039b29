// NOT YET BUILT: empty stand-ins for handlers that the main loop and the
// input line call but that are not written yet. They do nothing, so the
// program can be started and typed into; each goes away when its real
// definition is added (whoever adds it deletes the stand-in here).
#include "compose/word_pick.h"

namespace kobiran {

// Not yet built: the CTRL picks and the search do nothing.
void on_ctrl_up(Program&) {}
void on_ctrl_down(Program&, int) {}

}  // namespace kobiran
