#pragma once
// Paths inside the program are Shift-JIS byte strings, built as DOS builds
// them ("c:\\jwc\\kbrdat\\history.txt"). They become native paths only when a
// file is opened, renamed, deleted or handed to a command.
#include <string>
#include <string_view>

namespace kobiran {

/// The native form of a Shift-JIS DOS path. On POSIX: the text in UTF-8, "\\"
/// turned into "/", and a drive prefix such as "c:\\" turned into the
/// directory Wine uses for that drive ($WINEPREFIX/dosdevices/c:/, with the
/// prefix ~/.wine when WINEPREFIX is not set).
std::string native_path(std::string_view sjis_path);

}  // namespace kobiran
