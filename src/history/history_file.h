#pragma once
// Where "history.txt" (the settings line and the texts of earlier runs) was
// found, and the new version of it that the rewrite at exit writes into a
// temporary file of its own beside it before it replaces the old file. The
// stream "history.txt" is read from during the run belongs to the history
// list (compose/history_list.h).
#include <string>

#include "dos/file_lock.h"
#include "dos/safe_replace.h"

namespace kobiran {

/// The built-in data directory, where "history.txt" and the dictionaries are
/// looked for when the current directory has no "history.txt".
inline constexpr const char* BUILT_IN_DATA_DIR = "c:\\jwc\\kbrdat\\";
inline constexpr int HISTORY_LINE_LIMIT = 610;

enum class HistoryStatus {
    ok,
    history_missing,   // "history.txt" neither here nor in the data directory
    temp_not_created,  // no temporary file could be created beside "history.txt"
    temp_not_written,  // the temporary file could not be written completely
    not_replaced,      // the temporary file could not be renamed to "history.txt"
    read_only,         // "history.txt" allows no writing: it is not replaced
    not_read,          // "history.txt" could not be opened again for the rewrite
    not_a_file,        // a directory, a FIFO or a device stands under the name
    read_failed,       // a read of "history.txt" failed in the middle of the file
    not_locked,        // the lock of "history.txt" cannot be had: it is not rewritten
};

/// The outcome of an operation on the history file and, on failure, the
/// message for the standard error stream (bytes as they are to be printed).
struct HistoryResult {
    HistoryStatus status = HistoryStatus::ok;
    std::string message;
    bool ok() const { return status == HistoryStatus::ok; }
    /// 0 on success, 1 on every failure.
    int exit_status() const { return ok() ? 0 : 1; }
};

struct HistoryFile {
    std::string data_dir = BUILT_IN_DATA_DIR;  // Shift-JIS prefix, "" for the current directory
    std::string history_path;                  // "history.txt" or data_dir + "history.txt"
    std::string history_temp_path;             // data_dir + "history.$$$": the temporary file's pattern
    FileLock history_lock;                     // held from the rewrite's read until the replace
    FileReplacement history_replacement;       // the new version, from the rewrite until the replace
    HistoryResult rewrite_result;              // how the rewrite at exit went
    std::string lock_message;  // what taking the lock had to say (a kept text, no locks here)
};

}  // namespace kobiran
