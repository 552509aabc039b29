// NOT YET BUILT: empty stand-ins for handlers that the main loop and the
// input line call but that are not written yet. They do nothing, so the
// program can be started and typed into; each goes away when its real
// definition is added (whoever adds it deletes the stand-in here).
#include "compose/word_pick.h"
#include "navigation/arrow_keys.h"
#include "navigation/line_editing.h"
#include "navigation/screen_map.h"
#include "settings/status_line.h"

namespace kobiran {
namespace {

bool focus_on_input_line(const Program& p) {
    return p.con.cursor.row == INPUT_ROW && p.con.cursor.col >= TEXT_COLUMN;
}

}  // namespace

// Not yet built: the arrow keys and Home do nothing.
void on_up(Program&) {}
void on_down(Program&) {}
void on_left(Program&) {}
void on_right(Program&) {}
void on_home(Program&) {}

// Not yet built: Del and BS do nothing; e and E are only typed on the input line.
void delete_at_caret(Program&) {}
void backspace_at_caret(Program&) {}
int on_edit_key(Program& p) {
    return focus_on_input_line(p) ? 1 : 0;
}

// Not yet built: Enter does not finish the run; Space is only typed on the
// input line; the CTRL picks and the search do nothing.
int on_enter(Program&) {
    return 0;
}
int on_space(Program& p) {
    return p.con.cursor.row == INPUT_ROW ? 1 : 0;
}
void on_ctrl_up(Program&) {}
void on_ctrl_down(Program&, int) {}

// Not yet built: the status line is not drawn.
void draw_status_line(Program&) {}

}  // namespace kobiran
