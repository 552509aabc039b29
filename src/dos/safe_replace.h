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

/// The file at the end of a chain of links, as it is to be replaced.
struct ReplaceTarget {
    std::filesystem::path path;  ///< native path of the file itself (no link)
    bool exists = false;
    bool read_only = false;  ///< its permission bits (or attribute) allow no writing
    unsigned mode = 0;       ///< POSIX permission bits, Windows attributes
    long long owner = -1;    ///< POSIX owner and group; -1 when not known
    long long group = -1;
    long long links = 1;     ///< the number of names (hard links) of the file
    bool regular = false;    ///< a regular file (its contents may be written over)
    std::string id;          ///< what tells the file from every other (device and file number)
};

/// A file this run holds open so that no other run takes it for a leftover
/// of a killed run (POSIX: a lock of the open file; Windows: a handle whose
/// sharing keeps others from opening it alone). Released when destroyed.
class FileHold {
  public:
    FileHold() = default;
    ~FileHold() { release(); }
    FileHold(const FileHold&) = delete;
    FileHold& operator=(const FileHold&) = delete;
    void release();
    bool held() const { return handle_ != -1; }
    void set(long long handle) {
        release();
        handle_ = handle;
    }
    long long handle() const { return handle_; }

  private:
    long long handle_ = -1;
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
/// set when it cannot; `name_taken` true when only the name was in use,
/// `*refused` (when given) true when the directory refused this user a new
/// file (no write permission).
std::FILE* create_temp_file(const std::filesystem::path& temp, const ReplaceTarget& target,
                            bool& name_taken, std::string& error, bool* refused = nullptr);
/// The user's own directory for the files of a write in place whose file's
/// directory takes no new file ($XDG_STATE_HOME/kobiran or
/// ~/.local/state/kobiran; %LOCALAPPDATA%\KOBIRAN), made (for this user
/// alone) when `make`; empty when there is none.
std::filesystem::path own_directory(bool make);
/// Renames `temp` over `target` in one step; false with `error` set.
bool rename_over(const std::filesystem::path& temp, const std::filesystem::path& target,
                 std::string& error);
/// Renames `from` to `to` where nothing is yet; false with `error` set.
bool rename_to_new(const std::filesystem::path& from, const std::filesystem::path& to,
                   std::string& error);
/// Deletes the file (not what a link names); false when it cannot.
bool remove_file(const std::filesystem::path& path);
/// Syncs the directory's entries to the disk (where the system has that).
bool sync_directory(const std::filesystem::path& directory);

/// Takes hold of the file just created as `name` (`file` open on it): false
/// when the name is no longer that file (another run took it for a
/// leftover in the moment between), and the name is to be given up.
bool hold_created_file(std::FILE* file, const std::filesystem::path& name, FileHold& hold);
/// True when renaming the temporary file `file` over the target keeps what
/// the target has: one link, its owner and its group.
bool rename_keeps_file(std::FILE* file, const ReplaceTarget& target);
/// Deletes `name` when it is a regular file with one link that no run
/// holds; true when it was deleted.
bool remove_unheld_file(const std::filesystem::path& name);
/// Takes hold of `name` when it is a regular file with one link that no
/// run holds; false (nothing held) otherwise.
bool hold_unheld_file(const std::filesystem::path& name, FileHold& hold);

/// Opens the file for reading; nullptr with `error` set.
std::FILE* open_for_reading(const std::filesystem::path& path, std::string& error);
/// Opens the existing file for writing over its contents from its start,
/// without emptying it first; nullptr with `error` set.
std::FILE* open_for_writing_over(const std::filesystem::path& path, std::string& error);
/// Cuts the file open in `file` to `length` bytes.
bool truncate_file(std::FILE* file, long long length);

}  // namespace replace_detail

}  // namespace kobiran
