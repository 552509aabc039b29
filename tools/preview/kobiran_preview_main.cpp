// kobiran_preview: an SVG picture of an interchange file (the CAD's input with
// its indicated points, or KOBIRAN's answer), written to a file or stdout.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "preview/svg_preview.h"

namespace {

constexpr const char* USAGE = "usage: kobiran_preview <interchange file> [<out.svg>]\n";

bool write_output(const char* path, const std::string& svg) {
    std::FILE* out = path != nullptr ? std::fopen(path, "wb") : stdout;
    if (out == nullptr) return false;
    bool ok = std::fwrite(svg.data(), 1, svg.size(), out) == svg.size();
    ok = std::fflush(out) == 0 && ok;
    if (path != nullptr) ok = std::fclose(out) == 0 && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fputs(USAGE, stderr);
        return 1;
    }
    std::string bytes;
    std::string error;
    if (!kobiran::read_whole_file(argv[1], bytes, error)) {
        std::fprintf(stderr, "kobiran_preview: cannot read %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::string svg = kobiran::render_svg(kobiran::parse_preview(bytes));
    const char* out_path = argc == 3 ? argv[2] : nullptr;
    if (!write_output(out_path, svg)) {
        std::fprintf(stderr, "kobiran_preview: cannot write %s: %s\n",
                     out_path != nullptr ? out_path : "standard output", std::strerror(errno));
        return 1;
    }
    return 0;
}
