#include "compose/dictionary_reader.h"

#include <algorithm>
#include <cstring>

namespace kobiran {
namespace {

/// The pieces the text is read in while its encoding is found out.
constexpr std::size_t DETECT_PIECE = 64 * 1024;

}  // namespace

bool DictionaryReader::open(std::string_view sjis_path) {
    close();
    if (!file_.open(sjis_path)) return false;
    // The text as a DOS reader gives it (CR bytes dropped, up to a Ctrl-Z),
    // until it can no longer be UTF-8: for a Shift-JIS file with Japanese in
    // it that is within its first line. Each whole line is converted as it
    // comes, so the file's UTF-8 text and its Shift-JIS image are never held
    // side by side.
    Utf8Detector detector;
    std::string line;  // the bytes of the line being read, up to its line feed
    int lines = 0;     // the lines converted into the image
    std::size_t fed = 0;
    bool file_start = true;  // no line converted yet: a byte-order mark may begin the next
    const auto convert_line = [&] {
        Utf8Conversion converted = convert_utf8_to_sjis(line, lines + 1, file_start);
        file_start = false;
        for (UnconvertedCharacter& c : converted.unconverted) {
            c.offset += image_.size();
            unconverted_.push_back(std::move(c));
        }
        image_ += converted.sjis;
        lines += static_cast<int>(std::count(line.begin(), line.end(), '\n'));
        line.clear();
    };
    std::vector<char> piece(DETECT_PIECE + 1);
    while (detector.still_possible() && fed <= utf8_limit_ &&
           file_.read_line(piece.data(), piece.size())) {
        const std::string_view bytes(piece.data(), file_.last_length());
        detector.feed(bytes);
        if (!detector.still_possible()) break;
        fed += bytes.size();
        line += bytes;
        if (bytes.ends_with('\n')) convert_line();
    }
    // A read error is no end of the file: the reader stays failed, and the
    // first read after the opening says so.
    if (file_.read_failed()) {
        drop_image();
        return true;
    }
    const FileEncoding found = detector.encoding();
    if (!file_.at_end() || fed > utf8_limit_ || !is_utf8(found)) {
        // What made it no UTF-8 file, when it looked like one: a byte no
        // UTF-8 character has (or a character cut short by the end of the
        // file) after UTF-8 characters, or a size beyond the bound.
        if (detector.multi_byte_seen() && (!detector.still_possible() || detector.inside_character()))
            bad_utf8_line_ = detector.line();
        else if (detector.multi_byte_seen() && fed > utf8_limit_)
            utf8_too_large_ = true;
        // Shift-JIS (or too large to convert): read from the disk as it stands.
        drop_image();
        if (file_.seek(0)) return true;
        file_.close();
        return false;
    }
    if (!line.empty()) convert_line();
    file_.close();
    encoding_ = found;
    in_memory_ = true;
    return true;
}

void DictionaryReader::drop_image() {
    image_.clear();
    image_.shrink_to_fit();
    unconverted_.clear();
}

std::string_view DictionaryReader::rest_in_memory() {
    last_length_ = 0;
    if (!in_memory_) return {};
    const std::string_view rest =
        ended_ ? std::string_view() : std::string_view(image_).substr(position_);
    position_ = image_.size();
    ended_ = true;
    return rest;
}

void DictionaryReader::close() {
    file_.close();
    in_memory_ = false;
    bad_utf8_line_ = 0;
    utf8_too_large_ = false;
    encoding_ = FileEncoding::shift_jis;
    image_.clear();
    image_.shrink_to_fit();
    unconverted_.clear();
    position_ = 0;
    last_length_ = 0;
    ended_ = false;
}

bool DictionaryReader::read_line(char* buffer, std::size_t size) {
    if (!in_memory_) return file_.read_line(buffer, size);
    last_length_ = 0;
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
    if (buffer == nullptr || size < 2 || ended_) return false;
    // The image holds no CR and no Ctrl-Z: a piece runs up to and including
    // a line feed, or up to the limit, or to the end.
    const std::size_t limit = size - 1;
    const std::size_t left = image_.size() - position_;
    const std::size_t take = std::min(left, limit);
    const char* piece = image_.data() + position_;
    const auto* line_feed = static_cast<const char*>(std::memchr(piece, '\n', take));
    const std::size_t length =
        line_feed != nullptr ? static_cast<std::size_t>(line_feed - piece) + 1 : take;
    if (line_feed == nullptr && length < limit) ended_ = true;  // the text ended first
    std::memcpy(buffer, piece, length);
    buffer[length] = '\0';
    position_ += length;
    last_length_ = length;
    return length > 0;
}

std::size_t DictionaryReader::last_length() const {
    return in_memory_ ? last_length_ : file_.last_length();
}

std::int64_t DictionaryReader::tell() const {
    if (!in_memory_) return file_.tell();
    return static_cast<std::int64_t>(position_);
}

bool DictionaryReader::seek(std::int64_t position) {
    if (!in_memory_) return file_.seek(position);
    if (position < 0) return false;
    position_ = std::min(static_cast<std::size_t>(position), image_.size());
    ended_ = false;
    return true;
}

std::int64_t DictionaryReader::read_rest(std::vector<char>& out, std::size_t limit) {
    if (!in_memory_) return file_.read_rest(out, limit);
    last_length_ = 0;
    const std::size_t length = ended_ ? 0 : image_.size() - position_;
    if (length > limit) return -1;
    if (out.size() < length) out.resize(length);
    if (length > 0) std::memcpy(out.data(), image_.data() + position_, length);
    position_ = image_.size();
    ended_ = true;
    return static_cast<std::int64_t>(length);
}

bool DictionaryReader::at_end() const {
    return in_memory_ ? ended_ : file_.at_end();
}

bool DictionaryReader::holds_unconverted(std::int64_t position, std::size_t length) const {
    if (unconverted_.empty() || position < 0 || length == 0) return false;
    const auto from = static_cast<std::size_t>(position);
    // The first placeholder that ends after `from`.
    const auto found = std::lower_bound(
        unconverted_.begin(), unconverted_.end(), from,
        [](const UnconvertedCharacter& c, std::size_t at) {
            return c.offset + NO_SJIS_PLACEHOLDER.size() <= at;
        });
    return found != unconverted_.end() && found->offset < from + length;
}

}  // namespace kobiran
