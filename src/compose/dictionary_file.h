#pragma once
// The dictionary files: twelve text files, one per index entry, divided into
// sections by header lines ("/" and the label), in Shift-JIS or in UTF-8
// (read as Shift-JIS, dictionary_reader.h). `Dictionary` is the one file that
// is open, with its section tables; load_dictionary opens and indexes it.
// Nothing here draws: the caller shows the labels and routes the messages to
// the screen.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "compose/dictionary_reader.h"
#include "compose/dictionary_search_text.h"
#include "dos/file_stamp.h"

namespace kobiran {

inline constexpr int MAX_SECTIONS = 20;
/// The indexing reader takes lines in pieces of at most 255 bytes.
inline constexpr int INDEX_READ_LIMIT = 256;
/// The section column shows the first 4 bytes of a label.
inline constexpr int SECTION_LABEL_BYTES = 4;

using SectionLabel = std::array<char, SECTION_LABEL_BYTES + 1>;

/// The text of a file opened before, and the file as it was when it was
/// read (its size, time and identity).
struct KeptDictionaryText {
    std::string path;
    FileStamp stamp;
    DictionaryText text;
};

/// The open dictionary file and its section tables.
struct Dictionary {
    /// A dictionary whose files are opened in `files`.
    explicit Dictionary(FileEnvironment& files) : stream(files) {}

    /// Entry 0..11 whose file is (or was last) opened; load_dictionary brings
    /// any other value into that range first.
    std::int16_t index_entry = 0;
    /// The open stream; it is open exactly while `dictionary_open()` is true.
    /// It gives Shift-JIS bytes whatever the file was saved in.
    DictionaryReader stream;
    /// The Shift-JIS path built for the last opening (also the editor's file).
    std::string dictionary_path;
    /// The stream position right after opening; a remembered position p is
    /// sought as p - base_offset from the start of the file.
    std::int64_t base_offset = 0;
    /// Sections found, 0..20. 0 after a failed opening and for a file
    /// without headers: no position of an earlier file survives either.
    std::int16_t section_count = 0;
    /// Stream position of each header line (before the line was read).
    std::array<std::int64_t, MAX_SECTIONS> section_offset{};
    /// Line number of each header line, counted from 1 over the indexing
    /// reader's pieces.
    std::array<std::int32_t, MAX_SECTIONS> section_line{};
    /// The 4 bytes shown in the section column for each section, NUL-terminated.
    std::array<SectionLabel, MAX_SECTIONS> section_label{};
    /// Counts the openings; page positions remembered under another opening
    /// are never sought (dictionary_pages.h).
    std::uint32_t opening = 0;
    /// The file's text, read whole at opening and indexed from memory (held
    /// unless the file is too large); the search scans it. Released when the
    /// file is closed.
    DictionaryText text;
    /// The held texts of the files opened before (one a path): opening one
    /// again while the file is as it was takes its text from here instead of
    /// reading the file (every CTRL + Down opens all twelve). A file the
    /// reader converts (UTF-8) is read again.
    std::vector<KeptDictionaryText> kept_texts;
    /// The kept text whose buffers `text` holds while its file is open
    /// (they go back when it is closed); -1 for none.
    int lent_text = -1;

    /// `dictionary_open`: true while a file is open.
    bool dictionary_open() const { return stream.is_open(); }
};

/// Receives a message that the program shows at the current screen position:
/// "Cannot open file: " and the path, or NO_HEADER_NOTICE (Shift-JIS bytes,
/// no line end). May be empty: the messages are then dropped.
using DictionaryMessageSink = std::function<void(std::string_view message)>;

/// For a file that looked like UTF-8 but is read as Shift-JIS (a byte no
/// UTF-8 character has, or beyond the size bound): "<path> is not valid
/// UTF-8 (line N): read as Shift-JIS" or "<path> is UTF-8 beyond 64 MiB:
/// read as Shift-JIS"; empty otherwise.
std::string not_utf8_message(std::string_view sjis_path, const DictionaryReader& stream);

/// The result of load_dictionary when the file cannot be opened.
inline constexpr int DICTIONARY_NOT_OPENED = -1;

/// The Shift-JIS path of the dictionary of an index entry: `data_dir`, the
/// entry's name and ".TWD". An entry outside 0..11 is taken as the nearest one.
std::string dictionary_file_path(std::string_view data_dir, int index_entry);

/// `load_dictionary(count_matches)`: closes any open dictionary, opens the
/// file of `d.index_entry` under `data_dir` and indexes up to 20 sections.
/// When `count_matches` is set it counts the lines read (headers and "//"
/// lines included, up to the 20th header) that contain `composed_text`.
/// Returns that count (0 without counting), or DICTIONARY_NOT_OPENED after
/// sending "Cannot open file: <path>", "<path> is not a file (a FIFO)" (for
/// a directory, a FIFO or a device, which is never read) or "Cannot read
/// file: <path>" (a read error while indexing) to `messages`; the
/// dictionary is then empty (no sections, nothing open). A file without headers stays open with
/// no sections, and NO_HEADER_NOTICE goes to `messages`.
int load_dictionary(Dictionary& d, std::string_view data_dir, bool count_matches,
                    std::string_view composed_text, const DictionaryMessageSink& messages);

/// load_dictionary on a path of one's own (a Shift-JIS path), for the tools;
/// `d.index_entry` is left as it is.
int load_dictionary_file(Dictionary& d, std::string_view sjis_path, bool count_matches,
                         std::string_view composed_text, const DictionaryMessageSink& messages);

/// `close_dictionary`: closes the stream when a file is open; otherwise does
/// nothing. The section tables stay (they are shown until the next loading).
void close_dictionary(Dictionary& d);

/// True when the `length` bytes read from `position` (a row, or the piece of
/// a line) hold a character of the file that has no Shift-JIS form: it shows
/// as NO_SJIS_PLACEHOLDER and such a text is never taken into the text to be
/// placed. Always false for a Shift-JIS file.
bool holds_unconverted(const Dictionary& d, std::int64_t position, std::size_t length);

/// The first character of the file with no Shift-JIS form at or after the
/// file's line `line` (from 1), or nullptr when there is none.
const UnconvertedCharacter* first_unconverted_from(const Dictionary& d, int line);

/// True for a section header line: first byte "/", second byte not "/".
bool is_section_header(std::string_view line);
/// True for a page break line: it begins with "//".
bool is_page_break(std::string_view line);

/// The section label of a header line (its "/" included): the first 4 bytes
/// after the "/", blanks after the line's end, a two-byte character copied
/// whole, or a blank when it would start at the 4th byte. A first byte whose
/// second byte is missing (line end or NUL) counts as the line's end.
SectionLabel section_label_of(std::string_view header_line);

/// True when `text` occurs in `line` starting on a character boundary: the
/// line is walked one Shift-JIS character at a time (two bytes for a lead
/// byte that has a second byte). The line ends at its first NUL. An empty
/// text occurs in every line.
bool line_contains_text(std::string_view line, std::string_view text);

}  // namespace kobiran
