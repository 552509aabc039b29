// kobiran_dict_check: reads dictionary files as KOBIRAN does and reports, with
// line numbers, what KOBIRAN will show and what it will drop or change.
// Exit status 0 when nothing would be lost in any file, 1 otherwise, 2 on a
// wrong command line.
#include <cstdio>
#include <string>
#include <vector>

#include "dict_check/dict_check.h"
#include "dict_check/to_shift_jis.h"
#include "dos/binary_stream.h"
#include "dos/file_environment.h"
#include "dos/user_text.h"

namespace {

constexpr const char* USAGE =
    "usage: kobiran_dict_check FILE...\n"
    "       kobiran_dict_check --to-shift-jis IN OUT\n"
    "\n"
    "Reads each dictionary file (あ.TWD ... わ.TWD, 室名.TWD, 図名.TWD: Shift-JIS\n"
    "or UTF-8 text, a line /NAME starts a section, // a new page, every other\n"
    "line is an item) as KOBIRAN reads it, names the encoding it found, lists\n"
    "its sections as KOBIRAN shows them, and names, with line numbers,\n"
    "everything KOBIRAN would drop or change: lines before the first section,\n"
    "sections past the 20th, pages past the 60th, lines longer than 127 bytes,\n"
    "items too long for the text, cut section names, bytes that are not\n"
    "Shift-JIS, characters of a UTF-8 file that have no Shift-JIS form (shown\n"
    "as 〓, never placed), item macros with a value out of range. Edit items\n"
    "and macros are listed as notes.\n"
    "\n"
    "Exit status: 0 when nothing would be lost in any file, 1 otherwise (or\n"
    "when a file cannot be read), 2 for a wrong command line. A file whose\n"
    "name begins with \"-\" follows \"--\".\n"
    "\n"
    "--to-shift-jis IN OUT writes the UTF-8 text IN (with or without a\n"
    "byte-order mark) to OUT in Shift-JIS with CR LF line ends, as KOBIRAN reads\n"
    "it. A character that has no Shift-JIS form, bytes that are no UTF-8, a lone\n"
    "CR or a Ctrl-Z before the end are named with their line and column, and\n"
    "then OUT is not written (exit status 1). OUT may be IN itself: it is\n"
    "replaced only once the whole text is written.\n";

}  // namespace

int main(int argc, char** argv) {
    // The same bytes on every platform (the report's line ends); the file
    // names and the report in UTF-8 (on Windows from the wide command line,
    // and to a console as UTF-16).
    kobiran::make_binary_stream(stdout);
    kobiran::make_binary_stream(stderr);
    const std::vector<std::string> arguments = kobiran::utf8_arguments(argc, argv);
    std::size_t first = 0;
    if (!arguments.empty() && (arguments[0] == "-h" || arguments[0] == "--help")) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (!arguments.empty() && arguments[0] == "--to-shift-jis") {
        if (arguments.size() != 3) {
            kobiran::write_utf8(stderr, std::string("kobiran_dict_check: --to-shift-jis takes IN and OUT\n") + USAGE);
            return 2;
        }
        std::string message;
        const int status = kobiran::convert_file_to_shift_jis(kobiran::system_files(), arguments[1],
                                                               arguments[2], message);
        kobiran::write_utf8(status == 0 ? stdout : stderr, message);
        return status;
    }
    if (!arguments.empty() && arguments[0] == "--") {
        first = 1;
    } else if (!arguments.empty() && arguments[0].size() > 1 && arguments[0][0] == '-') {
        kobiran::write_utf8(stderr, "kobiran_dict_check: unknown option " + arguments[0] + "\n" + USAGE);
        return 2;
    }
    if (arguments.size() <= first) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    bool lost = false;
    for (std::size_t i = first; i < arguments.size(); ++i) {
        const kobiran::DictCheck check = kobiran::check_dictionary(kobiran::system_files(), arguments[i]);
        const std::string report = kobiran::format_dict_report(arguments[i], check);
        kobiran::write_utf8(check.readable ? stdout : stderr, report);
        if (check.loses_something()) lost = true;
    }
    return lost ? 1 : 0;
}
