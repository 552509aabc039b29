/*
 * Builds the advice for a missing history file, printing BUILT_IN_DATA_DIR as it stands, so the
 * environment stays unused.
 */
#include "history/setup_hint.h"

#include "history/history_file.h"

namespace kobiran {

std::string history_setup_hint(FileEnvironment&) {
    return std::string("KOBIRAN looked in this directory and in ") + BUILT_IN_DATA_DIR +
           ".\n"
           "Copy the kbrdat folder of the KOBIRAN package to " +
           BUILT_IN_DATA_DIR + ", or its files into this directory.\n";
}

}  // namespace kobiran
