#pragma once
// Opening, reading the settings from, rewriting and replacing "history.txt".
// Nothing here ends the program: each operation says whether it succeeded and
// gives the message; the shell prints it and decides the exit.
#include <string>

#include "program.h"
#include "shell/settings_line.h"

namespace kobiran {

enum class HistoryStatus {
    Ok,
    HistoryMissing,   // "history.txt" neither here nor in the data directory
    TempNotCreated,   // "history.$$$" could not be created
    TempNotWritten,   // "history.$$$" could not be written completely
    NotReplaced,      // "history.$$$" could not be renamed to "history.txt"
};

/// The outcome of an operation on the history file and, on failure, the
/// message for the standard error stream (bytes as they are to be printed).
struct HistoryResult {
    HistoryStatus status = HistoryStatus::Ok;
    std::string message;
    bool ok() const { return status == HistoryStatus::Ok; }
    /// 0 on success, 1 on every failure.
    int exit_status() const { return ok() ? 0 : 1; }
};

/// Opens "history.txt" as the history stream in the current directory
/// (data_dir becomes "") or else as data_dir + "history.txt", and creates
/// data_dir + "history.$$$" for writing. On failure: HistoryMissing with
/// "Cannot open file: history.txt \n" and the lines of history_setup_hint
/// (the shell then runs "pause"), or TempNotCreated with "Cannot open file:
/// history.$$$\n".
HistoryResult open_history_files(Program& p);

/// Reads the first line of history_stream (the whole line, however long) and
/// takes the settings from it when it is a settings line; otherwise every
/// value keeps its built-in starting value. The stream is left at the first
/// history line.
void read_settings_line(Program& p);

/// The history file at start-up: open_history_files, then the settings line
/// read and the history list started on the line after it. Nothing is drawn.
HistoryResult open_history(Program& p);

/// The history file opened again after an external edit: history_stream
/// reopened at history_path, its first line skipped whole without taking
/// any settings from it, and the history list started on the line after it
/// (page 0, nothing drawn). False when the file cannot be opened: the stream
/// then stays closed, the history list shows empty pages, and the rewrite at
/// exit tries the file once more before it would replace it.
bool reopen_history_stream(Program& p);

/// The dictionary position written into the settings line: the index entry
/// and section of the dictionary shown last, or, in a run that opened no
/// dictionary, the position read from the settings line, so that it is not
/// lost.
DictionaryPosition dictionary_position(const Program& p);

/// The rewrite at exit from history_stream (from the start) into
/// history_temp_stream: at most HISTORY_LINE_LIMIT lines of 254 bytes are
/// read; the settings line (the first line that starts with the tag, taken
/// whole however long it is, and counted as one line) is replaced by the
/// current one while settings_confirmed is not 0, else copied, and is
/// followed by the composed text (with a line feed appended to
/// compose_buffer) unless the text is empty or a multi-line pick is active;
/// other lines equal to compose_buffer are dropped. A history stream left
/// closed by an edit is opened again first. Returns false when the old file
/// could not be read back; the temporary file is then abandoned, so that
/// replace_history_file keeps the old "history.txt".
bool write_history_file(Program& p);

/// Closes history_stream, commits history_temp_stream to the disk and only
/// then renames "history.$$$" over "history.txt", so "history.txt" is never
/// missing or half written. When the temporary file is incomplete
/// (TempNotWritten, "Cannot write file: history.$$$\n") or cannot be renamed
/// (NotReplaced, "Cannot rename file: history.$$$\n") the old "history.txt"
/// stays as it was; an incomplete "history.$$$" is deleted, one that could
/// not be renamed stays with the new contents.
HistoryResult replace_history_file(Program& p);

/// For a cancelled run: closes history_stream and history_temp_stream and
/// deletes "history.$$$", so that "history.txt" stays exactly as it was and
/// no temporary file is left behind.
void abandon_history_files(Program& p);

}  // namespace kobiran
