#pragma once
// The environment of files: every file operation the program makes (open for
// reading, create, write and sync, rename, delete, lock, look at a name,
// list a directory, sync a directory) goes through one FileEnvironment. The entry points take
// the system's (system_files(), one half per platform in dos/posix and
// dos/win32) and hand it down; nothing below them picks one of its own, so
// that a test can put an environment with faults in its place (a read error
// at a given byte, a disk that is full, a rename or a lock refused), as the
// storage libraries test what they make of a failing disk.
//
// The operations take native paths (dos/native_path.h): the ones that a
// replace follows links to and makes beside a file are native already. The
// program's Shift-JIS paths go through the non-virtual members, which turn
// them into native ones first, in the environment: on POSIX a name not
// there as written is looked for in another case of its letters by a look
// at the names and a listing of their directory, both the environment's.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/file_lock.h"
#include "dos/file_stamp.h"
#include "dos/readable_file.h"

namespace kobiran {

/// A file open for writing. No buffer of its own: each write goes to the
/// system (DosTextWriter keeps the buffer).
class WritableFile {
  public:
    virtual ~WritableFile() = default;
    /// Writes all `size` bytes at the current offset; false (errno set) when
    /// not all of them could be written (a full disk: ENOSPC).
    virtual bool write(const char* bytes, std::size_t size) = 0;
    /// Puts the file's data on the disk (fsync, FlushFileBuffers).
    virtual bool sync() = 0;
    /// Cuts the file to `length` bytes.
    virtual bool truncate(std::int64_t length) = 0;
    /// Closes the file; false when the system reports a failure. Once closed
    /// every call fails.
    virtual bool close() = 0;
    /// The system's descriptor (POSIX) or handle (Windows) while the file is
    /// open, for a hold or a look at the open file; -1 when there is none.
    virtual std::intptr_t handle() const = 0;
};

/// How a file is opened for reading.
enum class ReadMode {
    any_name,     ///< links followed; only a regular file; the open never waits
    single_name,  ///< a regular file of one name only: no link followed, no hard link
    own_file,     ///< a file this run made or found at the end of the links: never through a link
};

/// How a file is opened for writing.
enum class WriteMode {
    create_or_empty,  ///< created, or emptied when it is there
    create_new,       ///< created new, exclusively: never over a name that is taken, never through a link
    write_over,       ///< the existing file from its start, not emptied, never through a link
};

/// The outcome of an open for writing.
struct WritableOpen {
    std::unique_ptr<WritableFile> file;  ///< set when the file is open
    int error = 0;                       ///< errno-like reason otherwise (EEXIST, EACCES, ENOENT, ...)
    std::string error_text;              ///< what the system said
    bool ok() const { return file != nullptr; }
    /// Something already stands under the name (create_new).
    bool name_taken() const { return error == EEXIST; }
    /// The directory (or the file) refuses this user.
    bool refused() const { return error == EACCES || error == EPERM; }
};

/// What a name that is a symbolic link leads to when no file can be had
/// through it.
struct BrokenLink {
    enum class Kind {
        none,      ///< no such link: a file, a link to one, or nothing at all
        loop,      ///< it leads round in a loop
        dangling,  ///< it leads to a name where nothing is
    };
    Kind kind = Kind::none;
    std::string to;  ///< Shift-JIS: what a dangling link leads to, as a message names it
};

/// A new file of the system's temporary directory, made for this run alone.
struct TemporaryFile {
    std::filesystem::path path;          ///< empty when none could be made
    std::unique_ptr<WritableFile> file;  ///< open for writing, empty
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

/// What stands under a name.
enum class NameKind {
    nothing,    ///< no such name
    directory,  ///< a directory
    other,      ///< a file, a link not followed, a device, ...
};

/// Where the program does everything it does with files.
class FileEnvironment {
  public:
    virtual ~FileEnvironment() = default;

    /// Opens the file for reading (OpenStatus says how it went).
    virtual OpenedFile open(const std::filesystem::path& native, ReadMode mode) = 0;
    /// Opens the file for writing. A file created new takes the permission
    /// bits and group of `like` (the file it will replace) when given, else
    /// a new file's (0666 less the umask).
    virtual WritableOpen create(const std::filesystem::path& native, WriteMode mode,
                                const ReplaceTarget* like = nullptr) = 0;
    /// Makes a new empty file in the temporary directory ($TMPDIR or /tmp;
    /// GetTempPath), for this user alone, named from `prefix` and letters
    /// no other file has ("kobiran-k3x9q0"; on Windows the first three
    /// letters of the prefix and a number, as GetTempFileName names them).
    virtual TemporaryFile create_temporary(std::string_view prefix) = 0;
    /// Renames `from` to `to` in one step: over a file that is there (`over`)
    /// or only where nothing is. False with `error` set.
    virtual bool rename(const std::filesystem::path& from, const std::filesystem::path& to,
                        bool over, std::string& error) = 0;
    /// Deletes the file (not what a link names); false when it cannot.
    virtual bool remove(const std::filesystem::path& native) = 0;
    /// Syncs the directory's entries to the disk (where the system has that).
    virtual bool sync_directory(const std::filesystem::path& directory) = 0;
    /// The stamp of the file (links followed); never opens it.
    virtual FileStamp stamp(const std::filesystem::path& native) = 0;
    /// Whether `native` is a symbolic link that leads to no file.
    virtual BrokenLink broken_link(const std::filesystem::path& native) = 0;
    /// The file that replacing `native` replaces: links followed to their
    /// end (a relative link from the link's own directory); `exists` false
    /// when nothing is there yet.
    virtual ReplaceTarget replace_target(const std::filesystem::path& native) = 0;
    /// What stands under the name: what its links lead to when
    /// `follow_links` (a link that leads nowhere is nothing), else the name
    /// itself (a link is other). Never opens it.
    virtual NameKind look(const std::filesystem::path& native, bool follow_links) = 0;
    /// The names in the directory, without "." and "..", in no given order;
    /// nothing when it cannot be read (errno set).
    virtual std::optional<std::vector<std::filesystem::path>> list_directory(
        const std::filesystem::path& directory) = 0;
    /// One try, without waiting, to take the lock of the file (after its
    /// links; dos/file_lock.h).
    virtual FileLock::Result take_lock(FileLock& lock, const std::filesystem::path& native) = 0;
    /// The user's own directory for the files of a write in place whose
    /// file's directory takes no new file ($XDG_STATE_HOME/kobiran or
    /// ~/.local/state/kobiran; %LOCALAPPDATA%\KOBIRAN), made (for this user
    /// alone) when `make`; empty when there is none.
    virtual std::filesystem::path own_directory(bool make) = 0;
    /// Takes hold of the file just created as `name` (`file` open on it):
    /// false when the name is no longer that file (another run took it for
    /// a leftover in the moment between), and the name is to be given up.
    virtual bool hold_created(WritableFile& file, const std::filesystem::path& name,
                              FileHold& hold) = 0;
    /// Takes hold of `name` when it is a regular file with one link that no
    /// run holds; false (nothing held) otherwise.
    virtual bool hold_unheld(const std::filesystem::path& name, FileHold& hold) = 0;
    /// True when renaming the new file open as `file` over the target keeps
    /// what the target has: one link, its owner and its group.
    virtual bool rename_keeps_file(WritableFile& file, const ReplaceTarget& target) = 0;

    // The same for the program's Shift-JIS paths.

    /// Opens the file for reading without ever blocking; anything but a
    /// regular file is refused (not_a_file).
    OpenedFile open_for_reading(std::string_view sjis_path);
    /// Opens the file as open_for_reading does, but only a regular file of
    /// one name: a symbolic link is never followed, and it and a file with
    /// another name too are refused (not_a_file, FileKind::link or
    /// FileKind::linked_file), so that what is read is the file itself and
    /// nothing another name leads to.
    OpenedFile open_single_for_reading(std::string_view sjis_path);
    /// Creates the file new, exclusively (error EEXIST when the name is taken).
    WritableOpen create_new(std::string_view sjis_path);
    /// Creates the file, or empties it when it is there.
    WritableOpen create_or_empty(std::string_view sjis_path);
    /// Renames the file over the target (both Shift-JIS paths). On failure
    /// the target is left as it was and `error` (when given) tells why.
    bool replace_file(std::string_view sjis_from, std::string_view sjis_to,
                      std::string* error = nullptr);
    /// Deletes the file; false when it could not be deleted.
    bool delete_file(std::string_view sjis_path);
    /// One try, without waiting, to take the lock of the file.
    FileLock::Result lock(FileLock& lock, std::string_view sjis_path);
    /// The stamp of the file; `exists` false when there is none (or it
    /// cannot be looked at).
    FileStamp file_stamp(std::string_view sjis_path);
};

/// The system's files. Taken by the entry points (the program's main, the
/// tools' mains) and by the tests that mean the real disk; everything else
/// is handed the environment it works in.
FileEnvironment& system_files();

/// Deletes `name` when it is a regular file with one link that no run
/// holds; true when it was deleted.
bool remove_unheld_file(FileEnvironment& files, const std::filesystem::path& name);

}  // namespace kobiran
