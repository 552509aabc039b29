#pragma once
// Where "history.txt" (the settings line and the texts of earlier runs) was
// found, and "history.$$$", into which it is rewritten at exit before it
// replaces the old file. The stream "history.txt" is read from belongs to the
// history list (compose/history_list.h).
#include <string>

#include "dos/text_stream.h"

namespace kobiran {

/// The built-in data directory, where "history.txt" and the dictionaries are
/// looked for when the current directory has no "history.txt".
inline constexpr const char* BUILT_IN_DATA_DIR = "c:\\jwc\\kbrdat\\";
inline constexpr int HISTORY_LINE_LIMIT = 610;

struct HistoryFile {
    std::string data_dir = BUILT_IN_DATA_DIR;  // Shift-JIS prefix, "" for the current directory
    std::string history_path;                  // "history.txt" or data_dir + "history.txt"
    std::string history_temp_path;             // data_dir + "history.$$$"
    DosTextWriter history_temp_stream;
};

}  // namespace kobiran
