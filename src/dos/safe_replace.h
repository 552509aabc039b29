#pragma once
// Replacing a file as careful editors save one. The new contents go into a
// temporary file that is created new, exclusively, beside the file it will
// replace (never through a link, never over a file that is already there,
// under a name of its own), get the replaced file's permission bits (and its
// group where the user may give it), are written completely and flushed to
// disk, and only then the temporary file is renamed over the old name, which
// the operating system does in one step, and the directory is synced so that
// the new name is on the disk too. A name that is a link stays a link: the
// file at the end of the link is the one replaced, in its own directory. A
// file that its permission bits keep from being written is not replaced.
//
// A rename gives the name a new file: another hard link of the old one keeps
// the old contents, and the new file belongs to whoever saved it. Where the
// rename cannot keep the link count, the owner or the group (or is refused,
// as a shared directory with the sticky bit refuses it), the new contents
// are written into the file itself instead, after a complete copy of the old
// contents is on the disk under the name of the copy ("history.$$$" gives
// "history-old.$$$"). The copy is deleted once the file is whole again; a
// copy found beside the file with no run holding it is from a run that was
// stopped in the middle of the write, and the old contents are put back from
// it before anything else reads or replaces the file. Whatever moment a run
// is killed at, the complete old file or the complete new one is at the
// file's name or in the copy.
//
// The temporary files take the first free one of a few fixed names
// ("history-000000.$$$" to "history-000007.$$$") before random ones, and
// each run holds its own open (a lock on POSIX, its sharing on Windows)
// until it is renamed or deleted; a file under one of those names that no
// run holds is what a killed run left, and is deleted when the next version
// is created. Paths are the program's Shift-JIS byte strings.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "dos/file_environment.h"
#include "dos/native_path.h"
#include "dos/text_stream.h"

namespace kobiran {

enum class ReplaceStatus {
    ok,
    read_only,     // the file to replace allows no writing
    not_created,   // no temporary file could be created beside it
    not_written,   // the temporary file could not be written completely
    not_replaced,  // the temporary file could not be renamed over the file
};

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
    /// read_only (nothing created), or not_created. Everything this
    /// replacement does with files until it is done goes through `files`.
    ReplaceStatus create(FileEnvironment& files, std::string_view sjis_target_path,
                         std::string_view sjis_temp_name);
    /// The temporary file for the new contents (DOS text: "\n" as CR LF).
    DosTextWriter& out() { return writer_; }
    /// Flushes the temporary file to the disk and renames it over the file
    /// (or writes the file over, as above): ok, not_written (the temporary
    /// file is deleted, the file stays as it was) or not_replaced (the file
    /// stays as it was; the temporary file, with the new contents, is
    /// deleted by abandon() or kept by keep()).
    ReplaceStatus commit();
    /// True when commit() writes the file over instead of renaming: the
    /// rename would not keep its links, owner or group.
    bool in_place() const { return in_place_; }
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
    ReplaceStatus write_in_place();

    FileEnvironment* files_ = nullptr;  // from create() on
    DosTextWriter writer_;
    ReplaceTarget target_;
    std::filesystem::path temp_path_;  // native, while this replacement owns the file
    std::filesystem::path copy_path_;  // native: where the old contents go before a write in place
    std::filesystem::path temp_dir_;   // native: where the temporary files are made
    std::string temp_name_;
    std::string sjis_pattern_;         // the pattern of the temporary names ("history.$$$")
    std::string error_;
    FileHold hold_;                    // of the temporary file, until it is renamed or deleted
    std::optional<FileSizeLimitAsError> size_limit_;  // while the new version is written
    bool in_place_ = false;
};

/// The names that temporary files made from `sjis_pattern` take first
/// (Shift-JIS names without a directory), which a later run looks at for
/// leftovers: "history.$$$" gives "history-000000.$$$" and on.
std::string fixed_temp_name(std::string_view sjis_pattern, int slot);
inline constexpr int FIXED_TEMP_NAMES = 8;
/// The name of the copy of the old contents kept during a write in place:
/// "history.$$$" gives "history-old.$$$" beside the file; in the user's own
/// directory (where the file's directory takes no new file) the file's id
/// follows: "history-old-803-1a2f.$$$".
std::string old_copy_name(std::string_view sjis_pattern, std::string_view file_id = {});

}  // namespace kobiran
