/*
 * Turns DOS text files into lines and back. The reader pulls chunks from the file into one buffer
 * through refill(), and read_line and read_rest hand bytes out from there; a snapshot puts the
 * kept bytes into that same buffer, so reading and seeking lines work on it unchanged. The file
 * position is buffer_start_ plus buffer_pos_, which refills, reads and seeks must keep true. The
 * writer gathers converted bytes and remembers a failure until the next open or adopt; only
 * commit() writes out the last of them.
 */
#include "dos/text_stream.h"

#include <algorithm>
#include <cstring>


namespace kobiran {
namespace {

constexpr char CTRL_Z = '\x1a';
// Size of the read-ahead buffer, and also the free room below which read_rest grows its output.
constexpr std::size_t READ_CHUNK = 64 * 1024;
/// The bytes a writer gathers before it writes them to the file.
constexpr std::size_t WRITE_BUFFER = 64 * 1024;

}  // namespace

// ---------------------------------------------------------------- reader

DosTextReader::~DosTextReader() {
    close();
}

// files_ is set first because it has no default; the other members start from their initializers,
// so the close() inside the assignment works on an empty reader.
DosTextReader::DosTextReader(DosTextReader&& other) noexcept : files_(other.files_) {
    *this = std::move(other);
}

DosTextReader& DosTextReader::operator=(DosTextReader&& other) noexcept {
    if (this != &other) {
        close();
        files_ = other.files_;
        file_ = std::move(other.file_);
        snapshot_ = other.snapshot_;
        open_status_ = other.open_status_;
        open_kind_ = other.open_kind_;
        ended_ = other.ended_;
        read_failed_ = other.read_failed_;
        buffer_ = std::move(other.buffer_);
        buffer_start_ = other.buffer_start_;
        buffer_pos_ = other.buffer_pos_;
        buffer_len_ = other.buffer_len_;
        buffer_end_ = other.buffer_end_;
        last_length_ = other.last_length_;
        // Moving leaves the plain members as they were, so without this the source could still
        // claim a snapshot or counts for a buffer it no longer has. last_length_ is cleared apart
        // because close() leaves it alone.
        other.close();
        other.last_length_ = 0;
    }
    return *this;
}

bool DosTextReader::open(std::string_view sjis_path) {
    close();
    OpenedFile opened = files_->open_for_reading(sjis_path);
    open_status_ = opened.status;
    open_kind_ = opened.kind;
    file_ = std::move(opened.file);
    if (file_ == nullptr) return false;
    // A snapshot leaves the buffer as long as its text, and a move can leave it empty. refill()
    // asks for buffer_.size() bytes, so an empty buffer would look like the end of the file.
    if (buffer_.size() != READ_CHUNK) buffer_.resize(READ_CHUNK);
    return true;
}

bool DosTextReader::open_snapshot(std::string_view sjis_path, std::size_t piece_limit,
                                  std::size_t piece_size) {
    cut_ = false;
    if (!open(sjis_path)) return false;
    Bytes whole;
    bool ctrl_z = false;
    std::size_t pieces = 0;
    std::size_t piece_length = 0;  // the bytes read_line would have given of the piece so far
    bool full = false;             // the pieces asked for are all in `whole`
    // Each refill overwrites the buffer, so the wanted bytes are appended to whole before the next
    // one. Example with piece_limit 2 and piece_size 4 on "ab", CR, LF, "cdefg": the line feed
    // ends piece one, "f" is the fourth byte of piece two, keep becomes 8, and the "g" left over
    // sets cut_.
    while (!ctrl_z && refill()) {
        std::size_t keep = buffer_end_;
        if (full) {
            // A byte after the last piece kept: the file is cut.
            cut_ = buffer_end_ > 0;
            break;
        }
        if (piece_limit > 0) {
            for (std::size_t i = 0; i < buffer_end_; ++i) {
                const char c = buffer_[i];
                if (c == '\r') continue;  // read_line drops it, or makes CR LF one line feed
                if (c == '\n' || ++piece_length == piece_size) {
                    piece_length = 0;
                    if (++pieces == piece_limit) {
                        keep = i + 1;
                        full = true;
                        break;
                    }
                }
            }
        }
        whole.insert(whole.end(), buffer_.data(), buffer_.data() + keep);
        if (full && keep < buffer_end_) {
            cut_ = true;
            break;
        }
        ctrl_z = buffer_end_ < buffer_len_;
    }
    file_.reset();
    if (read_failed_) {
        // Not the whole file: nothing of it is read, and read_failed() says why.
        close();
        // close() has just cleared this flag, so it must be set again after it.
        read_failed_ = true;
        return false;
    }
    // From here the flag stands for the closed file: is_open() stays true even for an empty file,
    // and refill() reports the end instead of reading through the null file_.
    snapshot_ = true;
    buffer_ = std::move(whole);
    buffer_start_ = 0;
    buffer_pos_ = 0;
    buffer_len_ = buffer_.size();
    buffer_end_ = buffer_len_;
    return true;
}

bool DosTextReader::is_open() const {
    return file_ != nullptr || snapshot_;
}

void DosTextReader::close() {
    file_.reset();
    snapshot_ = false;
    ended_ = false;
    read_failed_ = false;
    buffer_start_ = 0;
    buffer_pos_ = 0;
    buffer_len_ = 0;
    buffer_end_ = 0;
}

// Call it only when the old chunk is used up, since it is overwritten. False means end of file or
// a read error, told apart by read_failed_. A chunk that begins with Ctrl-Z still gives true, with
// buffer_end_ 0 and buffer_len_ above it, which is how callers recognise the mark.
bool DosTextReader::refill() {
    if (snapshot_) return false;  // everything is in the buffer already
    buffer_start_ += static_cast<std::int64_t>(buffer_len_);
    buffer_pos_ = 0;
    buffer_len_ = 0;
    buffer_end_ = 0;
    const std::ptrdiff_t n = file_->read(buffer_.data(), buffer_.size());
    if (n < 0) {
        read_failed_ = true;
        return false;
    }
    buffer_len_ = static_cast<std::size_t>(n);
    // Bytes from a Ctrl-Z on are never handed out: the file ends there.
    const void* eof = std::memchr(buffer_.data(), CTRL_Z, buffer_len_);
    buffer_end_ = eof != nullptr
                      ? static_cast<std::size_t>(static_cast<const char*>(eof) - buffer_.data())
                      : buffer_len_;
    return buffer_len_ > 0;
}

bool DosTextReader::read_line(char* buffer, std::size_t size) {
    last_length_ = 0;
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
    if (!is_open() || buffer == nullptr || size < 2 || ended_ || read_failed_) return false;
    std::size_t out = 0;
    const std::size_t limit = size - 1;
    while (out < limit) {
        if (buffer_pos_ == buffer_end_) {
            if (buffer_end_ < buffer_len_) {  // at a Ctrl-Z
                ended_ = true;
                break;
            }
            if (!refill()) {
                if (read_failed_) {
                    // A line already partly copied is thrown away, so a read error never passes
                    // for a short last line.
                    buffer[0] = '\0';
                    return false;
                }
                ended_ = true;
                break;
            }
            // Go round again rather than copy at once: the new chunk may begin with a Ctrl-Z and
            // so have nothing to hand out.
            continue;
        }
        const char* piece = buffer_.data() + buffer_pos_;
        const std::size_t take = std::min(buffer_end_ - buffer_pos_, limit - out);
        // The piece runs up to and including a line feed, or up to the limit.
        const auto* line_feed = static_cast<const char*>(std::memchr(piece, '\n', take));
        const std::size_t length =
            line_feed != nullptr ? static_cast<std::size_t>(line_feed - piece) + 1 : take;
        const auto* cr = static_cast<const char*>(std::memchr(piece, '\r', length));
        if (cr == nullptr) {
            std::memcpy(buffer + out, piece, length);
            out += length;
            buffer_pos_ += length;
            if (line_feed != nullptr) break;
            continue;
        }
        // Copy up to the CR and drop it. The usual CR LF ends the line at once.
        const auto before = static_cast<std::size_t>(cr - piece);
        std::memcpy(buffer + out, piece, before);
        out += before;
        // For "ab", CR, LF, before is 2 and length 4: "ab" and one line feed go out and four bytes
        // are consumed. The output fits because it is one byte shorter than the piece measured
        // against the limit.
        if (cr + 1 == line_feed) {
            buffer[out++] = '\n';
            buffer_pos_ += length;
            break;
        }
        // A lone CR, or one whose line feed lies beyond this piece, is skipped and the loop goes
        // on, so CR LF split between two chunks still becomes one line feed.
        buffer_pos_ += before + 1;
    }
    buffer[out] = '\0';
    last_length_ = out;
    return out > 0;
}

// Reads from file_ directly, so a snapshot, which has none, gets -1 like a closed reader.
std::int64_t DosTextReader::read_rest(std::vector<char>& out, std::size_t limit) {
    last_length_ = 0;
    if (file_ == nullptr) return -1;
    if (ended_) return 0;
    // What is read ahead already, then the file straight into `out`.
    std::size_t length = buffer_end_ - buffer_pos_;
    if (length > limit) return -1;
    if (out.size() < length) out.resize(length);
    if (length > 0) std::memcpy(out.data(), buffer_.data() + buffer_pos_, length);
    buffer_start_ += static_cast<std::int64_t>(buffer_pos_ + length);
    buffer_pos_ = 0;
    // Must be worked out before the two lengths are cleared, as their difference is the only trace
    // of a Ctrl-Z in the read-ahead.
    bool ended = buffer_end_ < buffer_len_;  // at a Ctrl-Z
    buffer_len_ = 0;
    buffer_end_ = 0;
    while (!ended) {
        // Room for one byte more than allowed tells a file that is too long.
        const std::size_t cap = limit + 1;
        // With limit 100000 and an empty out, the size goes to 65536 and then to the cap of
        // 100001. If that last byte is filled, length exceeds the limit and the call gives -1. As
        // length is at most limit here, room is at least 1 and a read of 0 bytes means the end.
        if (out.size() - length < READ_CHUNK && out.size() < cap)
            out.resize(std::min(cap, std::max(out.size() * 2, length + READ_CHUNK)));
        const std::size_t room = std::min(out.size(), cap) - length;
        const std::ptrdiff_t n = file_->read(out.data() + length, room);
        if (n < 0) {
            read_failed_ = true;  // no end of the file
            return -1;
        }
        const auto got = static_cast<std::size_t>(n);
        const void* eof = std::memchr(out.data() + length, CTRL_Z, got);
        const std::size_t kept =
            eof != nullptr
                ? static_cast<std::size_t>(static_cast<const char*>(eof) - (out.data() + length))
                : got;
        length += kept;
        // Only kept bytes count, so after a Ctrl-Z tell() gives the position of the mark although
        // the file itself was read further.
        buffer_start_ += static_cast<std::int64_t>(kept);
        if (length > limit) return -1;
        if (eof != nullptr || got == 0) break;
    }
    ended_ = true;
    return static_cast<std::int64_t>(length);
}

std::int64_t DosTextReader::tell() const {
    if (!is_open()) return -1;
    return buffer_start_ + static_cast<std::int64_t>(buffer_pos_);
}

// In a snapshot only the index moves, held to its length: position 50 in 10 bytes becomes 10. For
// a file the read-ahead is dropped, so the next read_line refills from the new position; a failed
// file seek leaves the reader's state as it was.
bool DosTextReader::seek(std::int64_t position) {
    if (!is_open() || position < 0) return false;
    if (snapshot_) {
        // Beyond what the file held (or its Ctrl-Z) there is nothing to read.
        buffer_pos_ = static_cast<std::size_t>(
            std::min<std::int64_t>(position, static_cast<std::int64_t>(buffer_len_)));
        ended_ = false;
        return true;
    }
    if (!file_->seek(position)) return false;
    ended_ = false;
    read_failed_ = false;
    buffer_start_ = position;
    buffer_pos_ = 0;
    buffer_len_ = 0;
    buffer_end_ = 0;
    return true;
}

bool DosTextReader::at_end() const {
    return ended_;
}

// ---------------------------------------------------------------- writer

DosTextWriter::~DosTextWriter() {
    close();
}

bool DosTextWriter::open(FileEnvironment& files, std::string_view sjis_path) {
    close();
    failed_ = false;
    file_ = std::move(files.create_or_empty(sjis_path).file);
    return file_ != nullptr;
}

void DosTextWriter::adopt(std::unique_ptr<WritableFile> file) {
    close();
    failed_ = false;
    file_ = std::move(file);
}

bool DosTextWriter::is_open() const {
    return file_ != nullptr;
}

// Needs an open file. The buffer is emptied even when the write fails, so it cannot grow without
// end; failed_ records the loss and stops later writes.
void DosTextWriter::drain() {
    if (!buffer_.empty() && !failed_ && !file_->write(buffer_.data(), buffer_.size()))
        failed_ = true;
    buffer_.clear();
}

void DosTextWriter::put(const char* bytes, std::size_t count) {
    // Older bytes go out first, which keeps the order when a large block bypasses the buffer
    // below. With 65000 bytes held and 600 arriving, the sum passes 65536, so the 65000 are
    // written and the 600 start a new buffer.
    if (buffer_.size() + count > WRITE_BUFFER) drain();
    if (count >= WRITE_BUFFER) {
        if (!failed_ && !file_->write(bytes, count)) failed_ = true;
        return;
    }
    buffer_.append(bytes, count);
}

// Only line feeds are looked at, so text should carry bare ones: a CR already before a line feed
// is kept and gets a second CR after it.
void DosTextWriter::write(std::string_view text) {
    if (file_ == nullptr) {
        failed_ = true;
        return;
    }
    while (!text.empty()) {
        const std::size_t line_feed = text.find('\n');
        if (line_feed == std::string_view::npos) {
            put(text.data(), text.size());
            return;
        }
        put(text.data(), line_feed);
        put("\r\n", 2);
        text.remove_prefix(line_feed + 1);
    }
}

bool DosTextWriter::ok() const {
    return !failed_;
}

bool DosTextWriter::commit() {
    if (file_ == nullptr) return false;
    drain();
    bool good = !failed_;
    // Sync and close run even after an earlier failure, so the file is let go in each case, and
    // one failed step is enough to make the result false.
    if (!file_->sync()) good = false;
    if (!file_->close()) good = false;
    file_.reset();
    if (!good) failed_ = true;
    return good;
}

// Bytes still in the buffer are dropped, not written. The destructor comes this way too, so a
// writer destroyed without commit() loses them. failed_ is kept, so ok() still answers afterwards.
void DosTextWriter::close() {
    file_.reset();
    buffer_.clear();
}

}  // namespace kobiran
