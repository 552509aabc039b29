// The filter's time from a key to the frame that shows its hits, with the
// data as large as the program reaches: twelve dictionaries of 20 sections
// of 60 pages (1,199 items in each section, 287,760 items in all) and a
// history of 610 lines. A sentence is typed into the filter key by key
// (characters and Backspace, full-width, half-width and kana forms), each
// key as the main loop handles it: the text changed and drawn, the hits
// found and drawn, and the frame sent to the terminal (the program's own,
// PosixTerminal, writing into a socket that a thread empties). The figures:
// the 99th percentile, the largest and the mean time of a key, over every
// key of every pass; and for the first Tab, which reads all the files, its
// time, the bytes the filter holds and the peak resident memory of the
// process.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_scratch.h"
#include "keys/filter_keys.h"
#include "compose/input_line.h"
#include "console/terminal/posix/posix_terminal.h"
#include "dos/c_format.h"
#include "dos/command_interpreter.h"
#include "dos/cp932.h"
#include "keys/program.h"

namespace {

constexpr int ITEMS_PER_SECTION = 60 * 20 - 1;  // the header takes the first row
constexpr int HISTORY_LINES = 610;
const char* const NAMES_UTF8[] = {"あ", "か", "さ", "た", "な",   "は",
                                  "ま", "や", "ら", "わ", "室名", "図名"};
const std::string SETTINGS_LINE = "#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 4 4 4 0 0 0";

/// The dictionaries and the history file in a fresh directory.
class BenchData {
  public:
    BenchData() {
        directory_ = kobiran::bench_scratch_directory("kobiran-filter-bench") + "/";
        const std::string stems[] = {
            kobiran::utf8_to_cp932("会議室"), kobiran::utf8_to_cp932("木製扉 W900xH2000"),
            kobiran::utf8_to_cp932("鋼製建具 SD-"), kobiran::utf8_to_cp932("平面詳細図 S=1/50")};
        for (const char* name : NAMES_UTF8) {
            std::ofstream out(directory_ + name + ".TWD", std::ios::binary);
            for (int s = 0; s < kobiran::MAX_SECTIONS; ++s) {
                out << kobiran::c_format("/s%02d\r\n", s);
                for (int i = 0; i < ITEMS_PER_SECTION; ++i)
                    out << stems[i % 4] << kobiran::c_format(" %d-%d\r\n", s, i);
            }
        }
        const std::string lines[] = {
            kobiran::utf8_to_cp932("EVﾎｰﾙ 3F"), kobiran::utf8_to_cp932("会議室"),
            kobiran::utf8_to_cp932("窓 (アルミサッシ)"), kobiran::utf8_to_cp932("ｶｲｷﾞｼﾂ")};
        std::ofstream history(directory_ + "history.txt", std::ios::binary);
        history << SETTINGS_LINE << "\r\n";
        history_start_ = static_cast<std::int64_t>(SETTINGS_LINE.size() + 2);
        for (int i = 0; i < HISTORY_LINES; ++i) history << lines[i % 4] << " " << i << "\r\n";
        history.close();
        for (const auto& entry : std::filesystem::directory_iterator(directory_))
            bytes_ += static_cast<long long>(entry.file_size());
    }
    ~BenchData() { std::filesystem::remove_all(directory_); }
    const std::string& directory() const { return directory_; }
    std::int64_t history_start() const { return history_start_; }
    long long bytes() const { return bytes_; }

  private:
    std::string directory_;
    std::int64_t history_start_ = 0;
    long long bytes_ = 0;
};

/// The terminal's far end: a pseudo-terminal for its input (answering the
/// device-attributes query of entering) and a socket for its output, emptied
/// by a thread.
class FarEnd {
  public:
    FarEnd() {
        if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) std::abort();
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) std::abort();
        output_ = pair[0];
        drained_ = pair[1];
        reader_ = std::thread([this] { drain(); });
    }
    ~FarEnd() {
        stop_ = true;
        reader_.join();
        for (const int fd : {master_, slave_, output_, drained_}) close(fd);
    }
    int input() const { return slave_; }
    int output() const { return output_; }

  private:
    void drain() {
        std::vector<char> buffer(1 << 20);
        bool answered = false;
        while (!stop_) {
            pollfd p{drained_, POLLIN, 0};
            if (poll(&p, 1, 10) <= 0) continue;
            const ssize_t n = read(drained_, buffer.data(), buffer.size());
            if (n > 0 && !answered &&
                std::string_view(buffer.data(), static_cast<std::size_t>(n)).find("\x1b[c") !=
                    std::string_view::npos)
                answered = write(master_, "\x1b[?62;22c", 9) == 9;
        }
    }

    int master_ = -1;
    int slave_ = -1;
    int output_ = -1;
    int drained_ = -1;
    std::thread reader_;
    std::atomic<bool> stop_{false};
};

/// A run's program on the real terminal with the data in place.
struct BenchRun {
    explicit BenchRun(const BenchData& data)
        : terminal(far_end.input(), far_end.output(), kobiran::TerminalFlavour::xterm,
                   kobiran::TextEncoding::utf8),
          program(
              std::make_unique<kobiran::Program>(terminal, kobiran::system_command_interpreter(), kobiran::system_files())) {
        ok = terminal.redefine_function_keys();
        kobiran::Program& p = *program;
        p.history.data_dir = data.directory();
        p.history.history_path = data.directory() + "history.txt";
        p.history_list.history_base_offset = 0;
        p.history_list.history_page_offset[0] = static_cast<std::int32_t>(data.history_start());
        kobiran::draw_input_line(p.con, p.text);
        terminal.flush();
    }
    ~BenchRun() {
        program.reset();
        terminal.restore_function_keys();
    }
    FarEnd far_end;
    kobiran::PosixTerminal terminal;
    std::unique_ptr<kobiran::Program> program;
    bool ok = false;
};

/// The keys of the sentence: characters (Shift-JIS codes) and Backspace.
std::vector<kobiran::KeyCode> sentence_keys() {
    std::vector<kobiran::KeyCode> keys;
    const auto type = [&](const char* utf8) {
        const std::string sjis = kobiran::utf8_to_cp932(utf8);
        for (std::size_t k = 0; k < sjis.size();) {
            const auto b = static_cast<unsigned char>(sjis[k]);
            if (kobiran::is_sjis_lead(b)) {
                keys.push_back(static_cast<kobiran::KeyCode>(
                    b << 8 | static_cast<unsigned char>(sjis[k + 1])));
                k += 2;
            } else {
                keys.push_back(b);
                ++k;
            }
        }
    };
    const auto erase = [&](int n) {
        keys.insert(keys.end(), static_cast<std::size_t>(n), kobiran::KEY_BS);
    };
    type("会議室");
    erase(3);
    type("ＥＶホール");
    erase(5);
    type("木製扉 W900xH2000");
    erase(16);
    type("かいぎしつ");
    erase(5);
    type("鋼製建具 ＳＤ－1");
    erase(10);
    return keys;
}

/// One key as the main loop handles it with the filter on, up to its frame.
void press(BenchRun& run, kobiran::FilterPanel& filter, kobiran::KeyCode key) {
    kobiran::Program& p = *run.program;
    if (key == kobiran::KEY_BS) {
        // Backspace at the end of the text: its last character goes.
        std::string text(p.text.compose_buffer.data());
        std::size_t last = 0;
        for (std::size_t k = 0; k < text.size();)
            k += kobiran::is_sjis_lead(static_cast<unsigned char>(text[last = k])) ? 2 : 1;
        text.erase(last);
        kobiran::clear_composed_text(p.text);
        kobiran::insert_text_at_caret(p.text, text);
    } else {
        kobiran::insert_char_at_caret(p.text, key);
    }
    kobiran::draw_input_line(p.con, p.text);
    kobiran::filter_after_key(p.con, filter, p.text);
    run.terminal.flush();  // the frame, before the program waits for the next key
}

double rss_peak_mib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
}

void BM_FilterKeyToFrame(benchmark::State& state) {
    const BenchData data;
    BenchRun run(data);
    if (!run.ok) {
        state.SkipWithError("cannot enter the terminal state");
        return;
    }
    kobiran::FilterPanel filter{kobiran::system_files()};
    kobiran::turn_filter_on(*run.program, filter);
    run.terminal.flush();
    const std::vector<kobiran::KeyCode> keys = sentence_keys();
    std::vector<double> key_ms;
    for (auto _ : state) {
        for (const kobiran::KeyCode key : keys) {
            const auto start = std::chrono::steady_clock::now();
            press(run, filter, key);
            const auto end = std::chrono::steady_clock::now();
            key_ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        }
        if (run.program->text.compose_length != 0)
            state.SkipWithError("the sentence did not end empty");
    }
    std::sort(key_ms.begin(), key_ms.end());
    const auto at = [&](double q) {
        return key_ms[std::min(key_ms.size() - 1,
                               static_cast<std::size_t>(q * static_cast<double>(key_ms.size())))];
    };
    double sum = 0;
    for (const double ms : key_ms) sum += ms;
    state.counters["keys"] = static_cast<double>(keys.size());
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = key_ms.back();
    state.counters["mean_ms"] = sum / static_cast<double>(key_ms.size());
    state.counters["items"] = 0;
    std::size_t items = 0;
    for (int s = 0; s < kobiran::FILTER_SOURCE_COUNT; ++s)
        items += filter.index.source(s).item_count;
    state.counters["items"] = static_cast<double>(items);
    kobiran::turn_filter_off(run.program->con, filter, run.program->text);
}
BENCHMARK(BM_FilterKeyToFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FilterFirstTab(benchmark::State& state) {
    const BenchData data;
    BenchRun run(data);
    if (!run.ok) {
        state.SkipWithError("cannot enter the terminal state");
        return;
    }
    std::size_t held = 0;
    for (auto _ : state) {
        kobiran::FilterPanel filter{kobiran::system_files()};  // as a new run has it: nothing read yet
        kobiran::turn_filter_on(*run.program, filter);
        run.terminal.flush();
        held = filter.index.bytes_held();
        state.PauseTiming();
        kobiran::turn_filter_off(run.program->con, filter, run.program->text);
        state.ResumeTiming();
    }
    state.counters["data_MiB"] = static_cast<double>(data.bytes()) / (1024.0 * 1024.0);
    state.counters["held_MiB"] = static_cast<double>(held) / (1024.0 * 1024.0);
    state.counters["rss_peak_MiB"] = rss_peak_mib();
}
BENCHMARK(BM_FilterFirstTab)->Unit(benchmark::kMillisecond)->Iterations(5);

/// The first Tab of a run whose main loop has had the idle time after the
/// first screen: the files were read then, step by step (the time of that
/// work and of its longest step, which a key pressed meanwhile waits for at
/// most, are counters); Tab finds them read and only looks at their stamps.
void BM_FilterFirstTabAfterIdle(benchmark::State& state) {
    const BenchData data;
    BenchRun run(data);
    if (!run.ok) {
        state.SkipWithError("cannot enter the terminal state");
        return;
    }
    std::size_t held = 0;
    double idle_ms = 0;
    double longest_step_ms = 0;
    // The processor time of the longest step: what the step itself costs,
    // whatever else the machine runs meanwhile (its wall time above may hold
    // a while in which another process ran).
    double longest_step_cpu_ms = 0;
    const auto thread_ms = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    };
    for (auto _ : state) {
        state.PauseTiming();
        auto filter = std::make_unique<kobiran::FilterPanel>(kobiran::system_files());  // a new run's
        const auto idle_start = std::chrono::steady_clock::now();
        while (!filter->prepared) {
            const auto step_start = std::chrono::steady_clock::now();
            const double cpu_start = thread_ms();
            kobiran::prepare_filter(*run.program, *filter);
            longest_step_cpu_ms = std::max(longest_step_cpu_ms, thread_ms() - cpu_start);
            longest_step_ms = std::max(
                longest_step_ms, std::chrono::duration<double, std::milli>(
                                     std::chrono::steady_clock::now() - step_start)
                                     .count());
        }
        idle_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                            idle_start)
                      .count();
        state.ResumeTiming();
        kobiran::turn_filter_on(*run.program, *filter);
        run.terminal.flush();
        state.PauseTiming();
        held = filter->index.bytes_held();
        kobiran::turn_filter_off(run.program->con, *filter, run.program->text);
        filter.reset();
        state.ResumeTiming();
    }
    state.counters["idle_work_ms"] = idle_ms;
    state.counters["longest_step_ms"] = longest_step_ms;
    state.counters["longest_step_cpu_ms"] = longest_step_cpu_ms;
    state.counters["data_MiB"] = static_cast<double>(data.bytes()) / (1024.0 * 1024.0);
    state.counters["held_MiB"] = static_cast<double>(held) / (1024.0 * 1024.0);
}
BENCHMARK(BM_FilterFirstTabAfterIdle)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
