#pragma once
// DOS text files: lines end in CR LF on disk. Reading drops every CR byte
// wherever it stands and stops at a Ctrl-Z byte as at the end of the file;
// lines are read in pieces of a fixed buffer size (fgets semantics), each
// piece counting as a line. Writing turns every "\n" into CR LF.
// Paths are the program's Shift-JIS byte strings; they are turned into the
// native form (dos/native_path.h) only when the file is opened.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/file_environment.h"
#include "dos/readable_file.h"

namespace kobiran {

/// A DOS text file open for reading. Files are opened in the
/// FileEnvironment it is made with: only a regular file is read, and the
/// open never waits.
class DosTextReader {
  public:
    explicit DosTextReader(FileEnvironment& files) : files_(&files) {}
    ~DosTextReader();
    DosTextReader(const DosTextReader&) = delete;
    DosTextReader& operator=(const DosTextReader&) = delete;
    DosTextReader(DosTextReader&& other) noexcept;
    DosTextReader& operator=(DosTextReader&& other) noexcept;

    /// The environment the next open() goes through (kept across closes and
    /// moves).
    void read_through(FileEnvironment& files) { files_ = &files; }
    FileEnvironment& files() const { return *files_; }
    /// Opens the file named by the Shift-JIS path; false when it cannot be
    /// opened (open_status() says why).
    bool open(std::string_view sjis_path);
    /// Opens the file and reads it whole (up to a Ctrl-Z), then lets it go:
    /// the reader reads, tells and seeks in what the file held then, and
    /// the file is not held open meanwhile (Windows refuses to replace a
    /// file that is open, and another run may replace it). False when it
    /// cannot be opened or read whole (open_status() and read_failed() say
    /// which). With a `piece_limit`, only the bytes of the first
    /// `piece_limit` pieces are kept, a piece being what read_line gives
    /// with room for `piece_size` bytes (up to a line feed, CR bytes not
    /// counted): no file makes the reader hold more than those, and cut()
    /// tells that the file went on after them.
    bool open_snapshot(std::string_view sjis_path, std::size_t piece_limit = 0,
                       std::size_t piece_size = 0);
    /// True when the last open_snapshot() kept only the first pieces.
    bool cut() const { return cut_; }
    /// How the last open() went, and what stood under the name.
    OpenStatus open_status() const { return open_status_; }
    FileKind open_kind() const { return open_kind_; }
    /// True while a file is open.
    bool is_open() const;
    /// Closes the file (nothing happens when none is open).
    void close();

    /// fgets(buffer, size): reads at most size - 1 bytes, up to and including
    /// a "\n", and terminates the buffer with NUL. CR bytes are dropped,
    /// Ctrl-Z ends the file. Returns false (buffer left with an empty string)
    /// at the end of the file, on a read error (read_failed()), when closed
    /// or when size < 2.
    bool read_line(char* buffer, std::size_t size);
    /// The bytes the last read_line put into its buffer before the
    /// terminating NUL, NUL bytes of the file among them (0 after a failed
    /// read): a piece is copied whole by this length, not up to its first NUL.
    std::size_t last_length() const { return last_length_; }
    /// The rest of the file in one go: from the current position up to its
    /// end or its first Ctrl-Z, the bytes as they are in the file (CR bytes
    /// kept), written into out[0 ..) with out grown as needed (never
    /// shrunk); byte k was at position tell() + k before the call. Returns
    /// the number of bytes, or -1 when more than `limit` bytes are left, on
    /// a read error or when closed; the position is then unknown (seek
    /// before reading on). Afterwards the stream stands at the end.
    std::int64_t read_rest(std::vector<char>& out, std::size_t limit);

    /// The stream position (a byte offset into the file) that seek() takes back.
    std::int64_t tell() const;
    /// Moves to a position got from tell(), or any offset from the file's start;
    /// clears the end-of-file state.
    bool seek(std::int64_t position);
    /// True once a read met the end of the file (or a Ctrl-Z byte).
    bool at_end() const;
    /// True once a read failed since the last open() or seek(): what was
    /// read so far is not the whole file.
    bool read_failed() const { return read_failed_; }

  private:
    // The read-ahead is made without zeroing it: a read fills it before any
    // byte of it is looked at, and zeroing 64 KiB for a file of a few lines
    // took the pages of all of it at every open.
    template <class T>
    struct FilledByReads : std::allocator<T> {
        using value_type = T;
        FilledByReads() = default;
        template <class U>
        FilledByReads(const FilledByReads<U>&) noexcept {}
        template <class U>
        struct rebind {
            using other = FilledByReads<U>;
        };
        template <class U>
        void construct(U* at) noexcept {
            ::new (static_cast<void*>(at)) U;
        }
        template <class U, class... Args>
        void construct(U* at, Args&&... args) {
            ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
        }
    };
    using Bytes = std::vector<char, FilledByReads<char>>;

    bool refill();

    FileEnvironment* files_;
    std::unique_ptr<ReadableFile> file_;
    bool snapshot_ = false;  // the whole file is in buffer_ and file_ is closed
    bool cut_ = false;       // the snapshot holds only the first pieces of the file
    OpenStatus open_status_ = OpenStatus::missing;
    FileKind open_kind_ = FileKind::missing;
    bool ended_ = false;
    bool read_failed_ = false;
    Bytes buffer_;                   // bytes read ahead from the file
    std::int64_t buffer_start_ = 0;  // file offset of buffer_[0]
    std::size_t buffer_pos_ = 0;     // next byte to hand out
    std::size_t buffer_len_ = 0;     // bytes held in buffer_
    std::size_t buffer_end_ = 0;     // bytes of buffer_ before its first Ctrl-Z
    std::size_t last_length_ = 0;    // bytes handed out by the last read_line
};

/// A DOS text file open for writing (created, or emptied when it exists).
/// The bytes are gathered in a buffer of its own and written in large
/// pieces. Write errors are remembered; commit() reports whether everything
/// reached the disk.
class DosTextWriter {
  public:
    DosTextWriter() = default;
    ~DosTextWriter();
    DosTextWriter(const DosTextWriter&) = delete;
    DosTextWriter& operator=(const DosTextWriter&) = delete;

    /// Creates (or empties) the file named by the Shift-JIS path.
    bool open(FileEnvironment& files, std::string_view sjis_path);
    /// Writes into a file already open for writing (a file created
    /// exclusively elsewhere), which the writer now owns and closes.
    void adopt(std::unique_ptr<WritableFile> file);
    /// True while the file is open (until commit() or close()).
    bool is_open() const;

    /// Writes the bytes, each "\n" as CR LF.
    void write(std::string_view text);
    /// False once any write, flush or close has failed.
    bool ok() const;
    /// Flushes the stream and the file to the disk (fsync) and closes it.
    /// Returns false when anything written since open() may not be on disk.
    bool commit();
    /// Closes without caring about the result (the file is then abandoned).
    void close();

  private:
    void put(const char* bytes, std::size_t count);
    /// Writes the buffer to the file.
    void drain();

    std::unique_ptr<WritableFile> file_;
    std::string buffer_;  // bytes not yet written to the file
    bool failed_ = false;
};

}  // namespace kobiran
