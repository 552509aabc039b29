#include "dos/safe_replace.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dos/native_path.h"

namespace kobiran {

// The directory is not synced after the rename. The temporary file's bytes
// are on the disk before the rename is asked for (DosTextWriter::commit), and
// the rename replaces the name in one step: whatever a crash keeps, the name
// holds the old file or the new one, whole. Syncing the directory would only
// make the new name itself survive a crash that comes after the rename, and a
// crash before that sync leaves the old file, which is just as whole.
bool replace_file(std::string_view sjis_temp_path, std::string_view sjis_target_path,
                  std::string* error) {
    const std::filesystem::path temp = native_path(sjis_temp_path);
    const std::filesystem::path target = native_path(sjis_target_path);
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        if (error != nullptr) *error = std::strerror(errno);
        return false;
    }
    return true;
}

bool delete_file(std::string_view sjis_path) {
    return ::unlink(native_path(sjis_path).c_str()) == 0;
}

}  // namespace kobiran
