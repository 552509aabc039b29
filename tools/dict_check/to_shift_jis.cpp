#include "dict_check/to_shift_jis.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "dos/c_format.h"
#include "dos/cp932.h"
#include "dos/native_path.h"
#include "dos/readable_file.h"
#include "dos/safe_replace.h"

namespace kobiran {
namespace {

// The Shift-JIS text with LF line ends, as the converter gives it.
std::string with_crlf(std::string_view lf_text) {
    std::string out;
    out.reserve(lf_text.size() + lf_text.size() / 16);
    for (const char c : lf_text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// A UTF-8 path as the program's Shift-JIS path; false when some character
// of it has no Shift-JIS form (the file it names could not be opened).
bool sjis_path_of(const std::string& utf8, std::string& sjis) {
    int dropped = 0;
    sjis = utf8_to_cp932(utf8, &dropped);
    return dropped == 0;
}

// The conversion of utf8_file_to_shift_jis, with the Shift-JIS text also
// in its LF form in `lf_text` (what a DOS text writer is given) when it
// succeeds.
ShiftJisText convert_text(std::string_view utf8, std::string& lf_text) {
    ShiftJisText out;
    int line = 1;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '\n') {
            ++line;
        } else if (c == '\r' && (i + 1 == utf8.size() || utf8[i + 1] != '\n')) {
            out.lone_cr_lines.push_back(line);
        } else if (c == '\x1a' && i + 1 < utf8.size()) {
            out.ctrl_z_line = line;
            break;
        }
    }
    Utf8Conversion conversion = convert_utf8_to_sjis(utf8);
    out.refused = std::move(conversion.unconverted);
    if (out.ok()) {
        out.sjis = with_crlf(conversion.sjis);
        lf_text = std::move(conversion.sjis);
    }
    return out;
}

}  // namespace

ShiftJisText utf8_file_to_shift_jis(std::string_view utf8) {
    std::string lf_text;
    return convert_text(utf8, lf_text);
}

std::string format_refusal(const std::string& name, const ShiftJisText& text) {
    std::string out;
    for (const UnconvertedCharacter& c : text.refused) {
        out += c_format("%s:%d:%d: ", name.c_str(), c.line, c.column);
        if (c.code_point == 0xFFFD && c.utf8 != "\xEF\xBF\xBD")
            out += "bytes that are no UTF-8 (is the file Shift-JIS already?)\n";
        else
            out += c_format("\xE3\x80\x8C%s\xE3\x80\x8D (U+%04X) has no Shift-JIS form\n", c.utf8.c_str(),
                            static_cast<unsigned>(c.code_point));
    }
    for (const int line : text.lone_cr_lines)
        out += c_format("%s:%d: a CR byte without a line feed after it\n", name.c_str(), line);
    if (text.ctrl_z_line != 0)
        out += c_format("%s:%d: a Ctrl-Z byte (the end of a DOS text) before the end of the file\n",
                        name.c_str(), text.ctrl_z_line);
    return out;
}

int convert_file_to_shift_jis(FileEnvironment& files, const std::string& in,
                              const std::string& out, std::string& message) {
    std::string sjis_in, sjis_out;
    if (!sjis_path_of(in, sjis_in)) {
        message = "cannot read " + in + ": its name has a character that has no Shift-JIS form\n";
        return 1;
    }
    if (!sjis_path_of(out, sjis_out)) {
        message = "cannot write " + out + ": its name has a character that has no Shift-JIS form\n";
        return 1;
    }
    // Only a regular file, opened without waiting (a FIFO is refused).
    errno = 0;
    FileBytes file = read_whole_file(files, sjis_in);
    if (!file.ok()) {
        message = "cannot read " + in + ": " + reading_failure_text(file) + "\n";
        return 1;
    }
    const std::string bytes = std::move(file.bytes);
    std::string lf_text;
    const ShiftJisText text = convert_text(bytes, lf_text);
    if (!text.ok()) {
        message = format_refusal(in, text) + out + " not written: nothing was converted\n";
        return 1;
    }
    // Written beside OUT and renamed over it only when complete, so a full
    // disk leaves OUT (which may be IN itself) as it was.
    FileReplacement replacement;
    ReplaceStatus status = replacement.create(files, sjis_out, "kobiran.$$$");
    if (status == ReplaceStatus::ok) {
        // The writer ends each line with CR LF itself.
        replacement.out().write(lf_text);
        status = replacement.commit();
    }
    if (status != ReplaceStatus::ok) {
        const std::string why = status == ReplaceStatus::read_only ? "it is read-only"
                                : replacement.error().empty() ? std::string("it cannot be written")
                                                              : replacement.error();
        replacement.abandon();
        message = "cannot write " + out + ": " + why + "\n";
        return 1;
    }
    message = c_format("%s: written in Shift-JIS with CR LF line ends (%zu bytes)\n", out.c_str(),
                       text.sjis.size());
    return 0;
}

}  // namespace kobiran
