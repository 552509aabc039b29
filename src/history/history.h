#pragma once
// Opening, reading the settings from, rewriting and replacing "history.txt".
// Nothing here ends the program: each operation says whether it succeeded and
// gives the message; the shell prints it and decides the exit.
#include <string>
#include <string_view>

#include "compose/composed_text.h"
#include "compose/dictionary_panels.h"
#include "compose/history_list.h"
#include "console/console.h"
#include "dos/readable_file.h"
#include "history/history_file.h"
#include "history/settings_line.h"
#include "screen/screen_map.h"

namespace kobiran {

/// Opens "history.txt" as the history stream (read whole at once, so that
/// the file is not held open during the run) in the current directory
/// (data_dir becomes "") or else as data_dir + "history.txt"; the temporary
/// file is not made here but by the rewrite at exit. A name under which no
/// regular file stands is never read and never passed over for the other
/// place: not_a_file with "<path> is not a file (a directory)\n" and the like;
/// nor is one whose reading fails: read_failed with "Cannot read file: " and
/// the path.
/// On failure: history_missing with "Cannot open file: history.txt \n" and
/// the lines of history_setup_hint (the shell then runs "pause").
HistoryResult open_history_files(HistoryFile& history, DosTextReader& history_stream);

/// Reads the first line of `history_stream` (the whole line, however long; a
/// byte-order mark before it dropped) and takes the settings from it when it
/// is a settings line; otherwise every
/// value keeps its built-in starting value. The stream is left at the first
/// history line.
void read_settings_line(DosTextReader& history_stream, SettingsLineValues values);

/// The history file at start-up: open_history_files, then the settings line
/// read into `values` and the history list started on the line after it.
/// Nothing is drawn.
HistoryResult open_history(HistoryFile& history, HistoryListState& list,
                           SettingsLineValues values);

/// The history file opened again after an external edit: history_stream
/// reopened at history_path, its first line skipped whole without taking
/// any settings from it, and the history list started on the line after it
/// (page 0, nothing drawn). False when the file cannot be opened: the stream
/// then stays closed, the history list shows empty pages, and the rewrite at
/// exit tries the file once more before it would replace it.
bool reopen_history_stream(HistoryListState& list, const HistoryFile& history);

/// The dictionary position written into the settings line: the index entry
/// and section of the dictionary shown last, or, in a run that opened no
/// dictionary, the position read from the settings line, so that it is not
/// lost.
DictionaryPosition dictionary_position(const DictionaryPanelState& panel,
                                       const RememberedValues& remembered);

/// The text a run keeps as the newest history line: the composed text;
/// none (empty) while a multi-line pick is active, and none for a text that
/// fills its buffer, leaving no room for the line feed of a line.
std::string_view text_to_keep(const ComposedText& text, const ScreenMap& map);

/// How taking the lock of the history file went.
enum class HistoryLock {
    locked,     ///< held: the file may be read and replaced
    cancelled,  ///< a cancel ended the wait; nothing is locked
    read_only,  ///< this user may not write the file: it is not locked, nor to be written
    no_file,    ///< no regular file stands under the name: nothing is locked
    failed,     ///< no lock can be had: the file is not to be written
};

/// Takes the lock of the history file that every run's rewrite at exit and
/// every take-back of an edit of the file hold (the file's own lock,
/// dos/file_lock.h): while another run holds it, a notice on row 24 and the
/// wait, keys typed meanwhile thrown away. A cancel that ends the wait keeps
/// `text` (the typed text, when there is one) in a new file beside the
/// history, "history.txt.unsaved-k3x9q0"; history.lock_message then says so
/// ("history.txt was not saved: the text is kept in ..."). A lock that
/// cannot be had: failed, the reason in history_lock.error() (the rewrite
/// at exit then keeps the text so). On a file system without locks the lock
/// is an exclusively created lock file: row 24 says so, and so does
/// lock_message.
HistoryLock lock_history_file(HistoryFile& history, Console& con, FileEnvironment& files,
                              std::string_view text);
/// Lets the lock go when it is held.
void unlock_history_file(HistoryFile& history);

/// What the rewrite at exit writes besides the lines it copies: the values
/// of the settings line, and the composed text as the newest history line
/// (empty when there is none to keep: an empty text or a multi-line pick).
struct HistoryRewrite {
    const TextSettings& settings;
    const MouseState& mouse;
    const RememberedValues& remembered;
    DictionaryPosition dictionary;
    std::string_view text;
};

/// The rewrite at exit, under the lock of the history file (waited for,
/// with a notice on row 24, while another run holds it; a cancel ends the
/// wait and the function returns false with nothing written):
/// "history.txt" read again as it stands now (not
/// the history stream of the run, which another run's end may have
/// replaced) into a new temporary file beside it: at most
/// HISTORY_LINE_LIMIT lines of 254 bytes are read; the settings line (the
/// file's first line when it starts with the tag, a byte-order mark before
/// it dropped, taken whole however long it is, and counted as one line) is
/// replaced by the current one while settings_confirmed is not 0, else
/// copied; a file without one gets the current one on top, counted as one of
/// the lines, above all of its old lines (a byte-order mark dropped). The
/// settings line is followed by the text with its line feed unless the text
/// is empty; other whole lines equal to
/// the text are dropped (a 254-byte piece of a longer line is never a copy
/// of the text). False, with the reason kept in rewrite_result, when
/// "history.txt" is read-only, cannot be opened again (not_read) or is no
/// regular file now (not_a_file), a read fails in the middle of it
/// (read_failed, "Cannot read file: " and its path), or no temporary file can
/// be made; replace_history_file then keeps the old "history.txt". The file
/// is read through `files`; `con` shows the notice of the wait.
bool write_history_file(HistoryFile& history, Console& con, FileEnvironment& files,
                        const HistoryRewrite& rewrite);

/// Closes `history_stream`, commits the temporary file to the disk, only
/// then renames it over "history.txt" and lets the lock go (over the file a link named
/// "history.txt" leads to), so "history.txt" is never missing or half
/// written. The failures of the rewrite are given here: read_only ("history.txt
/// is read-only: the text is kept in history.txt.unsaved-k3x9q0\n", the text
/// in a new file beside it; "the text is not kept" where none can be made),
/// not_read ("Cannot read file: history.txt\n"), temp_not_created ("Cannot
/// open file: history.$$$\n"); a temporary file that is incomplete
/// (temp_not_written, "Cannot write file: history.$$$\n") is deleted, one that
/// cannot be renamed (not_replaced,
/// "Cannot rename file: " and its name) stays with the new contents; the old
/// "history.txt" stays as it was in each case.
HistoryResult replace_history_file(HistoryFile& history, DosTextReader& history_stream);

/// For a cancelled run: closes `history_stream` and deletes the temporary file
/// when this run has made one (no other), so that "history.txt" stays
/// exactly as it was and nothing of the run is left behind.
void abandon_history_files(HistoryFile& history, DosTextReader& history_stream);

}  // namespace kobiran
