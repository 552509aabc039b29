#pragma once
// A file environment with faults, for the tests: a real environment (the
// system's) whose operations on chosen files fail from a chosen call on, as
// the storage libraries test what they make of a failing disk: a read
// error in the middle of a file (a network drive that goes away), a disk
// that is full while a file is written, a create, a rename, a delete, a sync
// or a lock refused, a name that cannot be looked at, a directory that
// cannot be listed.
//
// A file is chosen by its name: a name without a directory ("history.txt")
// is every file of that name in any directory, and may hold "*" for any
// run of characters ("history-*.$$$", the temporary files of a replace;
// "*" alone is every file); a name with a directory is that path.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/file_environment.h"
#include "forwarding_files.h"

namespace kobiran {

/// The operations a fault can be set on.
enum class FileOperation {
    open,    ///< an open for reading
    read,    ///< the reads of a file opened for reading (counted by its openings)
    create,  ///< an open for writing (created new, emptied, written over)
    write,   ///< a write of a file open for writing
    sync,    ///< a sync of a file's data, or of a directory's entries
    rename,  ///< a rename (of a file from or to the name)
    remove,  ///< a delete
    lock,    ///< a try to take the lock of a file
    stat,    ///< a look at a file's stamp
    list,    ///< a listing of a directory (chosen by the directory's name or path)
};

class FaultyFiles final : public ForwardingFiles {
  public:
    /// The faults over the system's files (the real disk).
    FaultyFiles();
    /// The faults over another environment.
    explicit FaultyFiles(FileEnvironment& real) : ForwardingFiles(real) {}

    /// Every call of `operation` on a file of that name fails, from its
    /// `from_call`-th call on (counted from 1, for that operation and name),
    /// errno set to `error`: an open is refused (OpenStatus::refused), every
    /// read of the file opened (for the `from_call`-th time or later) fails,
    /// a create fails with that error, a write fails with nothing of it
    /// written, a lock cannot be had (FileLock::Result::failed, the error's
    /// text as its reason), a stamp finds nothing there, a directory cannot
    /// be listed (so a name in it is not found in another case of its
    /// letters).
    void fail(FileOperation operation, std::string name, int error, int from_call = 1);
    /// The disk holds only `bytes` bytes of each file of that name: a write
    /// beyond them writes what fits and fails with ENOSPC, as a disk that
    /// fills while the file is written (it replaces an earlier limit of that
    /// name; it holds for files created before as well).
    void fill_disk(std::string name, std::int64_t bytes);
    /// Every file of that name reads its bytes before `byte`; the read that
    /// would reach `byte` fails, and so does every later one until the file
    /// is sought back before it. With `from_open` above 1 the openings of the
    /// file before that one read without faults (a file that fails only when
    /// it is read again).
    void fail_reads(std::string name, std::int64_t byte, int from_open = 1);
    /// Every open for reading of a file of that name is refused, errno set
    /// to `error` (EACCES: the tests run as root, whom the system lets read
    /// any file).
    void refuse_opens(std::string name, int error) { fail(FileOperation::open, std::move(name), error); }
    /// No faults any more (the counts stay).
    void clear();
    /// How many times a file of that name (a name without a directory) was
    /// opened for reading.
    int opens_of(std::string_view name) const { return calls_of(FileOperation::open, name); }
    /// How many calls of the operation a file of that name had.
    int calls_of(FileOperation operation, std::string_view name) const;
    /// How many reads of that name failed by fail_reads.
    int failures_of(std::string_view name) const;

    OpenedFile open(const std::filesystem::path& native, ReadMode mode) override;
    WritableOpen create(const std::filesystem::path& native, WriteMode mode,
                        const ReplaceTarget* like) override;
    TemporaryFile create_temporary(std::string_view prefix) override;
    bool rename(const std::filesystem::path& from, const std::filesystem::path& to, bool over,
                std::string& error) override;
    bool remove(const std::filesystem::path& native) override;
    bool sync_directory(const std::filesystem::path& directory) override;
    FileStamp stamp(const std::filesystem::path& native) override;
    std::optional<std::vector<std::filesystem::path>> list_directory(
        const std::filesystem::path& directory) override;
    FileLock::Result take_lock(FileLock& lock, const std::filesystem::path& native) override;

    /// The fault a call of `operation` on `native` meets now (counting the
    /// call): its error, or 0 for none.
    int fault_of(FileOperation operation, const std::filesystem::path& native);
    /// The bytes a file of that name may hold; -1 for no limit.
    std::int64_t room_of(const std::filesystem::path& native) const;

  private:
    struct Fault {
        FileOperation operation;
        std::string name;
        int error = 0;
        int from_call = 1;
    };
    struct ReadFault {
        std::string name;
        std::int64_t byte = 0;
        std::shared_ptr<int> failures;
        int from_open = 1;
    };
    struct Room {
        std::string name;
        std::int64_t bytes = 0;
    };
    struct Count {
        FileOperation operation;
        std::filesystem::path file;  // the native path
        int calls = 0;
    };
    /// Counts a call of the operation on the file; the count after it.
    int count(FileOperation operation, const std::filesystem::path& native);
    int count_of(FileOperation operation, const std::filesystem::path& native) const;

    std::vector<Fault> faults_;
    std::vector<ReadFault> read_faults_;
    std::vector<Room> rooms_;
    std::vector<Count> counts_;
};

/// True when the native path is a file of that name (as FaultyFiles
/// chooses its files).
bool names_file(const std::filesystem::path& native, std::string_view name);

}  // namespace kobiran
