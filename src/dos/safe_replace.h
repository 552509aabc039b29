#pragma once
// Replacing a file as careful editors save one. The new contents go into a
// temporary file that is created new, exclusively, beside the file it will
// replace (never through a link, never over a file that is already there,
// under a name of its own), get the replaced file's permission bits (and its
// group where the user may give it), are written completely and flushed to
// disk, and only then the temporary file is renamed over the old name, which
// the operating system does in one step. A name that is a link stays a link:
// the file at the end of the link is the one replaced, in its own directory.
// A file that its permission bits keep from being written is not replaced.
// Paths are the program's Shift-JIS byte strings.
#include <filesystem>
#include <string>
#include <string_view>

#include "dos/text_stream.h"

namespace kobiran {

enum class ReplaceStatus {
    ok,
    read_only,     // the file to replace allows no writing
    not_created,   // no temporary file could be created beside it
    not_written,   // the temporary file could not be written completely
    not_replaced,  // the temporary file could not be renamed over the file
};

/// The file at the end of a chain of links, as it is to be replaced.
struct ReplaceTarget {
    std::filesystem::path path;  ///< native path of the file itself (no link)
    bool exists = false;
    bool read_only = false;  ///< its permission bits (or attribute) allow no writing
    unsigned mode = 0;       ///< POSIX permission bits, Windows attributes
    long long owner = -1;    ///< POSIX owner and group; -1 when not known
    long long group = -1;
};

/// The file that replacing `native_path` replaces: links followed to their
/// end (a relative link from the link's own directory); `exists` false
/// when nothing is there yet.
ReplaceTarget find_replace_target(const std::filesystem::path& native_path);

/// One new version of a file on its way to take the file's place.
class FileReplacement {
  public:
    FileReplacement() = default;
    /// A temporary file not yet renamed is deleted.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    /// Finds the file that replacing `sjis_target_path` replaces and creates
    /// the temporary file beside it under a new name made from
    /// `sjis_temp_name` ("history.$$$" gives "history-1a2b3c.$$$"): ok,
    /// read_only (nothing created), or not_created.
    ReplaceStatus create(std::string_view sjis_target_path, std::string_view sjis_temp_name);
    /// The temporary file for the new contents (DOS text: "\n" as CR LF).
    DosTextWriter& out() { return writer_; }
    /// Flushes the temporary file to the disk and renames it over the file:
    /// ok, not_written (the temporary file is deleted, the file stays as it
    /// was) or not_replaced (the file stays as it was; the temporary file,
    /// with the new contents, is deleted by abandon() or kept by keep()).
    ReplaceStatus commit();
    /// Leaves the temporary file where it is, under temp_name().
    void keep();
    /// Closes and deletes the temporary file when this replacement created it
    /// and has not renamed it; nothing else is ever deleted.
    void abandon();

    /// True from a successful create() until commit() or abandon().
    bool active() const { return !temp_path_.empty(); }
    /// The name of the temporary file (Shift-JIS, without its directory) as
    /// messages give it; empty before create().
    const std::string& temp_name() const { return temp_name_; }
    /// What the system said about the last failure.
    const std::string& error() const { return error_; }

  private:
    DosTextWriter writer_;
    ReplaceTarget target_;
    std::filesystem::path temp_path_;  // native, while this replacement owns the file
    std::string temp_name_;
    std::string error_;
};

/// Renames the committed temporary file over the target (both Shift-JIS
/// paths). On failure the target is left as it was and `error` (when given)
/// tells why; the temporary file stays.
bool replace_file(std::string_view sjis_temp_path, std::string_view sjis_target_path,
                  std::string* error = nullptr);

/// Deletes the file; false when it could not be deleted.
bool delete_file(std::string_view sjis_path);

namespace replace_detail {

/// The platform halves of FileReplacement (dos/posix, dos/win32).

/// Creates `temp` exclusively (no link followed, no existing file taken
/// over) with the target's permission bits and group (or a new file's
/// default ones when the target does not exist yet). nullptr with `error`
/// set when it cannot; `name_taken` true when only the name was in use.
std::FILE* create_temp_file(const std::filesystem::path& temp, const ReplaceTarget& target,
                            bool& name_taken, std::string& error);
/// Renames `temp` over `target` in one step; false with `error` set.
bool rename_over(const std::filesystem::path& temp, const std::filesystem::path& target,
                 std::string& error);
/// Deletes the file (not what a link names); false when it cannot.
bool remove_file(const std::filesystem::path& path);

}  // namespace replace_detail

}  // namespace kobiran
