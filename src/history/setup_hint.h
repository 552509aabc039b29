#pragma once
// What the user can do when "history.txt" is found nowhere: where the
// program looked and how a data directory is put there on this platform.
#include <string>

namespace kobiran {

class FileEnvironment;

/// The lines that follow "Cannot open file: history.txt": the two places
/// looked in (this directory and the built-in data directory, with the
/// directory it stands for on this system) and how to get a history file
/// there. Each line ends with "\n". The directory is named as `files` find
/// it.
std::string history_setup_hint(FileEnvironment& files);

}  // namespace kobiran
