#pragma once
// Files opened for reading. Only a regular file is ever read: a directory, a
// FIFO, a device or a socket under a name the program reads is refused when
// it is opened, and the open itself never waits (a FIFO without a writer
// would hold it for ever). A read error is told apart from the end of the
// file. Files are opened through a FileEnvironment (dos/file_environment.h),
// one implementation per platform (dos/posix, dos/win32). Paths are the
// program's Shift-JIS byte strings.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace kobiran {

/// What stands under a name.
enum class FileKind {
    regular,
    missing,
    directory,
    fifo,
    device,
    socket,
    link,         ///< a symbolic link, where one is not followed
    linked_file,  ///< a regular file that has another name too (a hard link)
    other
};

/// How an open for reading went.
enum class OpenStatus {
    opened,      ///< a regular file, open
    missing,     ///< nothing of that name (or no directory on the way)
    not_a_file,  ///< something other than a regular file stands there (`kind` says what)
    refused,     ///< it is there but could not be opened (permissions and the like)
};

/// A regular file open for reading.
class ReadableFile {
  public:
    virtual ~ReadableFile() = default;
    /// Reads up to `size` bytes at the current offset: the count read, 0 at
    /// the end of the file, -1 on a read error (retried on an interruption).
    virtual std::ptrdiff_t read(char* buffer, std::size_t size) = 0;
    /// Moves to the byte offset from the file's start; false when it cannot.
    virtual bool seek(std::int64_t offset) = 0;
};

/// The outcome of opening a file for reading.
struct OpenedFile {
    std::unique_ptr<ReadableFile> file;  ///< set exactly when `status` is opened
    OpenStatus status = OpenStatus::missing;
    FileKind kind = FileKind::missing;  ///< what stands under the name
    /// The file's permission bits (POSIX st_mode & 0777; on Windows 0444 for
    /// a read-only file, else 0666); 0 when nothing was opened.
    unsigned permission_bits = 0;
    bool ok() const { return file != nullptr; }
};

class FileEnvironment;

/// What a kind of file is called in a message: "a directory", "a FIFO", "a
/// device", "a socket", "a link", "a hard link", "not a regular file".
std::string_view file_kind_text(FileKind kind);

/// The message for a name under which no regular file stands:
/// "<name> is not a file (a directory)".
std::string not_a_file_message(std::string_view sjis_name, FileKind kind);

/// The message for a name that is a symbolic link under which no file can
/// be had: "<name> is a link to <where it leads> which does not exist", or
/// "<name> is a link that leads round in a loop"; empty when the name is no
/// such link (a file, a link to one, or nothing at all).
std::string broken_link_message(FileEnvironment& files, std::string_view sjis_name);

/// The message for a file whose reading failed: "Cannot read file: <name>".
std::string read_error_message(std::string_view sjis_name);

/// The message for a file that cannot be opened (or made):
/// "Cannot open file: <name>".
std::string open_error_message(std::string_view sjis_name);

/// The message for a file whose writing failed: "Cannot write file: <name>".
std::string write_error_message(std::string_view sjis_name);

/// The message for a file that could not be put in place of another:
/// "Cannot replace file: <name>".
std::string replace_error_message(std::string_view sjis_name);

/// The message for a file that could not be renamed:
/// "Cannot rename file: <name>".
std::string rename_error_message(std::string_view sjis_name);

/// The whole contents of a file read in a file environment.
struct FileBytes {
    OpenStatus status = OpenStatus::missing;
    FileKind kind = FileKind::missing;
    unsigned permission_bits = 0;
    bool read_failed = false;  ///< opened, but a read failed: `bytes` is incomplete
    std::string bytes;
    /// True when the whole file was read.
    bool ok() const { return status == OpenStatus::opened && !read_failed; }
};
FileBytes read_whole_file(FileEnvironment& files, std::string_view sjis_path);
/// The same, of a file opened by open_single_for_reading.
FileBytes read_whole_single_file(FileEnvironment& files, std::string_view sjis_path);
/// The whole contents of the file of a native path (a name as a tool's
/// command line gives it, in whatever characters the system takes), by the
/// same rules: only a regular file, and the open never waits.
FileBytes read_whole_native_file(FileEnvironment& files, const std::filesystem::path& native);

/// Why a file was not read whole, for a tool's message: "No such file or
/// directory", "not a file (a FIFO)", the system's reason for a refused open
/// or a failed read (errno, where the system sets it); empty when it was.
std::string reading_failure_text(const FileBytes& file);

}  // namespace kobiran
