#pragma once
// A picture of KOBIRAN's screen without a terminal: the program's core run
// on the scripted console in a copy of a directory of files, with a list of
// keys, and the last screen written as SVG.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/terminal/screen_model.h"
#include "dos/file_environment.h"
#include "screenshot/scripted_console.h"

namespace kobiran {

/// The screen after the keys, when the program waits for the next one.
/// The files of `directory` (history.txt, the dictionaries, jwc_temp.txt)
/// are copied into a temporary directory, the run happens there and the copy
/// is removed: nothing of `directory` changes, the data directory of the
/// Wine drive is never reached, and no editor is ever started (a key that
/// would start one gets KOBIRAN's message that none was found). nullopt, with the reason in *error, when the
/// directory cannot be copied or the run ends before it waits after the last
/// key (the keys ended the run, or history.txt is missing).
std::optional<ScreenModel> take_screenshot(FileEnvironment& files,
                                           const std::filesystem::path& directory,
                                           const std::vector<ScriptedKey>& keys,
                                           std::string* error);

/// The SVG picture of a screen: 80 x 25 cells of CELL_WIDTH x CELL_HEIGHT
/// pixels, a two-byte character across two cells, each character placed at
/// its first cell (a font's wider or narrower glyph never moves the next
/// one), colours as the terminal shows them (reverse
/// swapped), blinking text blinking (and underlined dashed, for pictures that
/// do not move), the cursor as a bar at the bottom of its cell when shown.
/// Every cell can be read back: a background rectangle per run of cells
/// carries data-row, data-cols ("first-last") and data-bg; every character
/// that is not a blank carries data-cell ("column,row"), data-fg, data-bg,
/// and data-blink when it blinks; the cursor carries data-cell.
std::string render_screen_svg(const ScreenModel& screen);

/// Pixels of one cell in the SVG.
inline constexpr int CELL_WIDTH = 12;
inline constexpr int CELL_HEIGHT = 24;

/// The RGB colours ("#rrggbb") of the eight colours of the PC-98 console.
extern const char* const SCREEN_COLOURS[8];

}  // namespace kobiran
