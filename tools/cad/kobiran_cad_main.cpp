// kobiran_cad: a stand-in for the CAD around a KOBIRAN run, for users and
// tests: writes jwc_temp.txt from a few options, starts KOBIRAN in the
// drawing's directory, waits, then says what the answer places and writes
// its picture.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cad/cad_child.h"
#include "cad/cad_request.h"
#include "cad/cad_summary.h"
#include "dos/binary_stream.h"
#include "dos/file_environment.h"
#include "dos/user_text.h"
#include "preview/svg_preview.h"
#include "preview/utf8_file.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* INTERCHANGE_FILE = "jwc_temp.txt";
constexpr const char* REQUEST_COPY = "jwc_request.txt";

/// A path given in UTF-8 (the command line's text on every platform).
fs::path utf8_path(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string path_text(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

bool write_file(const std::string& utf8_path, const std::string& bytes) {
    std::FILE* out = kobiran::open_utf8_file(utf8_path, "wb");
    if (out == nullptr) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && ok;
}

void say(std::FILE* stream, const std::string& text) { kobiran::write_utf8(stream, text); }

}  // namespace

int main(int argc, char** argv) {
    // The same bytes on every platform; the command line and the messages in
    // UTF-8 (on Windows from the wide command line, to a console as UTF-16).
    kobiran::make_binary_stream(stdout);
    kobiran::make_binary_stream(stderr);
    kobiran::CadOptions options;
    std::string error;
    if (!kobiran::parse_cad_options(kobiran::utf8_arguments(argc, argv), options, &error)) {
        say(stderr, "kobiran_cad: " + error + "\n" + kobiran::CAD_USAGE);
        return 2;
    }
    if (options.help) {
        say(stdout, kobiran::CAD_USAGE);
        return 0;
    }
    if (options.kobiran.empty()) options.kobiran = {kobiran::kobiran_beside_this_program()};
    std::error_code ec;
    fs::current_path(utf8_path(options.directory), ec);
    if (ec) {
        say(stderr, "kobiran_cad: cannot go into " + options.directory + ": " + ec.message() + "\n");
        return 1;
    }
    const std::string request = kobiran::request_file(options.request);
    if (!write_file(INTERCHANGE_FILE, request) || !write_file(REQUEST_COPY, request)) {
        say(stderr, std::string("kobiran_cad: cannot write ") + INTERCHANGE_FILE + " in " +
                        options.directory + ": " + std::strerror(errno) + "\n");
        return 1;
    }
    const fs::path here = fs::current_path();
    if (!options.run) {
        say(stdout, "kobiran_cad: wrote " + path_text(here / INTERCHANGE_FILE) + " (and its copy " +
                        REQUEST_COPY + ")\n");
        return 0;
    }

    const kobiran::ChildEnd end = kobiran::run_and_wait(options.kobiran);
    if (!end.started) {
        say(stderr, "kobiran_cad: cannot start " + options.kobiran[0] + ": " + end.error + "\n");
        return 1;
    }
    say(stdout, "\nkobiran_cad: " + kobiran::how_it_ended(end) + "\n");
    std::string answer;
    if (!kobiran::read_whole_file(kobiran::system_files(), INTERCHANGE_FILE, answer, error)) {
        say(stdout, "kobiran_cad: " + path_text(here / INTERCHANGE_FILE) + " cannot be read (" + error +
                        "): the CAD finds no answer.\n");
    } else {
        say(stdout, kobiran::summarise_answer(request, answer));
        if (!options.preview.empty()) {
            kobiran::PreviewDrawing drawing = kobiran::parse_preview(answer);
            kobiran::apply_request(drawing, request);
            // The indicated points of the request, marked on the answer.
            const kobiran::PreviewDrawing asked = kobiran::parse_preview(request);
            drawing.leader_point = asked.leader_point;
            drawing.text_point = asked.text_point;
            if (write_file(options.preview, kobiran::render_svg(drawing)))
                say(stdout, "kobiran_cad: picture of the answer: " +
                                path_text(here / utf8_path(options.preview)) + "\n");
            else
                say(stdout, "kobiran_cad: cannot write the picture " + options.preview + ": " +
                                std::strerror(errno) + "\n");
        }
    }
    return kobiran::exit_status_of(end);
}
