#pragma once
// Space and Enter: taking history lines and dictionary items into the text;
// CTRL with the cursor keys for multi-line picks and the search.
namespace kobiran {

/// The state of the run (program.h); the handlers are rules over all of it.
struct Program;

inline constexpr int SEARCH_ALL = 0;
inline constexpr int SEARCH_COUNTED = 1;

/// Enter; a non-zero result ends the run.
int on_enter(Program& p);
/// Space and the full-width space; 1 when the key is to be typed.
int on_space(Program& p);
/// CTRL + Up.
void on_ctrl_up(Program& p);
/// CTRL + Down (mode SEARCH_ALL) and CTRL + ROLL DOWN (SEARCH_COUNTED).
void on_ctrl_down(Program& p, int mode);

}  // namespace kobiran
