// NOT YET BUILT: empty stand-ins for the settings row, the width conversion
// and the history list pages, which the navigation handlers call. Whoever
// lands a real definition deletes its stand-in here in the same commit (and
// the file once it is empty).
#include "compose/history_list.h"
#include "settings/settings_row.h"

namespace kobiran {

void draw_history_row(Program&, int, bool) {}
void show_history_page(Program&, int) {}
void draw_settings_field(Program&, int) {}

}  // namespace kobiran
