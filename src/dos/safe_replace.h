#pragma once
// Replacing a file so that its name is never missing or half written: the new
// contents are written completely to a temporary file and flushed to disk
// (DosTextWriter::commit), and then the temporary file is renamed over the old
// name, which the operating system does atomically.
#include <string>
#include <string_view>

namespace kobiran {

/// Renames the committed temporary file over the target (both Shift-JIS
/// paths). On failure the target is left as it was and `error` (when given)
/// tells why; the temporary file stays.
bool replace_file(std::string_view sjis_temp_path, std::string_view sjis_target_path,
                  std::string* error = nullptr);

/// Deletes the file; false when it could not be deleted.
bool delete_file(std::string_view sjis_path);

}  // namespace kobiran
