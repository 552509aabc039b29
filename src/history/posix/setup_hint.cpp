/*
 * Builds the advice for a missing history file, giving the built-in data directory both by its own
 * name and as native_path_string renders it.
 */
#include "history/setup_hint.h"

#include "dos/native_path.h"
#include "history/history_file.h"

namespace kobiran {

std::string history_setup_hint(FileEnvironment& files) {
    return std::string("KOBIRAN looked in this directory and in ") + BUILT_IN_DATA_DIR + " (" +
           native_path_string(files, BUILT_IN_DATA_DIR) +
           ").\n"
           "Run kobiran-setup to put a data directory there, or kobiran-setup . to give this "
           "directory its own.\n";
}

}  // namespace kobiran
