/*
 * Checks a KOBIRAN dictionary file and says what the program would drop, cut or change in it.
 * check_dictionary reads the bytes for itself and also has the file loaded by KOBIRAN's own
 * dictionary code, so that sections, pages and rows are those the program would show. A Checker
 * then compares the two and appends findings to one DictCheck, each with a line number and a flag
 * that tells a loss from a mere note. The checks run by subject, not by position in the file, so
 * the findings are sorted by line at the end. format_dict_report turns the finished DictCheck into
 * text and reads nothing more from the file.
 */
#include "dict_check/dict_check.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string_view>
#include <utility>

#include "compose/composed_text.h"
#include "compose/dictionary_pages.h"
#include "dict_check/dict_text.h"
#include "dos/c_format.h"
#include "dos/cp932.h"
#include "dos/readable_file.h"
#include "dos/unicode.h"
#include "dos/utf8_text.h"

namespace kobiran {
namespace {

// One less than the buffer size given to read_line, which leaves room for the terminating NUL.
// check_long_lines needs both sizes, because the list and the section index cut the same long line
// at different places.
constexpr int ROW_BYTES_READ = ROW_READ_LIMIT - 1;      // 127
constexpr int INDEX_BYTES_READ = INDEX_READ_LIMIT - 1;  // 255

// Takes Shift-JIS bytes and gives UTF-8, since the messages are UTF-8 throughout. Text that is
// UTF-8 already must not go through here.
std::string in_quotes(std::string_view sjis) {
    return "\xE3\x80\x8C" + readable(sjis) + "\xE3\x80\x8D";
}

std::string lines_text(int first, int last) {
    return first == last ? c_format("line %d", first) : c_format("lines %d to %d", first, last);
}

// The text of a row up to its line end.
std::string_view row_text(const ListRow& row) {
    // The view points into the row, so it is valid only until the page is read again. It is built
    // up to the row's NUL. A row without a line end, such as a piece of an overlong line, gives
    // npos in find and is taken whole.
    std::string_view text(row.data());
    return text.substr(0, text.find('\n'));
}

// A character of a UTF-8 text that Shift-JIS holds, but whose Shift-JIS form
// reads back as another character (− U+2212 is written as － U+FF0D).
struct ChangedCharacter {
    // Line and column count from 1 once filled in, and the column counts characters, not bytes.
    int line = 0;
    int column = 0;
    std::string utf8;
    char32_t code_point = 0;
    std::string written;  // the character the Shift-JIS form reads back as, UTF-8
};

// Every such character of the text, counted in lines and columns as the
// conversion counts them (a byte-order mark, CR bytes and what follows a
// Ctrl-Z not counted).
std::vector<ChangedCharacter> changed_characters(std::string_view utf8) {
    // Each distinct character is converted to Shift-JIS and back only once, and the result is kept
    // in read_back. A character that has no Shift-JIS form gets an empty entry as well, so it is
    // not listed here: check_encoding reports it from the stream's own list.
    std::vector<ChangedCharacter> out;
    // Without a Ctrl-Z, find gives npos and the text stays whole. The cut comes before the
    // byte-order mark is taken off, and both come before counting, so that the first real
    // character is column 1.
    utf8 = utf8.substr(0, utf8.find('\x1a'));
    if (utf8.starts_with("\xEF\xBB\xBF")) utf8.remove_prefix(3);
    std::map<char32_t, std::string> read_back;  // by code point; empty: read back the same
    int line = 1;
    int column = 1;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            if (byte == '\n') {
                ++line;
                column = 1;
            } else if (byte != '\r') {
                ++column;
            }
            ++i;
            continue;
        }
        std::size_t length = 1;
        // A negative result means bytes that are no character. They are skipped here but still
        // take up a column. The length is raised to at least 1 because the loop advances by it and
        // would otherwise stand still.
        const long code_point = decode_utf8(utf8.substr(i), &length);
        const std::string_view character = utf8.substr(i, std::max<std::size_t>(length, 1));
        if (code_point >= 0) {
            const auto c = static_cast<char32_t>(code_point);
            auto found = read_back.find(c);
            if (found == read_back.end()) {
                const Utf8Conversion form = convert_utf8_to_sjis(character);
                std::string back;
                if (form.unconverted.empty()) back = cp932_to_utf8(form.sjis);
                if (back == character) back.clear();
                found = read_back.emplace(c, std::move(back)).first;
            }
            if (!found->second.empty())
                out.push_back(ChangedCharacter{line, column, std::string(character), c, found->second});
        }
        ++column;
        i += character.size();
    }
    return out;
}

// Collects the findings for one file. It keeps references to the result and to the lines, so both
// must outlive it. The lines are those of the Shift-JIS text, because the dictionary's offsets are
// turned into line numbers through them.
class Checker {
  public:
    Checker(DictCheck& out, const DictLines& lines) : out_(out), lines_(lines) {}

    void add(int line, bool lost, std::string text) {
        out_.findings.push_back(DictFinding{line, lost, std::move(text)});
    }

    // What the file was saved in; for UTF-8, each character that has no
    // Shift-JIS form (`raw` are the file's lines as written, for the CR bytes).
    void check_encoding(std::string_view bytes, const DictLines& raw, FileEncoding encoding,
                        const std::vector<UnconvertedCharacter>& unconverted) {
        if (is_utf8(encoding)) {
            add(0, false,
                std::string("the file is saved as UTF-8") +
                    (encoding == FileEncoding::utf8_with_byte_order_mark ? " with a byte-order mark"
                                                                         : "") +
                    ": KOBIRAN converts it to Shift-JIS (CP932) line for line as it reads it; "
                    "the byte counts below are those of Shift-JIS");
        }
        for (std::size_t k = 0; k < unconverted.size();) {
            const UnconvertedCharacter& c = unconverted[k];
            std::size_t more = 0;
            while (k + 1 + more < unconverted.size() && unconverted[k + 1 + more].line == c.line)
                ++more;
            // U+FFFD also stands for bytes that could not be decoded. Only when the bytes differ
            // from the character's own encoding is it such a failure; a U+FFFD really typed in the
            // file is named like other characters.
            std::string text =
                c.code_point == 0xFFFD && c.utf8 != "\xEF\xBF\xBD"
                    ? c_format("character %d: bytes that are no UTF-8", c.column)
                    : c_format("character %d \xE3\x80\x8C%s\xE3\x80\x8D (U+%04X)", c.column,
                               c.utf8.c_str(), static_cast<unsigned>(c.code_point));
            text += " has no Shift-JIS form: KOBIRAN shows \xE3\x80\x93 in its place and never "
                    "places the item";
            if (more > 0)
                text += c_format(" (and %zu more such characters in the line)", more);
            add(c.line, true, text);
            k += 1 + more;
        }
        if (is_utf8(encoding)) check_changed_forms(bytes);
        // The line texts are the Shift-JIS ones, while the CR flags come from the file as written.
        // The two were split separately, hence the bound check before lone_cr is indexed.
        for (std::size_t i = 0; i < lines_.text.size(); ++i) {
            const int line = static_cast<int>(i) + 1;
            if (i < raw.lone_cr.size() && raw.lone_cr[i])
                add(line, true,
                    "a CR byte without a line feed after it: KOBIRAN drops it and joins the text "
                    "on both sides into one line");
            // Only the first fault of a line is described, with its byte counted from 1 in the
            // message; the rest are given as a number.
            const SjisFault fault = first_sjis_fault(lines_.text[i]);
            if (fault.count == 0) continue;
            std::string text = c_format("byte %zu: ", fault.byte + 1) + fault.reason;
            if (fault.count > 1)
                text += c_format(" (and %d more such places in the line)", fault.count - 1);
            add(line, true, text);
        }
        if (raw.after_end > 0) {
            const int line =
                static_cast<int>(std::count(bytes.begin(), bytes.begin() + raw.read_end, '\n')) + 1;
            add(line, true,
                c_format("a Ctrl-Z byte ends the file here: the %lld bytes after it are never read",
                         static_cast<long long>(raw.after_end)));
        }
    }

    // The characters that Shift-JIS writes as another one: the item placed
    // holds that one (a maintainer who typed − finds － in the drawing).
    void check_changed_forms(std::string_view utf8) {
        // Grouped by line as in check_encoding: the first changed character is spelled out and the
        // others in its line are counted. This relies on changed_characters giving its entries in
        // file order.
        const std::vector<ChangedCharacter> changed = changed_characters(utf8);
        for (std::size_t k = 0; k < changed.size();) {
            const ChangedCharacter& c = changed[k];
            std::size_t more = 0;
            while (k + 1 + more < changed.size() && changed[k + 1 + more].line == c.line) ++more;
            std::size_t written_length = 0;
            const long written = decode_utf8(c.written, &written_length);
            std::string text = c_format(
                "character %d \xE3\x80\x8C%s\xE3\x80\x8D (U+%04X) is written in Shift-JIS as "
                "\xE3\x80\x8C%s\xE3\x80\x8D",
                c.column, c.utf8.c_str(), static_cast<unsigned>(c.code_point), c.written.c_str());
            if (written >= 0) text += c_format(" (U+%04X)", static_cast<unsigned>(written));
            text += ": KOBIRAN shows and places that character instead";
            if (more > 0)
                text += c_format(" (and %zu more such characters in the line)", more);
            add(c.line, true, text);
            k += 1 + more;
        }
    }

    void check_long_lines() {
        for (std::size_t i = 0; i < lines_.text.size(); ++i) {
            const std::string& text = lines_.text[i];
            if (text.size() <= static_cast<std::size_t>(ROW_BYTES_READ)) continue;
            // Rounded up: a line of 300 bytes gives (300 + 126) / 127 = 3 rows, which begin at
            // bytes 1, 128 and 255.
            const std::size_t rows = (text.size() + ROW_BYTES_READ - 1) / ROW_BYTES_READ;
            std::string message = c_format(
                "the line is %zu bytes long: KOBIRAN reads it as %zu rows of at most %d "
                "bytes, each shown and picked on its own",
                text.size(), rows, ROW_BYTES_READ);
            // Starts at the second row, since a "/" at the very start of the line is an ordinary
            // header or page break. Only a "/" that happens to fall on a cut changes meaning.
            for (std::size_t at = ROW_BYTES_READ; at < text.size(); at += ROW_BYTES_READ)
                if (text[at] == '/')
                    message += c_format(
                        "; its row from byte %zu begins with \"/\", so the list "
                        "takes it for a page break or the next section's header",
                        at + 1);
            // The same search at the index's wider steps, so its first cut is at byte 256 and not
            // 128. It asks is_section_header and not just for a "/", because a page break is no
            // section to the index.
            for (std::size_t at = INDEX_BYTES_READ; at < text.size(); at += INDEX_BYTES_READ)
                if (is_section_header(std::string_view(text).substr(at)))
                    message += c_format(
                        "; the section index takes its piece from byte %zu for a "
                        "section header",
                        at + 1);
            add(static_cast<int>(i) + 1, true, message);
        }
    }

    // The dictionary is not const because reading its pages moves its stream. Without a section
    // there is nothing to page through, and section_offset[0] must not be used, so the check ends
    // after that one finding.
    void check_sections(Dictionary& d) {
        if (d.section_count == 0) {
            add(0, true,
                "no section header (a line that begins with a single \"/\"): KOBIRAN shows the "
                "notice \xE8\xBE\x9E\xE6\x9B\xB8\xE3\x81\xAB\xE3\x80\x8C/\xE3\x80\x8D\xE3\x81\xA7"
                "\xE5\xA7\x8B\xE3\x81\xBE\xE3\x82\x8B\xE9\xA0\x85\xE7\x9B\xAE\xE8\xA1\x8C\xE3\x81"
                "\x8C\xE3\x81\x82\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93 and nothing of "
                "this file can be shown or picked");
            return;
        }
        const int first_header = lines_.line_of(d.section_offset[0]);
        // Decides only whether there is any text before the first header; empty lines alone give
        // no finding. The message then names the whole stretch up to the header, trailing empty
        // lines included.
        int last_text = 0;
        for (int line = 1; line < first_header; ++line)
            if (!lines_.text[static_cast<std::size_t>(line - 1)].empty()) last_text = line;
        if (last_text > 0)
            add(1, true,
                lines_text(1, first_header - 1) +
                    (first_header == 2
                         ? " comes before the first section header and is never shown"
                         : " come before the first section header and are never shown"));
        for (int k = 0; k < d.section_count; ++k) check_section(d, k);
    }

  private:
    // Compares the label as written, without its "/", with what the section column holds. Of the
    // two cuts, the one that splits off a two-byte character is tested first, as its label is also
    // longer than the column and would otherwise get the general message.
    void check_label(const Dictionary& d, int k, int line) {
        const std::string& header = lines_.text[static_cast<std::size_t>(line - 1)];
        const std::string_view label = std::string_view(header).substr(1);
        const std::string shown = d.section_label[static_cast<std::size_t>(k)].data();
        if (label.empty()) {
            add(line, false, "the section's label is empty: the section column shows 4 blanks");
            return;
        }
        // Where the label's characters start: a two-byte one at byte 3 does not fit.
        std::size_t j = 0;
        // Steps by whole characters, so j ends at 3 only if a character starts at the 4th byte.
        // One single-byte and two two-byte characters give 1, then 3: the last one does not fit.
        // Two two-byte characters give 2, then 4, and fit exactly.
        while (j < 3 && j < label.size())
            j += is_sjis_lead(static_cast<unsigned char>(label[j])) ? 2 : 1;
        if (j == 3 && j + 1 < label.size() && is_sjis_lead(static_cast<unsigned char>(label[3]))) {
            add(line, true,
                "the section label " + in_quotes(label) + ": its two-byte character " +
                    in_quotes(label.substr(3, 2)) +
                    " starts at the 4th byte and does not fit, so the section column shows " +
                    in_quotes(shown));
        } else if (label.size() > SECTION_LABEL_BYTES) {
            add(line, true,
                "the section label " + in_quotes(label) +
                    " is cut to its first 4 bytes: the section "
                    "column shows " +
                    in_quotes(shown));
        }
    }

    // The order of the tests matters: a macro is settled first, then an Edit item, and both return
    // early. The length is checked only for items that are inserted as text.
    void check_item(std::string_view item, std::int64_t offset) {
        const int line = lines_.line_of(offset);
        if (check_macro(item, line)) return;
        if (item.find("Edit") != std::string_view::npos) {
            add(line, false,
                "an Edit item (it contains \"Edit\"): Space starts the editor on this dictionary "
                "and Enter offers the choice of editors; it is never inserted as text");
            return;
        }
        // What an insertion into an empty text takes of it.
        std::size_t taken = 0;
        // Counts whole characters, and one that starts exactly at the limit is still taken. With
        // single-byte characters the result is thus the limit plus 1, and a two-byte character
        // starting there makes it plus 2.
        while (taken < item.size() && taken <= static_cast<std::size_t>(COMPOSE_INSERT_LIMIT))
            taken += is_sjis_lead(static_cast<unsigned char>(item[taken])) ? 2 : 1;
        // A lead byte at the very end of the item counts as two and would carry the count past the
        // item's size.
        taken = std::min(taken, item.size());
        if (taken < item.size())
            add(line, true,
                c_format("the item is %zu bytes: the list shows its first %d columns, and Space "
                         "or Enter puts only its first %zu bytes into the text; a multi-line pick "
                         "keeps it whole",
                         item.size(), ROW_SHOWN_COLUMNS, taken));
    }

    // Item macros: "!!x", "!!y", "!!#", "!!/" or "!!-" and a digit. True when it is one.
    bool check_macro(std::string_view item, int line) {
        // An item with another third character is no macro, and the false below sends it back to
        // check_item as ordinary text.
        if (item.size() < 3 || item[0] != '!' || item[1] != '!') return false;
        struct Macro {
            char letter;
            const char* sets;
            int low, high;
            const char* otherwise;  // what an out-of-range digit gives, if anything
        };
        // The lowest value is also used further down to tell "x" and "y" from the others: only
        // they have 1 here. Giving another macro a lowest value of 1 would change what is reported
        // for a value that is no digit.
        static constexpr Macro macros[] = {
            {'x', "the mouse's horizontal step", 1, 9, "4"},
            {'y', "the mouse's vertical step", 1, 9, "4"},
            {'#', "the mouse hash value", 0, 7, "3"},
            {'/', "the leader's angle snap", 0, 2, "0"},
            {'-', "the gap between leader and text", 0, 9, nullptr},
        };
        const auto found = std::find_if(std::begin(macros), std::end(macros),
                                        [&](const Macro& m) { return m.letter == item[2]; });
        if (found == std::end(macros)) return false;
        const std::string name(item.substr(0, 3));
        const char value = item.size() > 3 ? item[3] : '\0';
        // Means something only together with `digit`; for another byte, or for none at all, it is
        // an arbitrary number.
        const int v = value - '0';
        const bool digit = value >= '0' && value <= '9';
        if (digit && v >= found->low && v <= found->high) {
            add(line, false,
                "item macro " + name + value + ": Space sets " + found->sets + " to " +
                    macro_value(found->letter, v) +
                    "; Enter would insert the item as text and end the run");
            return true;
        }
        // What follows depends on the macro. "!!x" without a value and "!!x0" both fall back to 4,
        // and "!!#8" falls back to 3, but "!!#a" sets nothing. "!!-" accepts all ten digits, so
        // only a missing value or another byte gets this far.
        std::string message = "item macro " + name + ": ";
        message += value == '\0'
                       ? std::string("no value follows")
                       : "its value " + in_quotes(item.substr(3, 1)) +
                             c_format(" is not a digit from %d to %d", found->low, found->high);
        // "!!x" and "!!y" fall back for any byte; the others only for a digit.
        if (found->otherwise != nullptr && (digit || found->low == 1)) {
            message += ", so Space sets " + std::string(found->sets) + " to " + found->otherwise +
                       " instead";
        } else {
            message += ": it cannot set " + std::string(found->sets);
        }
        add(line, true, message);
        return true;
    }

    // Called only with a value already found in range, so for "/" what is left after 0 and 1 is 2.
    // For "-" the width is one more than the digit: "!!-0" gives 1 half-character width and "!!-3"
    // gives 4.
    static std::string macro_value(char letter, int v) {
        switch (letter) {
            case '/':
                return v == 0   ? "0 (free angles)"
                       : v == 1 ? "1 (steps of 15 degrees)"
                                : "2 (steps of 15 degrees without 30, 60, 120 and 150)";
            case '-':
                return c_format("%d half-character width%s (the tens digit of the line type)",
                                v + 1, v == 0 ? "" : "s");
            case '#':
                return c_format("%d (kept in the history file only)", v);
            default:
                return c_format("%d", v);
        }
    }

    // Pages through the section with the program's own reader, so the items and pages counted are
    // those a user can reach. Only once the last page has been read is it known what ended the
    // section, and so which of the two limits, if any, to report on.
    void check_section(Dictionary& d, int k) {
        const int line = lines_.line_of(d.section_offset[static_cast<std::size_t>(k)]);
        check_label(d, k, line);
        DictSectionSummary summary;
        summary.label = readable(d.section_label[static_cast<std::size_t>(k)].data());
        summary.line = line;
        DictionaryPages pages;
        start_section(d, pages, k);
        int q = 0;
        for (;; ++q) {
            const int end = read_dict_page(d, pages, q);
            for (int r = 0; r < LIST_ROWS; ++r) {
                const auto row = static_cast<std::size_t>(r);
                // A negative offset marks a row that holds no item. The first row of the first
                // page is the section's header line, which check_label has dealt with.
                if (pages.row_offset[row] < 0 || (q == 0 && r == 0)) continue;
                ++summary.items;
                check_item(row_text(pages.item_rows[row]), pages.row_offset[row]);
            }
            // dict_last_page is looked at again after each page, not fixed beforehand. Leaving by
            // break keeps q on the last page read, so the page count is q + 1 and the tests below
            // can compare q with the limit.
            if (end == PAGE_END_OF_FILE || q >= pages.dict_last_page) break;
        }
        summary.pages = q + 1;
        // A negative stop_offset means that no header ended the section, so on the last allowed
        // page there may be more text behind it. If a header did stop the last section that can be
        // indexed, that header begins a section too many.
        if (q == pages.dict_last_page && q == DICT_PAGE_LIMIT - 1 && pages.stop_offset < 0)
            check_past_last_page(d, summary.label);
        else if (k == MAX_SECTIONS - 1 && pages.stop_offset >= 0)
            check_past_last_section(pages.stop_offset);
        out_.sections.push_back(summary);
    }

    // The 60th page was full: whatever follows up to the next header is lost.
    void check_past_last_page(Dictionary& d, const std::string& label) {
        // Depends on the stream standing just where the last page ended, so nothing may read from
        // or move the stream between the page loop and this call.
        const std::int64_t from = d.stream.tell();
        std::array<char, ROW_READ_LIMIT> piece{};
        // Start of the last piece read that is no header. It stays -1 if the file ends or a header
        // follows at once: the section then fills its pages exactly and nothing is lost.
        std::int64_t last = -1;
        for (;;) {
            const std::int64_t at = d.stream.tell();
            if (!d.stream.read_line(piece.data(), piece.size()) || is_section_header(piece.data()))
                break;
            last = at;
        }
        if (last < 0) return;
        add(lines_.line_of(from), true,
            lines_text(lines_.line_of(from), lines_.line_of(last)) + " of section \xE3\x80\x8C" +
                label + "\xE3\x80\x8D lie past its 60th page and are never shown");
    }

    // The 20th section ended at a 21st header: that one and all after it are lost.
    void check_past_last_section(std::int64_t header) {
        // Counts from the surplus header itself to the end of the file. The count in the message
        // is kept at 1 or more, as at least this header is lost.
        const int first = lines_.line_of(header);
        int sections = 0;
        for (std::size_t i = static_cast<std::size_t>(first - 1); i < lines_.text.size(); ++i)
            if (is_section_header(lines_.text[i])) ++sections;
        add(first, true,
            c_format("the 21st section header %s: KOBIRAN indexes 20 sections, so ",
                     in_quotes(lines_.text[static_cast<std::size_t>(first - 1)]).c_str()) +
                lines_text(first, static_cast<int>(lines_.text.size())) +
                c_format(" (%d sections) can never be shown", std::max(sections, 1)));
    }

    DictCheck& out_;
    const DictLines& lines_;
};

}  // namespace

const char* encoding_name(FileEncoding encoding) {
    switch (encoding) {
        case FileEncoding::utf8:
            return "UTF-8";
        case FileEncoding::utf8_with_byte_order_mark:
            return "UTF-8 with a byte-order mark";
        default:
            return "Shift-JIS";
    }
}

// A file that could not be read counts as a loss although it has no findings; notes alone do not.
bool DictCheck::loses_something() const {
    return !readable || std::any_of(findings.begin(), findings.end(),
                                    [](const DictFinding& f) { return f.lost; });
}

DictCheck check_dictionary(FileEnvironment& files, const std::string& path) {
    DictCheck out;
    // The path is given in UTF-8, but both the reading and the loading below take it in CP932.
    const std::string sjis_path = utf8_to_cp932(path);
    // Only a regular file, opened without waiting: a FIFO or a device named
    // on the command line is refused, never waited on.
    errno = 0;
    FileBytes file = read_whole_file(files, sjis_path);
    if (!file.ok()) {
        out.error = reading_failure_text(file);
        return out;
    }
    const std::string bytes = std::move(file.bytes);
    Dictionary d(files);
    // The loader gets the path and not the bytes above, so that it goes through the program's own
    // way of opening and recognising a file. Only a failure to open ends the check; a file without
    // sections goes on and is reported by check_sections.
    if (load_dictionary_file(d, sjis_path, false, "", nullptr) == DICTIONARY_NOT_OPENED) {
        out.error = "cannot be opened";
        return out;
    }
    out.readable = true;
    out.encoding = d.stream.encoding();
    out.bad_utf8_line = d.stream.bad_utf8_line();
    out.utf8_too_large = d.stream.utf8_too_large();
    // The lines as KOBIRAN reads them: the file's own, or for a UTF-8 file
    // those of its Shift-JIS form (whose offsets the dictionary's are).
    const DictLines raw = split_dict_lines(bytes);
    // The raw lines are kept beside the converted ones, because the conversion works on line
    // contents while stray CR bytes and the Ctrl-Z must be looked for in the file as written.
    const DictLines lines =
        is_utf8(out.encoding) ? split_dict_lines(convert_utf8_to_sjis(bytes).sjis) : raw;
    Checker checker(out, lines);
    checker.check_encoding(bytes, raw, out.encoding, d.stream.unconverted());
    out.has_unconverted = !d.stream.unconverted().empty();
    if (out.bad_utf8_line > 0)
        checker.add(out.bad_utf8_line, true,
                    "a byte that no UTF-8 character has, in a file of UTF-8 characters before it: "
                    "KOBIRAN reads the whole file as Shift-JIS, and its Japanese text shows as "
                    "other characters (save it as UTF-8 again, or as Shift-JIS)");
    if (out.utf8_too_large)
        checker.add(0, true,
                    "UTF-8 beyond 64 MiB: KOBIRAN reads the whole file as Shift-JIS, and its "
                    "Japanese text shows as other characters (split it, or save it as Shift-JIS)");
    checker.check_long_lines();
    checker.check_sections(d);
    std::stable_sort(out.findings.begin(), out.findings.end(),
                     [](const DictFinding& a, const DictFinding& b) { return a.line < b.line; });
    return out;
}

// An unreadable file gives a single line. Otherwise there is a heading with the totals, one line
// for each section, the findings, a closing verdict and, for UTF-8, advice on converting.
std::string format_dict_report(const std::string& name, const DictCheck& check) {
    if (!check.readable) return name + ": cannot read the file: " + check.error + "\n";
    int items = 0;
    for (const DictSectionSummary& s : check.sections) items += s.items;
    const std::size_t sections = check.sections.size();
    // The bad UTF-8 flags are asked before the encoding's name, since such a file is read as
    // Shift-JIS and would otherwise be announced as if it had been saved so.
    std::string report =
        c_format("%s: %s, %zu section%s, %d item%s\n", name.c_str(),
                 check.bad_utf8_line > 0 || check.utf8_too_large
                     ? "not valid UTF-8, read as Shift-JIS"
                     : encoding_name(check.encoding),
                 sections, sections == 1 ? "" : "s", items, items == 1 ? "" : "s");
    for (std::size_t k = 0; k < check.sections.size(); ++k) {
        const DictSectionSummary& s = check.sections[k];
        report +=
            c_format("  %2zu %s  line %d: %d item%s on %d page%s\n", k + 1, s.label.c_str(), s.line,
                     s.items, s.items == 1 ? "" : "s", s.pages, s.pages == 1 ? "" : "s");
    }
    int warnings = 0;
    for (const DictFinding& f : check.findings) {
        report += name;
        if (f.line > 0) report += c_format(":%d", f.line);
        report += f.lost ? ": warning: " : ": note: ";
        report += f.text + "\n";
        if (f.lost) ++warnings;
    }
    // Notes do not count here: a file with notes only is still reported as losing nothing.
    if (warnings == 0) {
        report += name + ": nothing is lost or changed\n";
    } else {
        report +=
            c_format("%s: %d warning%s: KOBIRAN drops or changes what %s\n", name.c_str(), warnings,
                     warnings == 1 ? "" : "s", warnings == 1 ? "it names" : "they name");
    }
    if (is_utf8(check.encoding)) {
        // The same advice on every system: the checker converts by itself.
        report += name +
                  ": a Shift-JIS copy with CR LF line ends, as the MS-DOS editors read it: "
                  "kobiran_dict_check --to-shift-jis " +
                  name + " OUT";
        if (check.has_unconverted)
            report += " (refused, with each line and column, while a character has no "
                      "Shift-JIS form)";
        report += "\n";
    }
    return report;
}

}  // namespace kobiran
