#pragma once
// Paths inside the program are Shift-JIS byte strings, built as DOS builds
// them ("c:\\jwc\\kbrdat\\history.txt"). They become native paths only when a
// file is opened, renamed, deleted or handed to a command.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace kobiran {

class FileEnvironment;

/// The native form of a Shift-JIS DOS path. On POSIX: the text in UTF-8, "\\"
/// turned into "/", and a drive prefix such as "c:\\" turned into the
/// directory Wine uses for that drive ($WINEPREFIX/dosdevices/c:/, with the
/// prefix ~/.wine when WINEPREFIX is not set); and each name of it after
/// the drive's directory that is not there as written found in another case
/// of its letters, as DOS finds it (dos/posix/name_case.h), by looks and
/// listings in `files`, while a path that begins with "/" is taken as
/// written. On Windows: the path as it stands, in UTF-16 for the
/// wide-character file API (whose names know no case anyway), with nothing
/// looked at.
std::filesystem::path native_path(FileEnvironment& files, std::string_view sjis_path);

/// The Shift-JIS path with its last name as it stands in `files`: on
/// POSIX, where native_path found the name in another case of its letters
/// ("HISTORY.TXT" for "history.txt"), that name, so that a message names
/// what is there; otherwise (and on Windows) the path as given.
std::string name_as_found(FileEnvironment& files, std::string_view sjis_path);

/// The native form of a name without its directory (a temporary file's),
/// converted as native_path converts it but not looked for in another case:
/// a name this program makes new is used as written.
std::filesystem::path native_file_name(std::string_view sjis_name);

/// While one of these is alive, a write beyond the process's file-size
/// limit (ulimit -f) fails with EFBIG, as a full disk fails it, instead of
/// ending the process by SIGXFSZ (ignored meanwhile on POSIX; Windows has
/// no such limit).
class FileSizeLimitAsError {
  public:
    FileSizeLimitAsError();
    ~FileSizeLimitAsError();
    FileSizeLimitAsError(const FileSizeLimitAsError&) = delete;
    FileSizeLimitAsError& operator=(const FileSizeLimitAsError&) = delete;
};

/// native_path as the command interpreter takes it in a command line: on
/// POSIX the native bytes, on Windows UTF-8 (the interpreter hands its
/// command line on in UTF-16).
std::string native_path_string(FileEnvironment& files, std::string_view sjis_path);

}  // namespace kobiran
