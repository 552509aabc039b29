// Opening a dictionary as the panels and the search open it (load_dictionary:
// the file opened, its encoding found, indexed), for the same dictionary
// saved in Shift-JIS, in UTF-8 and in UTF-8 with a byte-order mark. The file
// has 20 sections of 60 full pages (24,000 rows of realistic length, about
// 1 MB in Shift-JIS); a UTF-8 one is converted into its Shift-JIS image at
// every opening. The time is per opening (items = openings). The files live
// in a fresh directory under /dev/shm when that is mounted, else under the
// temporary directory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_scratch.h"
#include "compose/dictionary_file.h"
#include "dos/c_format.h"
#include "dos/cp932.h"

namespace {

enum Saved { SHIFT_JIS_FILE, UTF8_FILE, UTF8_BOM_FILE };

class BenchFile {
  public:
    explicit BenchFile(Saved saved) {
        directory_ = kobiran::bench_scratch_directory("kobiran-bench");
        path_ = directory_ + "/dict.TWD";
        std::string utf8 = saved == UTF8_BOM_FILE ? "\xef\xbb\xbf" : "";
        for (int s = 0; s < kobiran::MAX_SECTIONS; ++s) {
            utf8 += kobiran::c_format("/s%02d\r\n", s);
            for (int i = 0; i < 60 * 20 - 1; ++i)
                utf8 += kobiran::c_format("会議室 %d-%d 木製扉 W900xH2000\r\n", s, i);
        }
        std::ofstream out(path_, std::ios::binary);
        out << (saved == SHIFT_JIS_FILE ? kobiran::utf8_to_cp932(utf8) : utf8);
        bytes_ = std::filesystem::file_size(path_);
    }
    ~BenchFile() { std::filesystem::remove_all(directory_); }
    const std::string& path() const { return path_; }
    std::uintmax_t bytes() const { return bytes_; }

  private:
    std::string directory_;
    std::string path_;
    std::uintmax_t bytes_ = 0;
};

void BM_OpenDictionary(benchmark::State& state) {
    const auto saved = static_cast<Saved>(state.range(0));
    const BenchFile file(saved);
    state.SetLabel(saved == SHIFT_JIS_FILE ? "Shift-JIS"
                   : saved == UTF8_FILE    ? "UTF-8"
                                           : "UTF-8 with a byte-order mark");
    kobiran::Dictionary d{kobiran::system_files()};
    for (auto _ : state) {
        if (kobiran::load_dictionary_file(d, file.path(), false, "", nullptr) < 0 ||
            d.section_count != kobiran::MAX_SECTIONS)
            state.SkipWithError("cannot index the dictionary");
        kobiran::close_dictionary(d);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.bytes()));
}
BENCHMARK(BM_OpenDictionary)
    ->Arg(SHIFT_JIS_FILE)
    ->Arg(UTF8_FILE)
    ->Arg(UTF8_BOM_FILE)
    ->Unit(benchmark::kMillisecond);

}  // namespace
