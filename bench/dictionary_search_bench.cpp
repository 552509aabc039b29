// A full search through all dictionaries that finds nothing: twelve
// dictionaries as large as the program reaches (20 sections of 60 pages,
// 1,199 items of realistic length in each section, 6.2 MB in all), on the
// program's own terminal as in a run: a page is drawn whenever the terminal
// has a frame due, the others are passed over on the dictionaries' text.
// Side by side, in the same run and on the same files: `grep -F` for the
// same text, in the C locale and in the locale the benchmark runs in (its
// CPU time, user + system, taken from the child's resource usage).
//
// The terminal is the real one of the program (PosixTerminal): its input a
// pseudo-terminal whose far end answers the program's query, its output a
// packet socket whose far end counts each write as it was made, and its
// bytes. The figures per scan: CPU time (of the thread that scans, draws and
// renders), the writes and bytes the terminal received, and the writes per
// second of scan (the frame pacing allows about 60). The files live in a
// fresh directory under /dev/shm when that is mounted, else under the
// temporary directory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_scratch.h"
#include "compose/dictionary_panels.h"
#include "keys/dictionary_search.h"
#include "compose/input_line.h"
#include "console/terminal/posix/posix_terminal.h"
#include "dos/c_format.h"
#include "dos/cp932.h"
#include "keys/program.h"

extern char** environ;

namespace {

constexpr int ITEMS_PER_SECTION = 60 * 20 - 1;  // the header takes the first row
const char* const NAMES_UTF8[] = {"あ", "か", "さ", "た", "な",   "は",
                                  "ま", "や", "ら", "わ", "室名", "図名"};
/// What the search looks for, in no line of any file: 玄関.
const std::string PATTERN = kobiran::utf8_to_cp932("玄関");

/// The twelve dictionaries in a fresh directory.
class BenchDictionaries {
  public:
    BenchDictionaries() {
        directory_ = kobiran::bench_scratch_directory("kobiran-bench") + "/";
        const std::string item_stems[] = {
            kobiran::utf8_to_cp932("会議室"), kobiran::utf8_to_cp932("木製扉 W900xH2000"),
            kobiran::utf8_to_cp932("鋼製建具 SD-"), kobiran::utf8_to_cp932("平面詳細図 S=1/50")};
        for (const char* name : NAMES_UTF8) {
            const std::string path = directory_ + name + ".TWD";
            files_.push_back(path);
            std::ofstream out(path, std::ios::binary);
            for (int s = 0; s < kobiran::MAX_SECTIONS; ++s) {
                out << kobiran::c_format("/s%02d\r\n", s);
                for (int i = 0; i < ITEMS_PER_SECTION; ++i)
                    out << item_stems[i % 4] << kobiran::c_format(" %d-%d\r\n", s, i);
            }
        }
    }
    ~BenchDictionaries() { std::filesystem::remove_all(directory_); }
    /// The data directory, with its closing "/".
    const std::string& directory() const { return directory_; }
    const std::vector<std::string>& files() const { return files_; }

  private:
    std::string directory_;
    std::vector<std::string> files_;
};

/// The far ends of the terminal: a pseudo-terminal for its input (answering
/// the device-attributes query of entering) and a packet socket for its
/// output, read by a thread that counts the writes and their bytes.
class CountingTerminal {
  public:
    CountingTerminal() {
        if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) std::abort();
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair) != 0) std::abort();
        output_ = pair[0];
        counted_ = pair[1];
        const int size = 4 << 20;
        setsockopt(output_, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
        setsockopt(counted_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        reader_ = std::thread([this] { count(); });
    }
    ~CountingTerminal() {
        stop_ = true;
        reader_.join();
        for (const int fd : {master_, slave_, output_, counted_}) close(fd);
    }
    int input() const { return slave_; }
    int output() const { return output_; }
    long long writes() const { return writes_; }
    long long bytes() const { return bytes_; }
    /// Every write made so far has been counted (the reader has caught up).
    void settle() const {
        int queued = 0;
        do {
            std::this_thread::yield();
            ioctl(counted_, FIONREAD, &queued);
        } while (queued > 0 || busy_);
    }

  private:
    void count() {
        std::vector<char> packet(8 << 20);
        bool answered = false;
        while (!stop_) {
            pollfd p{counted_, POLLIN, 0};
            if (poll(&p, 1, 10) <= 0) continue;
            busy_ = true;
            const ssize_t n = recv(counted_, packet.data(), packet.size(), 0);
            if (n > 0) {
                ++writes_;
                bytes_ += n;
                if (!answered &&
                    std::string_view(packet.data(), n).find("\x1b[c") != std::string_view::npos) {
                    answered = write(master_, "\x1b[?62;22c", 9) == 9;
                }
            }
            busy_ = false;
        }
    }

    int master_ = -1;
    int slave_ = -1;
    int output_ = -1;
    int counted_ = -1;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> busy_{false};
    std::atomic<long long> writes_{0};
    std::atomic<long long> bytes_{0};
};

/// The CPU time (user + system, in ms) of one `grep -F -c` for the pattern
/// over the files, with LC_ALL set to `locale` (empty: the environment's own).
double grep_cpu_ms(const std::vector<std::string>& files, const std::string& locale) {
    std::vector<std::string> args = {"grep", "-F", "-c", "-e", PATTERN};
    args.insert(args.end(), files.begin(), files.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_strings;
    for (char** e = environ; *e != nullptr; ++e) {
        if (!locale.empty() && std::strncmp(*e, "LC_ALL=", 7) == 0) continue;
        env_strings.emplace_back(*e);
    }
    if (!locale.empty()) env_strings.push_back("LC_ALL=" + locale);
    std::vector<char*> envp;
    for (std::string& e : env_strings) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, "grep", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return -1;
    // Status 1: no line matched, as it should be.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 1) return -1;
    auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

/// The least of a few runs (the figure least disturbed by the machine).
double least_grep_cpu_ms(const std::vector<std::string>& files, const std::string& locale) {
    double least = -1;
    for (int i = 0; i < 7; ++i) {
        const double ms = grep_cpu_ms(files, locale);
        if (ms < 0) return -1;
        if (least < 0 || ms < least) least = ms;
    }
    return least;
}

double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void BM_SearchAllFindingNothing(benchmark::State& state) {
    const BenchDictionaries dictionaries;
    CountingTerminal far_end;
    kobiran::PosixTerminal terminal(far_end.input(), far_end.output(),
                                    kobiran::TerminalFlavour::xterm, kobiran::TextEncoding::utf8);
    if (!terminal.redefine_function_keys()) {
        state.SkipWithError("cannot enter the terminal state");
        return;
    }
    // No editor runs in a search.
    auto program =
        std::make_unique<kobiran::Program>(terminal, kobiran::system_command_interpreter(), kobiran::system_files());
    kobiran::Program& p = *program;
    p.history.data_dir = dictionaries.directory();
    std::memcpy(p.text.compose_buffer.data(), PATTERN.data(), PATTERN.size());
    p.text.compose_length = static_cast<std::int16_t>(PATTERN.size());
    kobiran::draw_input_line(p.con, p.text);
    terminal.flush();
    far_end.settle();

    long long writes = 0;
    long long bytes = 0;
    double cpu_ms = 0;
    double seconds = 0;
    int scans = 0;
    for (auto _ : state) {
        const long long writes_before = far_end.writes();
        const long long bytes_before = far_end.bytes();
        const double cpu_before = thread_cpu_ms();
        const auto start = std::chrono::steady_clock::now();
        kobiran::search_dictionaries(p, kobiran::SEARCH_ALL);
        terminal.flush();  // the frame at the end, before the program waits for a key
        const auto end = std::chrono::steady_clock::now();
        cpu_ms += thread_cpu_ms() - cpu_before;
        seconds += std::chrono::duration<double>(end - start).count();
        state.PauseTiming();
        far_end.settle();
        writes += far_end.writes() - writes_before;
        bytes += far_end.bytes() - bytes_before;
        ++scans;
        if (p.dictionary_panel.dictionary.index_entry != kobiran::INDEX_ENTRY_COUNT - 1 ||
            p.dictionary_panel.section_index != kobiran::MAX_SECTIONS - 1 ||
            p.dictionary_panel.pages.dict_page != kobiran::DICT_PAGE_LIMIT - 1)
            state.SkipWithError("the search did not end on the last page of 図名");
        state.ResumeTiming();
    }
    terminal.restore_function_keys();
    program.reset();

    const double grep_c = least_grep_cpu_ms(dictionaries.files(), "C");
    const double grep_here = least_grep_cpu_ms(dictionaries.files(), "");
    if (grep_c < 0 || grep_here < 0) state.SkipWithError("grep -F did not run as expected");
    const double scan_cpu_ms = cpu_ms / scans;
    state.counters["scan_cpu_ms"] = scan_cpu_ms;
    state.counters["grep_C_cpu_ms"] = grep_c;
    state.counters["grep_locale_cpu_ms"] = grep_here;
    state.counters["x_grep_C"] = grep_c > 0 ? scan_cpu_ms / grep_c : 0;
    state.counters["x_grep_locale"] = grep_here > 0 ? scan_cpu_ms / grep_here : 0;
    state.counters["term_writes"] = static_cast<double>(writes) / scans;
    state.counters["term_kbytes"] = static_cast<double>(bytes) / scans / 1024;
    state.counters["writes_per_s"] = seconds > 0 ? static_cast<double>(writes) / seconds : 0;
    state.SetItemsProcessed(static_cast<std::int64_t>(scans) * 12 * 20 * 60);  // pages
}

BENCHMARK(BM_SearchAllFindingNothing)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
