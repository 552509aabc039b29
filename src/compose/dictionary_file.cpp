#include "compose/dictionary_file.h"

#include <algorithm>
#include <cstddef>

#include "compose/dictionary_texts.h"
#include "dos/c_format.h"
#include "dos/cp932.h"

namespace kobiran {
namespace {

bool ends_line(unsigned char byte) {
    return byte == '\r' || byte == '\n' || byte == '\0';
}

// The length of the Shift-JIS character at line[k]: two for a lead byte
// followed by another byte, else one.
std::size_t character_length(std::string_view line, std::size_t k) {
    return is_sjis_lead(static_cast<unsigned char>(line[k])) && k + 1 < line.size() ? 2 : 1;
}

// The line as its C string: up to the first NUL.
std::string_view as_c_string(std::string_view line) {
    const std::size_t nul = line.find('\0');
    return nul == std::string_view::npos ? line : line.substr(0, nul);
}

void clear_sections(Dictionary& d) {
    d.section_count = 0;
    d.section_offset.fill(0);
    d.section_line.fill(0);
    for (SectionLabel& label : d.section_label) label.fill('\0');
}

void send(const DictionaryMessageSink& messages, std::string_view message) {
    if (messages) messages(message);
}

// The indexing by reading the file piece by piece, for a file whose text is
// not held in memory.
int index_by_reading(Dictionary& d, bool count_matches, std::string_view composed_text,
                     int* matches_found) {
    int n = 0;
    int matches = 0;
    std::int32_t lines = 0;
    std::array<char, INDEX_READ_LIMIT> buffer{};
    for (;;) {
        const std::int64_t position = d.stream.tell();
        if (!d.stream.read_line(buffer.data(), buffer.size())) break;
        ++lines;
        const std::string_view line(buffer.data());  // up to its first NUL
        if (count_matches && line_contains_text(line, composed_text)) ++matches;
        if (!is_section_header(line)) continue;
        const auto k = static_cast<std::size_t>(n);
        d.section_offset[k] = position;
        d.section_line[k] = lines;
        d.section_label[k] = section_label_of(line);
        if (++n == MAX_SECTIONS) break;
    }
    *matches_found = matches;
    return n;
}

}  // namespace

std::string dictionary_file_path(std::string_view data_dir, int index_entry) {
    const int entry = std::clamp(index_entry, 0, INDEX_ENTRY_COUNT - 1);
    std::string path(data_dir);
    path += INDEX_NAMES[static_cast<std::size_t>(entry)];
    path += ".TWD";
    return path;
}

bool is_section_header(std::string_view line) {
    return !line.empty() && line[0] == '/' && (line.size() < 2 || line[1] != '/');
}

bool is_page_break(std::string_view line) {
    return line.size() >= 2 && line[0] == '/' && line[1] == '/';
}

SectionLabel section_label_of(std::string_view header_line) {
    const std::string_view text = header_line.empty() ? header_line : header_line.substr(1);
    auto byte_at = [&](std::size_t k) -> unsigned char {
        return k < text.size() ? static_cast<unsigned char>(text[k]) : 0;
    };
    SectionLabel label{};
    bool ended = false;
    for (std::size_t j = 0; j < SECTION_LABEL_BYTES; ++j) {
        const unsigned char b = byte_at(j);
        if (ended || ends_line(b)) {
            ended = true;
            label[j] = ' ';
        } else if (!is_sjis_lead(b)) {
            label[j] = static_cast<char>(b);
        } else if (ends_line(byte_at(j + 1))) {
            // A first byte without its second: the line ends here.
            ended = true;
            label[j] = ' ';
        } else if (j + 1 < SECTION_LABEL_BYTES) {
            label[j] = static_cast<char>(b);
            label[j + 1] = static_cast<char>(byte_at(j + 1));
            ++j;
        } else {
            label[j] = ' ';  // the character does not fit
        }
    }
    label[SECTION_LABEL_BYTES] = '\0';
    return label;
}

bool line_contains_text(std::string_view line, std::string_view text) {
    line = as_c_string(line);
    if (text.empty()) return true;
    // No occurrence at any byte: none at a character boundary either.
    if (line.find(text) == std::string_view::npos) return false;
    for (std::size_t k = 0; k < line.size(); k += character_length(line, k)) {
        if (line.compare(k, text.size(), text) == 0) return true;
    }
    return false;
}

std::string not_utf8_message(std::string_view sjis_path, const DictionaryReader& stream) {
    if (stream.bad_utf8_line() > 0)
        return std::string(sjis_path) +
               c_format(" is not valid UTF-8 (line %d): read as Shift-JIS", stream.bad_utf8_line());
    if (stream.utf8_too_large())
        return std::string(sjis_path) + " is UTF-8 beyond 64 MiB: read as Shift-JIS";
    return "";
}

bool holds_unconverted(const Dictionary& d, std::int64_t position, std::size_t length) {
    return d.dictionary_open() && d.stream.holds_unconverted(position, length);
}

const UnconvertedCharacter* first_unconverted_from(const Dictionary& d, int line) {
    for (const UnconvertedCharacter& c : d.stream.unconverted())
        if (c.line >= line) return &c;
    return nullptr;
}

namespace {

/// Swaps the buffers of two held texts (the limit of each stays).
void swap_buffers(DictionaryText& a, DictionaryText& b) {
    a.bytes.swap(b.bytes);
    a.line_start.swap(b.line_start);
    a.other_lines.swap(b.other_lines);
}

/// The kept text whose buffers d.text holds goes back to its place.
void give_back_text(Dictionary& d) {
    if (d.lent_text < 0) return;
    swap_buffers(d.text, d.kept_texts[static_cast<std::size_t>(d.lent_text)].text);
    d.lent_text = -1;
}

/// The text kept for the file just opened, while the file is as it was
/// then, lent to d.text (its buffers swapped in, nothing copied); false
/// when there is none.
bool take_kept_text(Dictionary& d, const FileStamp& stamp) {
    if (d.stream.in_memory() || !stamp.exists) return false;
    for (std::size_t k = 0; k < d.kept_texts.size(); ++k) {
        KeptDictionaryText& kept = d.kept_texts[k];
        if (kept.path != d.dictionary_path) continue;
        if (!(kept.stamp == stamp) || kept.text.start != d.stream.tell() ||
            kept.text.length > d.text.limit)
            return false;
        swap_buffers(d.text, kept.text);
        d.text.length = kept.text.length;
        d.text.start = kept.text.start;
        d.text.lone_cr = kept.text.lone_cr;
        d.text.held = true;
        d.lent_text = static_cast<int>(k);
        return true;
    }
    return false;
}

/// The text just held, kept for the next opening of the file: its buffers
/// go to the kept text when the file is closed.
void keep_text(Dictionary& d, const FileStamp& stamp) {
    if (d.stream.in_memory() || !stamp.exists) return;
    auto kept = std::find_if(d.kept_texts.begin(), d.kept_texts.end(),
                             [&](const KeptDictionaryText& k) { return k.path == d.dictionary_path; });
    if (kept == d.kept_texts.end())
        kept = d.kept_texts.insert(d.kept_texts.end(), {d.dictionary_path, {}, {}});
    kept->stamp = stamp;
    kept->text.length = d.text.length;
    kept->text.start = d.text.start;
    kept->text.lone_cr = d.text.lone_cr;
    kept->text.held = true;
    d.lent_text = static_cast<int>(kept - d.kept_texts.begin());
}

}  // namespace

void close_dictionary(Dictionary& d) {
    if (d.dictionary_open()) d.stream.close();
    give_back_text(d);
    release_dictionary_text(d.text);
}

int load_dictionary(Dictionary& d, std::string_view data_dir, bool count_matches,
                    std::string_view composed_text, const DictionaryMessageSink& messages) {
    d.index_entry = static_cast<std::int16_t>(
        std::clamp(static_cast<int>(d.index_entry), 0, INDEX_ENTRY_COUNT - 1));
    return load_dictionary_file(d, dictionary_file_path(data_dir, d.index_entry), count_matches,
                                composed_text, messages);
}

int load_dictionary_file(Dictionary& d, std::string_view sjis_path, bool count_matches,
                         std::string_view composed_text, const DictionaryMessageSink& messages) {
    d.dictionary_path.assign(sjis_path);
    close_dictionary(d);
    clear_sections(d);
    ++d.opening;
    if (!d.stream.open(d.dictionary_path)) {
        // A directory, a FIFO or a device is never read: it is passed over
        // as a missing file is, with a message that says what it is.
        if (d.stream.open_status() == OpenStatus::not_a_file)
            send(messages, not_a_file_message(d.dictionary_path, d.stream.open_kind()));
        else
            send(messages, open_error_message(d.dictionary_path));
        return DICTIONARY_NOT_OPENED;
    }
    d.base_offset = d.stream.tell();
    // The file as it is now, before it is read.
    const FileStamp stamp = d.stream.files().file_stamp(d.dictionary_path);

    int n = 0;
    int matches = 0;
    if (take_kept_text(d, stamp)) {
        n = index_held_text(d, count_matches, composed_text, &matches);
    } else if (hold_dictionary_text(d.text, d.stream)) {
        if (!d.stream.read_failed()) keep_text(d, stamp);
        n = index_held_text(d, count_matches, composed_text, &matches);
    } else if (d.stream.seek(d.base_offset)) {
        n = index_by_reading(d, count_matches, composed_text, &matches);
    }
    if (d.stream.read_failed()) {
        // A read error is no end of the file: sections found up to it may
        // not be the file's, so it is passed over as one that cannot be
        // opened.
        close_dictionary(d);
        clear_sections(d);
        send(messages, read_error_message(d.dictionary_path));
        return DICTIONARY_NOT_OPENED;
    }
    d.section_count = static_cast<std::int16_t>(n);
    if (n == 0) {
        send(messages, NO_HEADER_NOTICE);
    } else if (const std::string why = not_utf8_message(d.dictionary_path, d.stream); !why.empty()) {
        // Read as Shift-JIS, a file meant as UTF-8 shows garbage: the row
        // says why and where to look.
        send(messages, why);
    }
    return matches;
}

}  // namespace kobiran
