// kobiran_screenshot: a picture of KOBIRAN's screen after a list of keys,
// made without a terminal from a directory of files, written as SVG.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "screenshot/screenshot.h"

namespace {

// Command-line front end: turns the arguments into an output path, a directory and a list of keys,
// has take_screenshot run them, and writes the SVG drawn from the screen it returns. Options come
// first, then the directory, and what follows it is read as keys. A wrong command line or a bad
// key ends with status 2 before anything is run, and a failed run or write ends with 1. Messages
// go to stderr, so they do not mix with a picture sent to standard output.
constexpr const char* USAGE =
    "usage: kobiran_screenshot [-o OUT.svg] DIRECTORY [KEY...]\n"
    "\n"
    "Runs KOBIRAN's screen on a copy of DIRECTORY (its history.txt, dictionaries\n"
    "and jwc_temp.txt; nothing of DIRECTORY changes) with the keys given, and\n"
    "writes the screen as it stands when KOBIRAN waits for the next key as an\n"
    "SVG picture of the 80 x 25 PC-98 screen (to standard output without -o).\n"
    "\n"
    "Keys: Up Down Left Right Home End PgUp PgDn Ins Del BS Tab Enter Esc Space,\n"
    "F1 to F10, Shift+F1 to Shift+F10, Ctrl+Up Ctrl+Down Ctrl+PgUp Ctrl+PgDn\n"
    "Ctrl+Home; KEY*N presses a key N times; anything else is typed as text\n"
    "(UTF-8, as from the input method), text:WORD types WORD even when it is\n"
    "the name of a key. Keys that end the run (Enter on the input line, Esc)\n"
    "leave nothing to take a picture of. No editor is started: a key that would\n"
    "start one shows KOBIRAN's message that none was found.\n"
    "\n"
    "The picture names the fonts 'Noto Sans Mono CJK JP', 'IPAGothic' and\n"
    "'VL Gothic' for its Japanese text; where it is shown one of them (Debian:\n"
    "fonts-noto-cjk, fonts-ipafont-gothic) must be installed.\n"
    "\n"
    "Exit status: 0 with the picture written, 1 when no picture could be\n"
    "taken or written, 2 for a wrong command line.\n";

// A null path means standard output, which is flushed but left open.
bool write_output(const char* path, const std::string& svg) {
    std::FILE* out = path != nullptr ? std::fopen(path, "wb") : stdout;
    if (out == nullptr) return false;
    bool ok = std::fwrite(svg.data(), 1, svg.size(), out) == svg.size();
    // fwrite may only fill the stream's buffer, so a full disk can first show at the flush or the
    // close. The calls stand before "&& ok" so that they run even after an earlier failure, and a
    // file that was opened is closed.
    ok = std::fflush(out) == 0 && ok;
    if (path != nullptr) ok = std::fclose(out) == 0 && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const char* out_path = nullptr;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        if (args[i] == "-h" || args[i] == "--help") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        // An -o with nothing after it does not match here and is reported below as an unknown
        // option.
        if (args[i] == "-o" && i + 1 < args.size()) {
            // args leaves out argv[0], so args[i] is argv[i + 1]: for "-o a.svg dir", i goes from
            // 0 to 1 and argv[2] is a.svg. The pointer into argv stays valid until main returns.
            out_path = argv[1 + ++i];
            continue;
        }
        if (args[i] == "--") {
            ++i;
            break;
        }
        // A lone "-" is not an option: its size is 1, so it is taken as the directory.
        if (args[i].size() > 1 && args[i][0] == '-') {
            std::fprintf(stderr, "kobiran_screenshot: unknown option %s\n%s", args[i].c_str(),
                         USAGE);
            return 2;
        }
        break;
    }
    if (i >= args.size()) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    const std::string directory = args[i++];
    std::vector<kobiran::ScriptedKey> keys;
    std::string error;
    // i is already past the directory. An empty rest is accepted and asks for the screen at the
    // first wait for a key.
    if (!kobiran::parse_key_names({args.begin() + static_cast<std::ptrdiff_t>(i), args.end()}, keys,
                                  &error)) {
        std::fprintf(stderr, "kobiran_screenshot: %s\n", error.c_str());
        return 2;
    }
    const auto screen = kobiran::take_screenshot(kobiran::system_files(), directory, keys, &error);
    if (!screen) {
        std::fprintf(stderr, "kobiran_screenshot: %s: %s\n", directory.c_str(), error.c_str());
        return 1;
    }
    if (!write_output(out_path, kobiran::render_screen_svg(*screen))) {
        std::fprintf(stderr, "kobiran_screenshot: cannot write %s: %s\n",
                     out_path != nullptr ? out_path : "standard output", std::strerror(errno));
        return 1;
    }
    return 0;
}
