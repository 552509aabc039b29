#include "shell/run.h"

#include <memory>

#include "compose/input_line.h"
#include "console/keys.h"
#include "console/mouse.h"
#include "console/screen_output.h"
#include "shell/main_loop.h"
#include "shell/program.h"

namespace kobiran {
namespace {

constexpr int EXIT_OK = 0;

/// Start-up steps 1 to 5: mouse, screen, keys, cursor, starting values.
void prepare_console(Program& p) {
    reset_mouse_position(p);
    put_text(p, "\x1b[2J");
    redefine_function_keys(p);
    hide_cursor(p);
    // The starting values of the text, the picked lines and the panel.
    clear_composed_text(p);
    p.text_lines[0][0] = '\0';
    p.map.text_line_count = 0;
    p.map.panel_mode = PANEL_HISTORY;
    p.dictionary_panel.page_lines[0] = 0;
}

/// Start-up steps 6 to 9: the history file, its settings line and the first
/// history page. Not yet built: nothing is opened, the built-in settings
/// stay in force and the history list stays empty. Returns false when the
/// run has to end early with status 1.
bool start_history(Program&) {
    return true;
}

/// The dictionary start-up view (step 11 with STARTUP_DICTIONARY set).
/// Not yet built; without a settings line the bit is never set.
void show_dictionary_start_view(Program&) {}

/// Start-up step 11: the view the user starts in.
void show_start_view(Program& p) {
    if ((p.settings.kana_mode & STARTUP_DICTIONARY) != 0) {
        show_dictionary_start_view(p);
        return;
    }
    show_cursor(p);
    locate(p, TEXT_COLUMN, INPUT_ROW);
    put_text(p, "\x1b[47;30;5m");
}

/// Shut-down step 1: the history file rewritten into the temporary file.
/// Not yet built: no file is written.
void write_history(Program&) {}

/// Shut-down step 2: attributes, cursor and keys put back.
void restore_console(Program& p) {
    put_text(p, "\x1b[0m");
    locate(p, 1, 1);
    show_cursor(p);
    restore_function_keys(p);
}

/// Shut-down steps 3 to 5: files closed, the history file replaced, the
/// output pass. Not yet built: nothing is touched. Returns the exit status.
int finish_files(Program&) {
    return EXIT_OK;
}

}  // namespace

int run_kobiran(ConsoleDevice& console) {
    // The state of a run is a few dozen kilobytes: kept off the stack.
    const auto program = std::make_unique<Program>(console);
    Program& p = *program;

    prepare_console(p);
    if (!start_history(p)) {
        restore_function_keys(p);
        show_cursor(p);
        return 1;
    }
    redraw_top_lines(p);
    show_start_view(p);

    run_main_loop(p);

    write_history(p);
    restore_console(p);
    return finish_files(p);
}

}  // namespace kobiran
