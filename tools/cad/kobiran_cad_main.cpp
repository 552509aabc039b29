// kobiran_cad: a stand-in for the CAD around a KOBIRAN run, for users and
// tests: writes jwc_temp.txt from a few options, starts KOBIRAN in the
// drawing's directory, waits, then says what the answer places and writes
// its picture.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cad/cad_request.h"
#include "cad/cad_summary.h"
#include "preview/svg_preview.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* INTERCHANGE_FILE = "jwc_temp.txt";
constexpr const char* REQUEST_COPY = "jwc_request.txt";

bool write_file(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

/// The kobiran beside this program, else the name for a PATH search.
std::string default_kobiran() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path beside = self.parent_path() / "kobiran";
        if (::access(beside.c_str(), X_OK) == 0) return beside.string();
    }
    return "kobiran";
}

/// Starts the command in the foreground of this terminal and waits for it,
/// as the CAD waits for its add-on. Ctrl+C and Ctrl+\ belong to KOBIRAN
/// meanwhile: this program ignores them (as system() does) and gives the
/// child their default actions. Returns the wait status, or -1 with errno
/// when the command cannot be started.
int run_and_wait(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    std::vector<std::string> args = command;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    struct sigaction ignore {
    }, old_int{}, old_quit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argv[0], nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    int status = -1;
    if (error == 0) {
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    } else {
        errno = error;
    }
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    return status;
}

std::string how_it_ended(int status) {
    if (WIFEXITED(status))
        return "KOBIRAN ended with status " + std::to_string(WEXITSTATUS(status)) + ".";
    const int sig = WTERMSIG(status);
    std::string out = "KOBIRAN was ended by signal " + std::to_string(sig);
    if (sig == SIGINT) out += " (Ctrl+C: cancelled)";
    return out + ".";
}

}  // namespace

int main(int argc, char** argv) {
    kobiran::CadOptions options;
    std::string error;
    if (!kobiran::parse_cad_options({argv + 1, argv + argc}, options, &error)) {
        std::fprintf(stderr, "kobiran_cad: %s\n%s", error.c_str(), kobiran::CAD_USAGE);
        return 2;
    }
    if (options.help) {
        std::fputs(kobiran::CAD_USAGE, stdout);
        return 0;
    }
    if (options.kobiran.empty()) options.kobiran = {default_kobiran()};
    if (::chdir(options.directory.c_str()) != 0) {
        std::fprintf(stderr, "kobiran_cad: cannot go into %s: %s\n", options.directory.c_str(),
                     std::strerror(errno));
        return 1;
    }
    const std::string request = kobiran::request_file(options.request);
    if (!write_file(INTERCHANGE_FILE, request) || !write_file(REQUEST_COPY, request)) {
        std::fprintf(stderr, "kobiran_cad: cannot write %s in %s: %s\n", INTERCHANGE_FILE,
                     options.directory.c_str(), std::strerror(errno));
        return 1;
    }
    const std::string here = fs::current_path().string();
    if (!options.run) {
        std::printf("kobiran_cad: wrote %s/%s (and its copy %s)\n", here.c_str(), INTERCHANGE_FILE,
                    REQUEST_COPY);
        return 0;
    }

    const int status = run_and_wait(options.kobiran);
    if (status == -1) {
        std::fprintf(stderr, "kobiran_cad: cannot start %s: %s\n", options.kobiran[0].c_str(),
                     std::strerror(errno));
        return 1;
    }
    std::printf("\nkobiran_cad: %s\n", how_it_ended(status).c_str());
    std::string answer;
    if (!kobiran::read_whole_file(INTERCHANGE_FILE, answer, error)) {
        std::printf("kobiran_cad: %s/%s cannot be read (%s): the CAD finds no answer.\n",
                    here.c_str(), INTERCHANGE_FILE, error.c_str());
    } else {
        std::fputs(kobiran::summarise_answer(request, answer).c_str(), stdout);
        if (!options.preview.empty()) {
            kobiran::PreviewDrawing drawing = kobiran::parse_preview(answer);
            kobiran::apply_request(drawing, request);
            // The indicated points of the request, marked on the answer.
            const kobiran::PreviewDrawing asked = kobiran::parse_preview(request);
            drawing.leader_point = asked.leader_point;
            drawing.text_point = asked.text_point;
            if (write_file(options.preview, kobiran::render_svg(drawing)))
                std::printf("kobiran_cad: picture of the answer: %s\n",
                            (fs::path(here) / options.preview).c_str());
            else
                std::printf("kobiran_cad: cannot write the picture %s: %s\n",
                            options.preview.c_str(), std::strerror(errno));
        }
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}
