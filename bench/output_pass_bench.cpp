// The output pass on a large interchange file (49,999 lines, the most it
// reads whole), next to a bare loop that only reads the same file line by
// line with fgets. The files live in a fresh directory under /dev/shm when
// that is mounted (no disk in the figures), else under the temporary directory;
// the "Disk" variants use the temporary directory whatever it is. The CAD's
// file is put back before every pass; "Disk" passes find it freshly written
// (its bytes still on their way to the disk, which the pass's own flush then
// waits for), "DiskSettled" passes find it already on the disk, as after a
// session longer than the system's write-back delay.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dos/c_format.h"
#include "dos/file_environment.h"
#include "interchange/output_pass.h"

namespace {

constexpr int BENCH_LINES = 49999;

// What a CAD leaves: its header, the two points, and the records of many
// selected elements (mostly line segments, now and then an attribute).
std::string make_interchange_file() {
    std::string file =
        "hs 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\r\n"
        "hcw 1.5 2.5 3.5 4.5 5.5 6.5 7.5 8.5 9.5 10.5\r\n"
        "hch 2 4 6 8 10 12 14 16 18 20\r\n"
        "hcd 0.25 0.5 0.75 1 1.25 1.5 1.75 2 2.25 2.5\r\n"
        "hp1  0 0\r\nhp2  500 500\r\n";
    for (int i = 6; i < BENCH_LINES; ++i) {
        if (i % 100 == 0) {
            file += kobiran::c_format("lg%x\r\nly%x\r\n", i % 16, (i / 16) % 16);
            ++i;
        } else {
            file += kobiran::c_format(" %e %e %e %e\r\n", i * 1.5, i * 0.25, i * 1.5 + 10.0,
                                      i * 0.25 - 3.0);
        }
    }
    return file;
}

class BenchDirectory {
  public:
    explicit BenchDirectory(bool on_disk) {
        const std::string base = !on_disk && access("/dev/shm", W_OK) == 0
                                     ? std::string("/dev/shm")
                                     : std::filesystem::temp_directory_path().string();
        std::string pattern = base + "/kobiran-bench-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern + "/";
        contents_ = make_interchange_file();
        restore();
    }
    ~BenchDirectory() { std::filesystem::remove_all(path_); }
    const std::string& path() const { return path_; }
    std::string interchange() const { return path_ + "jwc_temp.txt"; }
    std::size_t bytes() const { return contents_.size(); }
    // Puts the CAD's file back (the output pass replaces it); `settle` waits
    // until its bytes are on the disk.
    void restore(bool settle = false) const {
        const int fd = ::open(interchange().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) std::abort();
        std::size_t done = 0;
        while (done < contents_.size()) {
            const ssize_t n = ::write(fd, contents_.data() + done, contents_.size() - done);
            if (n <= 0) std::abort();
            done += static_cast<std::size_t>(n);
        }
        if (settle && ::fsync(fd) != 0) std::abort();
        ::close(fd);
    }

  private:
    std::string path_;
    std::string contents_;
};

void run_output_pass_bench(benchmark::State& state, bool on_disk, bool settled = false) {
    const BenchDirectory dir(on_disk);
    kobiran::OutputPassInput input(kobiran::system_files());
    input.directory = dir.path();
    input.composed_text =
        "\x89\xef\x8b\x63\x8e\xba"
        "1//second line/+third";
    input.settings.leader = kobiran::LEADER_ARROW;
    for (auto _ : state) {
        state.PauseTiming();
        dir.restore(settled);
        state.ResumeTiming();
        const int status = kobiran::run_output_pass(input, stderr);
        if (status != 0) state.SkipWithError("the output pass failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * dir.bytes()));
}

void run_fgets_bench(benchmark::State& state, bool on_disk) {
    const BenchDirectory dir(on_disk);
    for (auto _ : state) {
        std::FILE* file = std::fopen(dir.interchange().c_str(), "rb");
        if (file == nullptr) {
            state.SkipWithError("cannot open the file");
            break;
        }
        char line[kobiran::INTERCHANGE_LINE_BUFFER];
        unsigned lines = 0;
        while (lines < kobiran::MAX_INTERCHANGE_LINES &&
               std::fgets(line, sizeof line, file) != nullptr)
            ++lines;
        benchmark::DoNotOptimize(lines);
        benchmark::DoNotOptimize(line[0]);
        std::fclose(file);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * dir.bytes()));
}

void BM_OutputPass(benchmark::State& state) {
    run_output_pass_bench(state, false);
}
void BM_FgetsLoop(benchmark::State& state) {
    run_fgets_bench(state, false);
}
void BM_OutputPassDisk(benchmark::State& state) {
    run_output_pass_bench(state, true);
}
void BM_OutputPassDiskSettled(benchmark::State& state) {
    run_output_pass_bench(state, true, true);
}
void BM_FgetsLoopDisk(benchmark::State& state) {
    run_fgets_bench(state, true);
}

BENCHMARK(BM_OutputPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FgetsLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutputPassDisk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutputPassDiskSettled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FgetsLoopDisk)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
