#include "shell/run.h"

#include <memory>
#include <string_view>

#include "compose/dictionary_panels.h"
#include "compose/history_list.h"
#include "compose/input_line.h"
#include "console/keys.h"
#include "console/mouse.h"
#include "console/screen_output.h"
#include "dos/pause.h"
#include "interchange/output_pass.h"
#include "program.h"
#include "shell/history.h"
#include "shell/main_loop.h"
#include "shell/process_end.h"

namespace kobiran {
namespace {

constexpr int EXIT_FAILURE_STATUS = 1;
/// Row 24, between the start-up notice and the page indicator: the CAD left
/// no interchange file here, so the text cannot be placed.
constexpr int MISSING_FILE_NOTICE_COLUMN = 31;
constexpr const char* MISSING_FILE_NOTICE = "\x1b[0;31mNo jwc_temp.txt: nothing can be placed\x1b[0m";
constexpr const char* CONSOLE_REFUSED_MESSAGE =
    "KOBIRAN cannot take over the terminal: its modes cannot be saved to be put back.\n";

/// The start of the run on the console: mouse, screen, keys, cursor, and the
/// starting values. False when the console state cannot be entered (nothing
/// has been shown).
bool prepare_console(Program& p) {
    reset_mouse_position(p.con);
    put_text(p.con, "\x1b[2J");
    if (!redefine_function_keys(p.con)) return false;
    hide_cursor(p.con);
    // The starting values of the text, the picked lines and the panel.
    clear_composed_text(p.text);
    p.text_lines[0][0] = '\0';
    p.map.text_line_count = 0;
    p.map.panel_mode = PANEL_HISTORY;
    p.dictionary_panel.pages.page_lines[0] = 0;
    return true;
}

/// A console whose state cannot be entered: the run cannot show anything,
/// so it ends at once with a message, and no file is touched.
int refuse_console(const RunEnvironment& env) {
    std::fputs(CONSOLE_REFUSED_MESSAGE, env.error_stream);
    std::fflush(env.error_stream);
    return EXIT_FAILURE_STATUS;
}

/// The history file opened, its settings line read, the paging state
/// started and the first history page shown.
HistoryResult start_history(Program& p) {
    HistoryResult opened = open_history(p);
    if (!opened.ok()) return opened;
    p.dictionary_panel.pages.dict_last_page = DICT_PAGE_LIMIT - 1;
    show_history_page(p.con, p.history_list, p.map.panel_mode, 0);
    return opened;
}

/// The early exits of start-up: the console is put back first, so that the
/// message lands on the user's own screen; "history.txt" found nowhere is
/// followed by the pause. No file has been touched.
int end_early(Program& p, const HistoryResult& failure, const RunEnvironment& env) {
    show_cursor(p.con);
    restore_function_keys(p.con);
    std::fputs(failure.message.c_str(), env.error_stream);
    std::fflush(env.error_stream);
    if (failure.status == HistoryStatus::HistoryMissing && env.pause) env.pause();
    return EXIT_FAILURE_STATUS;
}

/// Says on the bottom row, before anything is composed, that the working
/// directory holds no interchange file (the run goes on; its end reports the
/// file as it would without the notice). The caller positions the focus
/// afterwards.
void show_missing_interchange_notice(Program& p) {
    if (interchange_file_readable("")) return;
    locate(p.con, MISSING_FILE_NOTICE_COLUMN, NOTICE_ROW);
    put_text(p.con, MISSING_FILE_NOTICE);
}

/// The view the user starts in, after the top lines are drawn: with
/// STARTUP_DICTIONARY set the dictionary panels at the remembered dictionary
/// and section, the cursor hidden; otherwise the input line.
void show_start_view(Program& p) {
    if ((p.settings.kana_mode & STARTUP_DICTIONARY) != 0) {
        locate(p.con, NOTICE_COLUMN, NOTICE_ROW);
        put_text(p.con, "\x1b[0mStartUp: Dictionary");
        open_dictionary_view(p.con, p.dictionary_panel, p.map, p.history.data_dir,
                             p.remembered.resume_index, p.remembered.resume_section, 0);
        return;
    }
    show_cursor(p.con);
    locate(p.con, TEXT_COLUMN, INPUT_ROW);
    put_text(p.con, "\x1b[47;30;5m");
}

/// After the rewrite of the history file: attributes, cursor and keys put
/// back.
void restore_console(Program& p) {
    put_text(p.con, "\x1b[0m");
    locate(p.con, 1, 1);
    show_cursor(p.con);
    restore_function_keys(p.con);
}

/// The output pass on the composed text (which now ends in
/// the line feed the rewrite appended) or on the picked rows.
int place_text(const Program& p, std::FILE* error_stream) {
    OutputPassInput input;
    input.directory = "";  // the interchange file is the current directory's
    input.composed_text = std::string_view(p.text.compose_buffer.data());
    input.text_lines = &p.text_lines;
    input.text_line_count = p.map.text_line_count;
    input.settings = p.settings;
    input.leader_snap = p.remembered.leader_snap;
    return run_output_pass(input, error_stream);
}

/// The output pass on an empty text: the CAD gets a complete answer that
/// places nothing (its attributes given back).
int place_nothing(const Program& p, std::FILE* error_stream) {
    OutputPassInput input;
    input.directory = "";
    input.composed_text = "";
    input.text_line_count = 0;
    input.settings = p.settings;
    input.leader_snap = p.remembered.leader_snap;
    return run_output_pass(input, error_stream);
}

/// The end of the run with the console put back: the history file replaced,
/// then the text placed. A history file that could not be replaced is
/// reported, and the output pass still runs, so the CAD gets its answer; the
/// run then ends with status 1.
int finish_files(Program& p, const RunEnvironment& env) {
    close_dictionary(p.dictionary_panel.dictionary);
    const HistoryResult replaced = replace_history_file(p);
    if (!replaced.ok()) {
        std::fputs(replaced.message.c_str(), env.error_stream);
        std::fflush(env.error_stream);
    }
    const int status = place_text(p, env.error_stream);
    return replaced.ok() ? status : EXIT_FAILURE_STATUS;
}

/// The interactive phase and the rewrite of the history file. Returns the
/// signal of a cancel that came before the rewrite was complete, 0 when none
/// did.
int run_until_finished(Program& p) {
    try {
        run_main_loop(p);
    } catch (const RunCancelled& cancel) {
        return cancel.signal;
    }
    // A history file that cannot be read back keeps its old contents: the
    // replace then reports the incomplete temporary file.
    write_history_file(p);
    return p.con.device.cancel_signal();
}

/// The end of a run with the given exit status: a cancel that has come
/// ends the program by its signal now.
int end_run(Program& p, const RunEnvironment& env, int status) {
    const int sig = p.con.device.cancel_signal();
    if (sig != 0 && env.end_by_signal) env.end_by_signal(sig);
    return status;
}

/// A cancelled run: the console put back, "history.txt" left as it was and
/// "history.$$$" removed, the CAD given the answer for an empty text.
int cancel_run(Program& p, const RunEnvironment& env, int sig) {
    restore_console(p);
    close_dictionary(p.dictionary_panel.dictionary);
    abandon_history_files(p);
    place_nothing(p, env.error_stream);
    if (env.end_by_signal) env.end_by_signal(sig);
    return EXIT_FAILURE_STATUS;
}

}  // namespace

int run_kobiran(ConsoleDevice& console) {
    RunEnvironment env;
    env.pause = [] { pause_for_key(stdout); };
    env.end_by_signal = end_by_signal_action;
    return run_kobiran(console, env);
}

int run_kobiran(ConsoleDevice& console, const RunEnvironment& env) {
    // The state of a run is a few dozen kilobytes: kept off the stack.
    CommandInterpreter& interpreter = env.command_interpreter != nullptr
                                          ? *env.command_interpreter
                                          : system_command_interpreter();
    const auto program = std::make_unique<Program>(console, interpreter);
    Program& p = *program;

    if (!prepare_console(p)) return refuse_console(env);
    const HistoryResult started = start_history(p);
    if (!started.ok()) return end_run(p, env, end_early(p, started, env));
    redraw_top_lines(p.con, p.settings, p.text);
    show_missing_interchange_notice(p);
    show_start_view(p);

    const int cancelled = run_until_finished(p);
    if (cancelled != 0) return cancel_run(p, env, cancelled);
    restore_console(p);
    return end_run(p, env, finish_files(p, env));
}

}  // namespace kobiran
