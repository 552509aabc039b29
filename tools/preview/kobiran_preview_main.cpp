// kobiran_preview: an SVG picture of an interchange file (the CAD's input with
// its indicated points, or KOBIRAN's answer), written to a file or stdout.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dos/binary_stream.h"
#include "dos/file_environment.h"
#include "dos/user_text.h"

#include "preview/svg_preview.h"
#include "preview/utf8_file.h"

namespace {

// Goes to standard output with status 0 when help is asked for, and to standard error with status
// 2 for a wrong command line.
constexpr const char* USAGE =
    "usage: kobiran_preview [--request REQUEST] FILE [OUT.svg]\n"
    "\n"
    "Draws an interchange file as an SVG picture (to standard output without\n"
    "OUT.svg): the text records, points and line segments of KOBIRAN's answer,\n"
    "and the two indicated points hp1 and hp2 of the CAD's request.\n"
    "\n"
    "  --request REQUEST  the CAD's request (the jwc_temp.txt it wrote before the\n"
    "                     run; the demo and kobiran_cad keep a copy in\n"
    "                     jwc_request.txt): its character tables lay each text out\n"
    "                     with its character type's spacing, as the CAD draws it;\n"
    "                     without it the characters stand one width apart\n"
    "\n"
    "The picture names the fonts IPAGothic, MS Gothic and Noto Sans Mono CJK JP\n"
    "for Japanese text; one of them (Debian: fonts-ipafont-gothic, fonts-noto-cjk)\n"
    "must be installed where the picture is looked at.\n"
    "\n"
    "Exit status: 0 with the picture written, 1 when a file cannot be read or\n"
    "written, 2 for a wrong command line.\n";

// The picture to the file named in UTF-8, or to standard output.
bool write_output(const std::string* path, const std::string& svg) {
    // A null path selects standard output, which is flushed but left open.
    if (path == nullptr) {
        bool ok = std::fwrite(svg.data(), 1, svg.size(), stdout) == svg.size();
        // The flush comes first in the condition so that it runs even after a short write.
        // Buffered bytes may fail only here, on a full disk for instance, so a full fwrite count
        // alone does not prove success.
        return std::fflush(stdout) == 0 && ok;
    }
    std::FILE* out = kobiran::open_utf8_file(*path, "wb");
    if (out == nullptr) return false;
    bool ok = std::fwrite(svg.data(), 1, svg.size(), out) == svg.size();
    // Closing comes before the test of ok, so the file is closed after a short write too, and an
    // error in writing the last buffered bytes still counts.
    return std::fclose(out) == 0 && ok;
}

// Reports a failure itself, with path and reason, so callers only have to return 1.
bool read_or_say(const std::string& path, std::string& bytes) {
    std::string error;
    if (kobiran::read_whole_file(kobiran::system_files(), path, bytes, error)) return true;
    kobiran::write_utf8(stderr, "kobiran_preview: cannot read " + path + ": " + error + "\n");
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // The same bytes on every platform (the picture, the report's line ends).
    kobiran::make_binary_stream(stdout);
    kobiran::make_binary_stream(stderr);
    // The file names in UTF-8: on Windows from the wide command line, so
    // that a Japanese name opens whatever the system's code page.
    const std::vector<std::string> arguments = kobiran::utf8_arguments(argc, argv);
    // These pointers refer to elements of arguments, which is const and outlives them, so they
    // stay valid throughout main.
    const std::string* request_path = nullptr;
    std::vector<const std::string*> files;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        if (arg == "-h" || arg == "--help") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        // A --request with nothing after it fails this test and ends as an unknown option below.
        // Otherwise the next argument is taken as the path even if it begins with "-", and a
        // repeated option replaces the earlier path.
        if (arg == "--request" && i + 1 < arguments.size()) {
            request_path = &arguments[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            kobiran::write_utf8(stderr, "kobiran_preview: unknown option " + arg + "\n" + USAGE);
            return 2;
        } else {
            // A lone "-" also lands here and is taken as a file name.
            files.push_back(&arg);
        }
    }
    if (files.empty() || files.size() > 2) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    std::string bytes;
    if (!read_or_say(*files[0], bytes)) return 1;
    kobiran::PreviewDrawing drawing = kobiran::parse_preview(bytes);
    if (request_path != nullptr) {
        std::string request;
        // The request is read before any output is opened, so an unreadable one leaves an existing
        // OUT.svg untouched.
        if (!read_or_say(*request_path, request)) return 1;
        // Must come after parsing and before rendering, since it sets the spacing of texts already
        // in the drawing. The table's spacing is scaled to the size of each text: with a table
        // width of 4 and spacing of 1, a text 8 wide gets 2.
        kobiran::apply_request(drawing, request);
    }
    const std::string svg = kobiran::render_svg(drawing);
    const std::string* out_path = files.size() == 2 ? files[1] : nullptr;
    if (!write_output(out_path, svg)) {
        // The reason is taken from errno after write_output returns, so a call added there that
        // changes errno would change the message.
        kobiran::write_utf8(stderr, "kobiran_preview: cannot write " +
                                        (out_path != nullptr ? *out_path : std::string("standard output")) +
                                        ": " + std::strerror(errno) + "\n");
        return 1;
    }
    return 0;
}
