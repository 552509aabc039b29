#pragma once
// The reading of a dictionary file, whatever it was saved in. A Shift-JIS
// file is read from the disk as a DOS text (dos/text_stream.h). A file that
// is UTF-8 (dos/utf8_text.h) is converted once, when it is opened, into a
// Shift-JIS image in memory, line for line, and read from there: every
// reader of the dictionary (the index, the pages, the search, the filter)
// gets Shift-JIS bytes, and the lines, so their numbers, are those of the
// file. A character with no Shift-JIS form stands in the image as
// NO_SJIS_PLACEHOLDER; holds_unconverted() tells such a place from a real 〓.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dos/text_stream.h"
#include "dos/utf8_text.h"

namespace kobiran {

/// A UTF-8 file larger than this is read as it stands (as Shift-JIS), so
/// that no file can make the program hold more than this in memory.
inline constexpr std::size_t UTF8_DICTIONARY_LIMIT = 64 * 1024 * 1024;

/// A dictionary file open for reading, with the reading calls of a DOS text
/// reader (DosTextReader): lines in pieces, positions that can be sought back.
class DictionaryReader {
  public:
    /// A reader that opens files in `files`.
    explicit DictionaryReader(FileEnvironment& files) : file_(files) {}
    /// The file environment the next open() goes through.
    void read_through(FileEnvironment& files) { file_.read_through(files); }
    FileEnvironment& files() const { return file_.files(); }
    /// Opens the file named by the Shift-JIS path and finds out what it
    /// holds; false when it cannot be opened (open_status() says why: a
    /// directory, a FIFO or a device is never opened).
    bool open(std::string_view sjis_path);
    /// How the last open() went, and what stood under the name.
    OpenStatus open_status() const { return file_.open_status(); }
    FileKind open_kind() const { return file_.open_kind(); }
    /// True once a read of the file failed since the last open() or seek():
    /// what was read of it is not the whole file.
    bool read_failed() const { return !in_memory_ && file_.read_failed(); }
    /// True while a file is open.
    bool is_open() const { return file_.is_open() || in_memory_; }
    /// Closes the file and lets go of its image.
    void close();

    /// As DosTextReader::read_line: at most size - 1 bytes, up to and
    /// including a "\n", NUL-terminated; false at the end of the text.
    bool read_line(char* buffer, std::size_t size);
    /// The bytes the last read_line gave, NUL bytes of the text among them.
    std::size_t last_length() const;
    /// The position of the next byte: a byte offset into the file for a
    /// Shift-JIS file, into the Shift-JIS image for a UTF-8 one.
    std::int64_t tell() const;
    /// Moves to a position got from tell() (or any offset from the start).
    bool seek(std::int64_t position);
    /// True once a read met the end of the text.
    bool at_end() const;
    /// As DosTextReader::read_rest: the rest of the text from the current
    /// position in one go (for a Shift-JIS file its bytes as they stand, CR
    /// bytes kept, up to a Ctrl-Z; for a UTF-8 one the rest of its image),
    /// into out[0 ..); the number of bytes, or -1 when more than `limit` are
    /// left or they cannot be read.
    std::int64_t read_rest(std::vector<char>& out, std::size_t limit);

    /// True while the text read is the Shift-JIS image of a UTF-8 file,
    /// held in memory (the file itself is closed then).
    bool in_memory() const { return in_memory_; }
    /// That image (empty otherwise): no CR and no Ctrl-Z in it, byte k at
    /// position k; for readers of their own that scan the whole text.
    std::string_view image() const { return image_; }
    /// The reader of a Shift-JIS file on the disk, open while a file is and
    /// not in_memory(): for reads of its own, such as its rest in one go.
    DosTextReader& file() { return file_; }

    /// What the file was saved in (SHIFT_JIS while none is open).
    FileEncoding encoding() const { return encoding_; }
    /// The characters of a UTF-8 file that have no Shift-JIS form, in the
    /// order of the file (empty for a Shift-JIS file).
    const std::vector<UnconvertedCharacter>& unconverted() const { return unconverted_; }
    /// True when any of the `length` bytes from `position` is part of a
    /// placeholder for a character with no Shift-JIS form.
    bool holds_unconverted(std::int64_t position, std::size_t length) const;

    /// The rest of the image from the current position, as read_rest gives
    /// it but without a copy (valid until the next open() or close()); empty
    /// when the file is not in_memory().
    std::string_view rest_in_memory();

    /// A file that looked like UTF-8 (characters of two bytes and more) but
    /// is read as Shift-JIS: the line of its first byte that no UTF-8
    /// character has (0 for none), or its size beyond UTF8_DICTIONARY_LIMIT.
    int bad_utf8_line() const { return bad_utf8_line_; }
    bool utf8_too_large() const { return utf8_too_large_; }
    /// The bound the next open() holds a UTF-8 file to (UTF8_DICTIONARY_LIMIT;
    /// tests make it small).
    void limit_utf8(std::size_t bytes) { utf8_limit_ = bytes; }

  private:
    void drop_image();

    DosTextReader file_;
    int bad_utf8_line_ = 0;
    bool utf8_too_large_ = false;
    std::size_t utf8_limit_ = UTF8_DICTIONARY_LIMIT;
    bool in_memory_ = false;
    FileEncoding encoding_ = FileEncoding::shift_jis;
    std::string image_;
    std::size_t position_ = 0;
    std::size_t last_length_ = 0;
    bool ended_ = false;
    std::vector<UnconvertedCharacter> unconverted_;
};

}  // namespace kobiran
