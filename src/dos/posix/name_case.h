#pragma once
// Names as DOS and Windows find them: a name that is not there as written is
// found in another case of its letters. POSIX file systems tell HISTORY.TXT
// from history.txt; the CAD, the user's editors and files copied from a
// Windows machine do not care which they write.
#include <cstddef>
#include <string>

namespace kobiran {

class FileEnvironment;

/// The native path with each of its names that does not exist as written
/// replaced by a name of its directory that differs from it only in the case
/// of the letters A to Z; of several such names, the first in byte order
/// ("HISTORY.TXT" before "History.txt" before "history.TXT"). A name found
/// as written is always taken. Only directories are taken for the names
/// before the last. The first `fixed` bytes (a directory given by the
/// environment, such as the Wine prefix) are taken as they stand; from the
/// first name that matches nothing on, the path stays as written (a file
/// about to be created). "." and ".." are taken as they stand. The names
/// are looked at and their directories listed in `files`.
std::string match_name_case(FileEnvironment& files, std::string path, std::size_t fixed = 0);

}  // namespace kobiran
