#include "shell/run.h"

#include <memory>
#include <string>
#include <string_view>

#include "compose/dictionary_panels.h"
#include "compose/history_list.h"
#include "compose/input_line.h"
#include "console/keys.h"
#include "console/looks.h"
#include "console/mouse.h"
#include "console/screen_output.h"
#include "dos/pause.h"
#include "interchange/output_pass.h"
#include "keys/program.h"
#include "history/history.h"
#include "keys/main_loop.h"
#include "shell/process_end.h"

namespace kobiran {
namespace {

constexpr int EXIT_FAILURE_STATUS = 1;
/// Row 24, between the start-up notice and the page indicator: the CAD left
/// no interchange file here, so the text cannot be placed.
constexpr int MISSING_FILE_NOTICE_COLUMN = 31;
constexpr const char* MISSING_FILE_NOTICE = "No jwc_temp.txt: nothing can be placed";
/// The other notices of the interchange file, in the same place and colour.
constexpr const char* NO_REQUEST_NOTICE = "jwc_temp.txt holds no request of the CAD";
constexpr std::string_view NOTICE_COLOUR = look::NOTICE;
constexpr const char* HISTORY_CUT_NOTICE = "history.txt cut: only 610 lines read";
constexpr std::string_view NOTICE_END = look::NORMAL;
constexpr std::size_t NOTICE_ROOM = PAGE_INDICATOR_COLUMN - MISSING_FILE_NOTICE_COLUMN;
constexpr const char* CONSOLE_REFUSED_MESSAGE =
    "KOBIRAN cannot take over the terminal: its modes cannot be saved to be put back.\n";

/// The start of the run on the console: mouse, screen, keys, cursor, and the
/// starting values. False when the console state cannot be entered (nothing
/// has been shown).
bool prepare_console(Program& p) {
    reset_mouse_position(p.con);
    put_text(p.con, look::CLEAR_SCREEN);
    if (!redefine_function_keys(p.con)) return false;
    hide_cursor(p.con);
    // The starting values of the text, the picked lines and the panel.
    clear_composed_text(p.text);
    p.text_lines[0][0] = '\0';
    p.map.text_line_count = 0;
    p.map.panel_mode = PanelMode::history;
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
    HistoryResult opened =
        open_history(p.history, p.history_list, {p.settings, p.con.mouse, p.remembered});
    if (!opened.ok()) return opened;
    p.dictionary_panel.pages.dict_last_page = DICT_PAGE_LIMIT - 1;
    show_history_page(p.con, p.history_list, p.map.panel_mode, 0);
    return opened;
}

/// The early exits of start-up: the console is put back first, so that the
/// message lands on the user's own screen; a history file that cannot be
/// used (found nowhere, not a file, not readable) is followed by the pause,
/// so the user can read why. No file has been touched.
int end_early(Console& con, const HistoryResult& failure, const RunEnvironment& env) {
    show_cursor(con);
    restore_function_keys(con);
    std::fputs(failure.message.c_str(), env.error_stream);
    std::fflush(env.error_stream);
    const bool unusable = failure.status == HistoryStatus::history_missing ||
                          failure.status == HistoryStatus::not_a_file ||
                          failure.status == HistoryStatus::read_failed;
    if (unusable && env.pause) env.pause();
    return EXIT_FAILURE_STATUS;
}

/// The notice of the bottom row for what the interchange file holds; empty
/// for a request of the CAD.
std::string interchange_notice(const InterchangeCheck& check) {
    switch (check.state) {
        case InterchangeState::request:
            return "";
        case InterchangeState::missing:
            return MISSING_FILE_NOTICE;
        case InterchangeState::no_request:
            return NO_REQUEST_NOTICE;
        case InterchangeState::not_a_file:
            return not_a_file_message("jwc_temp.txt", check.kind);
        case InterchangeState::refused:
            return open_error_message("jwc_temp.txt");
        case InterchangeState::read_failed:
            return read_error_message("jwc_temp.txt");
    }
    return "";
}

/// Says on the bottom row, before anything is composed, that the working
/// directory holds no request of the CAD: no interchange file, one without
/// any request record (an earlier answer), or something that cannot be read
/// as one. The run goes on; its end reports the file as it would without
/// the notice. The caller positions the focus afterwards.
void show_interchange_notice(Console& con, FileEnvironment& files, const DosTextReader& history) {
    std::string notice = interchange_notice(check_interchange_file("", files));
    // Otherwise a history file longer than the list can show says so: the
    // rest of it is neither read nor kept by the rewrite.
    if (notice.empty() && history.cut()) notice = HISTORY_CUT_NOTICE;
    if (notice.empty()) return;
    if (notice.size() > NOTICE_ROOM) notice.resize(NOTICE_ROOM);
    locate(con, MISSING_FILE_NOTICE_COLUMN, NOTICE_ROW);
    put_text(con, std::string(NOTICE_COLOUR) + notice + std::string(NOTICE_END));
}

/// The view the user starts in, after the top lines are drawn: with
/// STARTUP_DICTIONARY set the dictionary panels at the remembered dictionary
/// and section, the cursor hidden; otherwise the input line.
void show_start_view(Program& p) {
    if ((p.settings.kana_mode & STARTUP_DICTIONARY) != 0) {
        locate(p.con, NOTICE_COLUMN, NOTICE_ROW);
        put_text(p.con, std::string(look::NORMAL) + "StartUp: Dictionary");
        open_dictionary_view(p.con, p.dictionary_panel, p.map, p.history.data_dir,
                             p.remembered.resume_index, p.remembered.resume_section, 0);
        return;
    }
    show_cursor(p.con);
    locate(p.con, TEXT_COLUMN, INPUT_ROW);
    put_text(p.con, look::BLINK);
}

/// After the rewrite of the history file: attributes, cursor and keys put
/// back.
void restore_console(Console& con) {
    put_text(con, look::NORMAL);
    locate(con, 1, 1);
    show_cursor(con);
    restore_function_keys(con);
}

/// What the output pass places: the composed text or the picked rows.
OutputPassInput text_to_place(const Program& p) {
    OutputPassInput input(*p.files);
    input.directory = "";  // the interchange file is the current directory's
    input.composed_text = std::string_view(p.text.compose_buffer.data());
    input.text_lines = &p.text_lines;
    input.text_line_count = p.map.text_line_count;
    input.settings = p.settings;
    input.leader_snap = p.remembered.leader_snap;
    return input;
}

void report(const RunEnvironment& env, const std::string& message) {
    std::fputs(message.c_str(), env.error_stream);
    std::fflush(env.error_stream);
}

/// The output pass on an empty text: the CAD gets a complete answer that
/// places nothing (its attributes given back).
int place_nothing(const TextSettings& settings, std::int16_t leader_snap, FileEnvironment& files,
                  std::FILE* error_stream) {
    OutputPassInput input(files);
    input.directory = "";
    input.composed_text = "";
    input.text_line_count = 0;
    input.settings = settings;
    input.leader_snap = leader_snap;
    return run_output_pass(input, error_stream);
}

/// The end of the run with the console put back: the CAD's request read,
/// the history file replaced, then the text placed. A history file or an
/// interchange file that could not be read to its end (a read error in the
/// middle) keeps both files as they were: the message names the file, and
/// the run ends with status 1. A history file that could not be replaced is
/// reported, and the output pass still runs, so the CAD gets its answer; the
/// run then ends with status 1.
int finish_files(Program& p, const RunEnvironment& env, bool history_read) {
    close_dictionary(p.dictionary_panel.dictionary);
    const OutputPassInput input = text_to_place(p);
    const InterchangeRequest request = read_interchange_request(input);
    const bool request_read = request.status != InterchangeRequest::Status::read_failed;
    if (!history_read || !request_read) {
        abandon_history_files(p.history, p.history_list.history_stream);
        if (!history_read) report(env, p.history.rewrite_result.message);
        if (!request_read) answer_interchange_request(request, input, env.error_stream);
        return EXIT_FAILURE_STATUS;
    }
    const HistoryResult replaced = replace_history_file(p.history, p.history_list.history_stream);
    report(env, p.history.lock_message);
    if (!replaced.ok()) report(env, replaced.message);
    const int status = answer_interchange_request(request, input, env.error_stream);
    return replaced.ok() ? status : EXIT_FAILURE_STATUS;
}

/// How the interactive phase ended.
struct Finished {
    int cancel_signal = 0;     ///< a cancel that came before the rewrite was complete
    bool history_read = true;  ///< false: a read error in the old history file
};

/// The interactive phase and the rewrite of the history file.
Finished run_until_finished(Program& p) {
    try {
        if (const int sig = run_main_loop(p); sig != 0) return {sig, true};
    } catch (const RunCancelled& cancel) {
        return {cancel.signal, true};
    }
    // A history file that cannot be rewritten keeps its old contents: the
    // replace then reports why; a read error in it keeps the interchange
    // file too.
    write_history_file(p.history, p.con, *p.files,
                       {p.settings, p.con.mouse, p.remembered,
                        dictionary_position(p.dictionary_panel, p.remembered),
                        text_to_keep(p.text, p.map)});
    const bool read = p.history.rewrite_result.status != HistoryStatus::read_failed;
    return {p.con.device.cancel_signal(), read};
}

/// The end of a run with the given exit status: a cancel that has come
/// ends the program by its signal now.
int end_run(ConsoleDevice& console, const RunEnvironment& env, int status) {
    const int sig = console.cancel_signal();
    if (sig != 0 && env.end_by_signal) env.end_by_signal(sig);
    return status;
}

/// A cancelled run: the console put back, "history.txt" left as it was and
/// "history.$$$" removed, the CAD given the answer for an empty text.
int cancel_run(Program& p, const RunEnvironment& env, int sig) {
    restore_console(p.con);
    close_dictionary(p.dictionary_panel.dictionary);
    abandon_history_files(p.history, p.history_list.history_stream);
    // Where a text was kept while the run waited for the history file.
    report(env, p.history.lock_message);
    place_nothing(p.settings, p.remembered.leader_snap, *p.files, env.error_stream);
    if (env.end_by_signal) env.end_by_signal(sig);
    return EXIT_FAILURE_STATUS;
}

}  // namespace

int run_kobiran(ConsoleDevice& console, FileEnvironment& files,
                CommandInterpreter& interpreter) {
    RunEnvironment env(files, interpreter);
    env.pause = [] { pause_for_key(stdout); };
    env.end_by_signal = end_by_signal_action;
    return run_kobiran(console, env);
}

int run_kobiran(ConsoleDevice& console, const RunEnvironment& env) {
    // The state of a run is a few dozen kilobytes: kept off the stack.
    const auto program = std::make_unique<Program>(console, env.command_interpreter, env.files);
    Program& p = *program;

    if (!prepare_console(p)) return refuse_console(env);
    const HistoryResult started = start_history(p);
    if (!started.ok()) return end_run(console, env, end_early(p.con, started, env));
    redraw_top_lines(p.con, p.settings, p.text);
    show_interchange_notice(p.con, *p.files, p.history_list.history_stream);
    show_start_view(p);

    const Finished finished = run_until_finished(p);
    if (finished.cancel_signal != 0) return cancel_run(p, env, finished.cancel_signal);
    restore_console(p.con);
    return end_run(console, env, finish_files(p, env, finished.history_read));
}

}  // namespace kobiran
