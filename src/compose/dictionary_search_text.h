#pragma once
// The text of the open dictionary held in memory: read in one go when the
// file is opened, the bytes as its reader gives them (CR bytes where they
// stand, the text ended at its first Ctrl-Z; the Shift-JIS image of a UTF-8
// file), with the start of every line.
// Indexing and the search work on these bytes instead of reading the file
// again line by line; a read of the reader (a piece of at most size - 1
// bytes, CR bytes dropped, up to and including a line feed) is reproduced on
// them exactly, with the stream positions the reader would report.
//
// Anything that wants the items of a dictionary without its panels (another
// list that shows them) can hold a DictionaryText of its own with
// hold_dictionary_text and walk its lines and pieces with the functions here.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kobiran {

class DictionaryReader;
struct Dictionary;

/// A text longer than this is not held: such a file is indexed and searched
/// by reading it piece by piece, as before. No dictionary comes near it.
inline constexpr std::size_t MAX_HELD_TEXT = std::size_t{64} << 20;

/// A plain line (is_plain_line) has at most this many bytes, so that the
/// page reader (127 bytes a piece) and the indexing reader (255) both take
/// it whole.
inline constexpr std::uint32_t PLAIN_LINE_BYTES = 127;

/// The held text of a dictionary file.
struct DictionaryText {
    /// bytes[0 .. length) is the text; the buffer keeps its size between
    /// openings, so holding the next file allocates nothing new.
    std::vector<char> bytes;
    std::size_t length = 0;
    /// The stream position of bytes[0]: byte k stands at position start + k.
    std::int64_t start = 0;
    /// The first byte of each line (a line ends after its line feed, the last
    /// one at the end of the text), then `length`: line k is
    /// [line_start[k], line_start[k + 1]).
    std::vector<std::uint32_t> line_start;
    /// The lines that are not plain (is_plain_line), in order: the only
    /// ones that need looking at byte by byte.
    std::vector<std::uint32_t> other_lines;
    /// True while the text of the file opened last is held.
    bool held = false;
    /// Some CR byte is not followed by a line feed. Dropped by the reader,
    /// such a CR joins the bytes around it, so a match may then exist in a
    /// piece that the bytes here do not show.
    bool lone_cr = false;
    /// A longer text is not held (MAX_HELD_TEXT; tests make it small).
    std::size_t limit = MAX_HELD_TEXT;
    /// The text when it is the reader's own image of a UTF-8 file (no copy
    /// of it is made); nullptr when the text is in `bytes`.
    const char* image = nullptr;

    /// The number of lines (0 for an empty text).
    std::size_t line_count() const { return line_start.empty() ? 0 : line_start.size() - 1; }
    const char* data() const { return image != nullptr ? image : bytes.data(); }
};

/// Reads the rest of `stream` (just opened) into `text` and finds its lines.
/// False, with nothing held, when the text is longer than text.limit or
/// cannot be read; the caller then seeks back and reads piece by piece.
bool hold_dictionary_text(DictionaryText& text, DictionaryReader& stream);

/// Nothing held any more (the buffers are kept for the next file).
void release_dictionary_text(DictionaryText& text);

/// One read of the reader, reproduced on the text.
struct TextPiece {
    std::uint32_t start = 0;   ///< where the read began
    std::uint32_t end = 0;     ///< where it left the stream (also after a failed read)
    std::uint32_t length = 0;  ///< the bytes it gave, CR bytes dropped
};

/// DosTextReader::read_line(out, size) from position `pos` of the text: at
/// most size - 1 bytes, up to and including a line feed, every CR byte
/// dropped. Returns false at the end of the text (no byte given). `out`, of
/// at least `size` bytes, receives the bytes and a terminating NUL when it
/// is not null.
bool read_text_piece(const DictionaryText& text, std::uint32_t pos, std::size_t size,
                     TextPiece& piece, char* out);

/// A line that either reader takes whole as one piece and that is neither a
/// header nor a page break: it ends in a line feed, has at most 127 bytes
/// (line feed and CR bytes counted), and its first byte is neither "/" nor
/// CR. Most lines are plain; the others are read piece by piece.
inline bool is_plain_line(const DictionaryText& text, std::size_t k) {
    const std::uint32_t a = text.line_start[k];
    const std::uint32_t b = text.line_start[k + 1];
    const char* bytes = text.data();
    return b - a <= PLAIN_LINE_BYTES && bytes[b - 1] == '\n' && bytes[a] != '/' && bytes[a] != '\r';
}

/// The bytes of a plain line as the reader's string shows them: up to its
/// first NUL, without the line end.
std::string_view plain_line_text(const DictionaryText& text, std::size_t k);

/// The first line from line k on that is not plain (other_lines), or
/// line_count() when there is none.
std::size_t next_other_line(const DictionaryText& text, std::size_t k);

/// The line that holds byte `pos` (the last line for `pos` at the end).
std::size_t line_of(const DictionaryText& text, std::uint32_t pos);

/// The first position in [from, to) where the bytes of `pattern` start, or
/// `to` when there is none. An empty pattern is found at `from`.
std::uint32_t find_in_text(const DictionaryText& text, std::uint32_t from, std::uint32_t to,
                           std::string_view pattern);

/// True when every piece that contains `pattern` also shows it in the text's
/// bytes, so that find_in_text may pass over the pieces where it finds
/// nothing: the text has no lone CR, and the pattern no CR and no line feed
/// (a line feed the reader keeps may stand behind a CR in the file).
bool bytes_show_every_match(const DictionaryText& text, std::string_view pattern);

/// The indexing of load_dictionary done on the held text of `d` (the file
/// just opened and held): the section tables for up to 20 headers, with the
/// positions and line numbers the indexing reader would have found, and the
/// count of the pieces read up to the 20th header that contain
/// `composed_text` when `count_matches` is set. The stream is left where
/// the indexing reader stops. Returns the number of sections found and
/// stores the count in *matches.
int index_held_text(Dictionary& d, bool count_matches, std::string_view composed_text,
                    int* matches);

}  // namespace kobiran
