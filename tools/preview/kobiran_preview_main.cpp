// kobiran_preview: an SVG picture of an interchange file (the CAD's input with
// its indicated points, or KOBIRAN's answer), written to a file or stdout.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dos/binary_stream.h"

#include "preview/svg_preview.h"

namespace {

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

bool write_output(const char* path, const std::string& svg) {
    std::FILE* out = path != nullptr ? std::fopen(path, "wb") : stdout;
    if (out == nullptr) return false;
    bool ok = std::fwrite(svg.data(), 1, svg.size(), out) == svg.size();
    ok = std::fflush(out) == 0 && ok;
    if (path != nullptr) ok = std::fclose(out) == 0 && ok;
    return ok;
}

bool read_or_say(const char* path, std::string& bytes) {
    std::string error;
    if (kobiran::read_whole_file(path, bytes, error)) return true;
    std::fprintf(stderr, "kobiran_preview: cannot read %s: %s\n", path, error.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // The same bytes on every platform (the picture, the report's line ends).
    kobiran::make_binary_stream(stdout);
    kobiran::make_binary_stream(stderr);
    const char* request_path = nullptr;
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (arg == "--request" && i + 1 < argc) {
            request_path = argv[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "kobiran_preview: unknown option %s\n%s", arg.c_str(), USAGE);
            return 2;
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.empty() || files.size() > 2) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    std::string bytes;
    if (!read_or_say(files[0], bytes)) return 1;
    kobiran::PreviewDrawing drawing = kobiran::parse_preview(bytes);
    if (request_path != nullptr) {
        std::string request;
        if (!read_or_say(request_path, request)) return 1;
        kobiran::apply_request(drawing, request);
    }
    const std::string svg = kobiran::render_svg(drawing);
    const char* out_path = files.size() == 2 ? files[1] : nullptr;
    if (!write_output(out_path, svg)) {
        std::fprintf(stderr, "kobiran_preview: cannot write %s: %s\n",
                     out_path != nullptr ? out_path : "standard output", std::strerror(errno));
        return 1;
    }
    return 0;
}
