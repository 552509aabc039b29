// The launch of an editor: on the open dictionary at the highlighted item,
// on the dictionary of an index entry (its ".TWD" and ".TW" files), or on the
// history file. The screen is cleared and the file closed; the editor runs
// with the terminal handed to it; then the file is read again, the screen
// redrawn, the keys typed meanwhile thrown away and the mouse reset.
#include "keys/editor_command.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "compose/dictionary_panels.h"
#include "compose/dictionary_texts.h"
#include "compose/history_list.h"
#include "compose/input_line.h"
#include "compose/unconverted_item.h"
#include "console/keys.h"
#include "console/looks.h"
#include "console/mouse.h"
#include "console/screen_output.h"
#include "dos/cp932.h"
#include "dos/native_path.h"
#include "settings/status_line.h"
#include "editor/editor_command_line.h"
#include "editor/editor_copy.h"
#include "editor/editor_texts.h"
#include "history/history.h"

namespace kobiran {
namespace {

/// The messages of a launch stand on row 24, left of the page indicator.
constexpr int MESSAGE_COLUMN = 1;
constexpr int MESSAGE_LAST_COLUMN = PAGE_INDICATOR_COLUMN - 1;

/// A message of the launch on row 24; the focus stays where it is.
void show_launch_message(Console& con, std::string_view message) {
    if (message.empty()) return;
    const int col = con.cursor.col;
    const int row = con.cursor.row;
    locate(con, MESSAGE_COLUMN, NOTICE_ROW);
    put_text(con, look::NORMAL);
    put_plain_text(con, sjis_fitted(message, MESSAGE_LAST_COLUMN - MESSAGE_COLUMN + 1));
    locate(con, col, row);
}

bool file_exists(FileEnvironment& files, std::string_view sjis_path) {
    return files.open_for_reading(sjis_path).status != OpenStatus::missing;
}

/// What the message says about a copy taken back; empty when all went well.
std::string taken_back_message(const TakenBack& back, const EditorCopy& copy) {
    const std::string kept = std::string(EDIT_KEPT_IN) + std::string(sjis_file_name(copy.copy));
    switch (back.status) {
        case TakenBack::Status::not_converted:
            return kept + std::string(EDIT_KEPT_LINE) + std::to_string(back.failed_line) +
                   std::string(EDIT_KEPT_NO_SJIS);
        case TakenBack::Status::not_replaced:
            return kept + ": " + std::string(sjis_file_name(copy.original)) +
                   std::string(EDIT_KEPT_NOT_REPLACED);
        case TakenBack::Status::read_only:
            return kept + ": " + std::string(sjis_file_name(copy.original)) +
                   std::string(EDIT_KEPT_READ_ONLY);
        case TakenBack::Status::unreadable:
            return kept + std::string(EDIT_KEPT_UNREADABLE);
        case TakenBack::Status::changed:
            return kept + ": " + std::string(sjis_file_name(copy.original)) +
                   std::string(EDIT_KEPT_CHANGED);
        case TakenBack::Status::not_a_file:
            // A link put in the copy's place, said short enough for the row.
            if (back.kind == FileKind::link || back.kind == FileKind::linked_file)
                return std::string(sjis_file_name(copy.copy)) + " is " +
                       std::string(file_kind_text(back.kind)) + ": " +
                       std::string(sjis_file_name(copy.original)) +
                       std::string(EDIT_KEPT_NOT_REPLACED);
            return not_a_file_message(sjis_file_name(copy.copy), back.kind) + ": " +
                   std::string(sjis_file_name(copy.original)) + std::string(EDIT_KEPT_NOT_REPLACED);
        default:
            return "";
    }
}

/// What an edited dictionary in UTF-8 holds that has no Shift-JIS form: the
/// first such character, or nothing.
std::string unconverted_notice(const Dictionary& d) {
    const UnconvertedCharacter* c = first_unconverted_from(d, 1);
    return c != nullptr ? unconverted_message(*c) : std::string();
}

/// The lines of a launch on the open dictionary.
struct EditorLines {
    std::uint32_t page_line = 0;
    std::uint32_t item_line = 0;
};

/// The copy of the file kept from an earlier launch, while it still stands
/// under its name; a copy that is gone is forgotten.
const KeptEditorCopy* kept_copy_of(Program& p, const std::string& sjis_file) {
    std::vector<KeptEditorCopy>& kept = p.kept_editor_copies;
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->copy.original != sjis_file) continue;
        if (kept_copy_there(*it, *p.files)) return &*it;
        kept.erase(it);
        return nullptr;
    }
    return nullptr;
}

/// After a take-back: a copy whose edit is the user's own but could not go
/// back yet (a character with no Shift-JIS form, a file that could not be
/// replaced or is read-only) is kept for the next launch, at the line that
/// failed; every other copy is forgotten (taken back, unchanged, or kept only
/// because the file changed meanwhile, which a new copy of the file as it is
/// now must show).
void keep_or_forget_copy(Program& p, const EditorCopy& copy, const TakenBack& back,
                         const EditorLines& lines) {
    std::vector<KeptEditorCopy>& kept = p.kept_editor_copies;
    std::erase_if(kept, [&](const KeptEditorCopy& k) { return k.copy.original == copy.original; });
    switch (back.status) {
        case TakenBack::Status::not_converted:
        case TakenBack::Status::not_replaced:
        case TakenBack::Status::read_only:
            kept.push_back(KeptEditorCopy{
                copy, back.failed_line > 0 ? back.failed_line : static_cast<int>(lines.item_line)});
            break;
        default:
            break;
    }
}

/// Runs the editor of the registration (or the user's own) on the files
/// (Shift-JIS paths, one or two) with the console handed to it, and takes
/// back the UTF-8 copies it was given. Returns the message for the screen,
/// empty when all went well.
std::string run_editor(Program& p, int mode, const std::vector<std::string>& sjis_files,
                       EditorLines lines = {}) {
    CommandInterpreter& interpreter = p.command_interpreter;
    // No editor is given a directory, a FIFO or a device to edit.
    for (const std::string& file : sjis_files) {
        const OpenedFile opened = p.files->open_for_reading(file);
        if (opened.status == OpenStatus::not_a_file)
            return not_a_file_message(sjis_file_name(file), opened.kind);
    }
    const EditorChoice choice = choose_editor(p.remembered.registered_editor, interpreter);
    if (choice.kind == EditorChoice::Kind::none)
        return std::string(NO_EDITOR_FOUND) + std::string(editor_program(choice.editor)) +
               std::string(NO_EDITOR_FOUND_NOR) + utf8_to_cp932(interpreter.system_editor());

    // The user's own editor on a UTF-8 terminal edits UTF-8 copies: the
    // copy kept from an earlier launch on the file, whose edit could not be
    // taken back, again (at its refused line), or a new one. The history
    // file, which other runs rewrite meanwhile, is always edited on a copy
    // (of its bytes as they are, for a registered editor or where no UTF-8
    // copy can be made), so that it is replaced only under its lock and only
    // while it still holds what the copy was made from.
    std::vector<std::string> handed = sjis_files;
    std::vector<EditorCopy> copies;
    std::vector<bool> reopened;
    const bool utf8_copies = choice.kind == EditorChoice::Kind::own && interpreter.utf8_text();
    const bool history = mode == EDITOR_EDIT_HISTORY;
    if (utf8_copies || history) {
        for (std::size_t i = 0; i < sjis_files.size(); ++i) {
            if (const KeptEditorCopy* kept = utf8_copies ? kept_copy_of(p, sjis_files[i]) : nullptr) {
                handed[i] = kept->copy.copy;
                copies.push_back(kept->copy);
                reopened.push_back(true);
                if (i == 0 && kept->line > 0) lines.item_line = static_cast<std::uint32_t>(kept->line);
                continue;
            }
            MadeCopy made;
            made.status = MadeCopy::Status::as_it_is;
            if (utf8_copies) made = make_editor_copy(sjis_files[i], *p.files);
            if (history && made.status == MadeCopy::Status::as_it_is)
                made = make_editor_byte_copy(sjis_files[i], *p.files);
            std::string refused;
            if (made.status == MadeCopy::Status::not_written)
                refused = write_error_message(sjis_file_name(made.copy.copy));
            if (made.status == MadeCopy::Status::names_taken)
                refused = std::string(COPY_NAMES_TAKEN) +
                          std::string(sjis_file_name(editor_copy_name(sjis_files[i], 1))) + " ... " +
                          std::string(sjis_file_name(made.copy.copy));
            if (made.status == MadeCopy::Status::not_a_file)
                refused = not_a_file_message(sjis_file_name(sjis_files[i]), made.kind);
            if (made.status == MadeCopy::Status::not_read)
                refused = read_error_message(sjis_file_name(sjis_files[i]));
            if (!refused.empty()) {
                for (std::size_t k = 0; k < copies.size(); ++k)
                    if (!reopened[k]) take_back_editor_copy(copies[k], *p.files);
                return refused;
            }
            if (made.status == MadeCopy::Status::made) {
                handed[i] = made.copy.copy;
                copies.push_back(made.copy);
                reopened.push_back(false);
            }
        }
    }

    EditorFiles files;
    files.mode = mode;
    files.file = native_path_string(*p.files, handed[0]);
    if (handed.size() > 1) files.second_file = native_path_string(*p.files, handed[1]);
    files.page_line = lines.page_line;
    files.item_line = lines.item_line;
    const std::string command_line =
        choice.kind == EditorChoice::Kind::registered
            ? registered_editor_command_line(choice.editor, files, interpreter)
            : own_editor_command_line(choice.command, files, interpreter);

    p.con.device.leave_for_child();
    const CommandResult result = interpreter.run(command_line);
    p.con.device.enter_after_child();

    const std::string program = choice.kind == EditorChoice::Kind::registered
                                    ? std::string(editor_program(choice.editor))
                                    : utf8_to_cp932(choice.command);
    std::string message;
    if (!result.started) message = std::string(EDITOR_NOT_STARTED) + program;
    // The history file is shared by the runs of its data directory: its edit
    // goes back under the lock their rewrites at exit hold, so that it is
    // checked against, and replaces, the file as another run may just have
    // left it. A cancel while waiting leaves the file and the copy as they are.
    // Without the lock the file is never replaced: the edit stays in its copy.
    const bool shared = mode == EDITOR_EDIT_HISTORY && !copies.empty();
    const HistoryLock lock =
        shared ? lock_history_file(p.history, p.con, *p.files, text_to_keep(p.text, p.map)) : HistoryLock::failed;
    const bool locked = shared && lock == HistoryLock::locked;
    for (std::size_t k = 0; k < copies.size(); ++k) {
        const EditorCopy& copy = copies[k];
        const TakenBack back =
            !shared || locked ? take_back_editor_copy(copy, *p.files)
            : keep_editor_copy(copy,
                               lock == HistoryLock::read_only ? TakenBack::Status::read_only
                               : lock == HistoryLock::no_file ? TakenBack::Status::changed
                                                              : TakenBack::Status::not_replaced,
                               *p.files);
        keep_or_forget_copy(p, copy, back, lines);
        std::string said = taken_back_message(back, copy);
        if (said.empty() && reopened[k] && back.status == TakenBack::Status::replaced)
            said = std::string(KEPT_EDIT_TAKEN_BACK) + std::string(sjis_file_name(copy.copy));
        if (message.empty()) message = said;
    }
    if (locked) unlock_history_file(p.history);
    // What the editor left: a history file in UTF-8 (which is read as
    // Shift-JIS; a dictionary in UTF-8 is read as UTF-8), or an editor that
    // crashed or was killed (its file is read as it is).
    for (const std::string& file : sjis_files) {
        if (mode == EDITOR_EDIT_HISTORY && message.empty() && file_is_utf8_text(file, *p.files))
            message = std::string(sjis_file_name(file)) + std::string(EDITED_FILE_UTF8);
    }
    if (message.empty() && result.started && result.status < 0)
        message = std::string(EDITOR_ENDED_ABNORMALLY) + program;
    return message;
}

/// The closing steps of every launch: keys typed for the editor thrown
/// away, the mouse reset.
void forget_input(Console& con) {
    flush_keyboard(con);
    reset_mouse_position(con);
}

void clear_screen(Console& con) {
    put_text(con, look::NORMAL);
    put_text(con, look::CLEAR_SCREEN);
}

/// Back from the editor to the dictionary: the top lines drawn again, the
/// dictionary view opened at `section` and `page` of the edited file, and
/// the launch's message (or, without one, the notice of a character the
/// file holds that has no Shift-JIS form).
void back_to_dictionary(Program& p, int section, int page, std::string message) {
    DictionaryPanelState& s = p.dictionary_panel;
    hide_cursor(p.con);
    redraw_top_lines(p.con, p.settings, p.text);
    open_dictionary_view(p.con, p.dictionary_panel, p.map, p.history.data_dir,
                         s.dictionary.index_entry, section, page);
    forget_input(p.con);
    if (message.empty()) message = unconverted_notice(s.dictionary);
    show_launch_message(p.con, message);
}

/// `EDITOR_EDIT_ITEM`: the open dictionary at the line of the highlighted
/// item, then the same page shown again from the edited file.
void edit_item(Program& p) {
    clear_screen(p.con);
    DictionaryPanelState& s = p.dictionary_panel;
    close_dictionary(s.dictionary);
    EditorLines lines;
    lines.page_line = static_cast<std::uint32_t>(page_first_line(s.dictionary, s.pages));
    lines.item_line = lines.page_line + static_cast<std::uint32_t>(list_row_of(s.item_selected));
    std::string message;
    if (!s.dictionary.dictionary_path.empty())
        message = run_editor(p, EDITOR_EDIT_ITEM, {s.dictionary.dictionary_path}, lines);
    back_to_dictionary(p, s.section_index, s.pages.dict_page, message);
}

/// `EDITOR_EDIT_DICTIONARY`: the ".TWD" of the index entry and the ".TW"
/// beside it (only when there is one: a name that does not exist would
/// only make the editor start a new, empty file), then the dictionary shown
/// from its first section and page.
void edit_dictionary(Program& p) {
    clear_screen(p.con);
    DictionaryPanelState& s = p.dictionary_panel;
    close_dictionary(s.dictionary);
    const std::string dictionary =
        dictionary_file_path(p.history.data_dir, s.dictionary.index_entry);
    std::vector<std::string> files = {dictionary};
    const std::string source = dictionary.substr(0, dictionary.size() - 1);  // ".TWD" -> ".TW"
    if (file_exists(*p.files, source)) files.push_back(source);
    std::string message = run_editor(p, EDITOR_EDIT_DICTIONARY, files);
    s.pages.dict_page = 0;
    s.section_index = 0;
    back_to_dictionary(p, 0, 0, message);
}

/// `EDITOR_EDIT_HISTORY`: the history file, then the history list from
/// page 0 of the edited file (its settings line skipped) and the focus on
/// the input line. A file that cannot be opened again leaves an empty list
/// and the message; the run goes on.
void edit_history(Program& p) {
    clear_screen(p.con);
    HistoryListState& h = p.history_list;
    h.history_stream.close();
    std::string message = run_editor(p, EDITOR_EDIT_HISTORY, {p.history.history_path});
    draw_title_banner(p.con);
    draw_status_line(p.con, p.settings);
    if (!reopen_history_stream(p.history_list, p.history)) {
        if (message.empty())
            message = h.history_stream.open_status() == OpenStatus::not_a_file
                          ? not_a_file_message(p.history.history_path, h.history_stream.open_kind())
                          : open_error_message("history.txt");
        h.history_selected = 0;
        h.history_page = 0;
        h.history_last_page = HISTORY_PAGE_LIMIT - 1;
    }
    show_history_page(p.con, p.history_list, p.map.panel_mode, 0);
    draw_input_line(p.con, p.text);
    forget_input(p.con);
    show_cursor(p.con);
    show_launch_message(p.con, message);
}

}  // namespace

void editor_command(Program& p, int mode) {
    switch (mode) {
        case EDITOR_EDIT_ITEM:
            edit_item(p);
            break;
        case EDITOR_EDIT_HISTORY:
            edit_history(p);
            break;
        case EDITOR_EDIT_DICTIONARY:
            edit_dictionary(p);
            break;
        default:
            break;
    }
}

void run_editor_request(Program& p) {
    const int mode = p.editor_request.mode;
    if (mode == EditorRequest::NONE) return;
    p.editor_request.mode = EditorRequest::NONE;
    editor_command(p, mode);
}

}  // namespace kobiran
