// Paging through a dictionary section in the core reader: a file of 20
// sections whose 11th fills all 60 pages (1,199 items of realistic length),
// paged forward to its 60th page and back to its first, as Right and Left
// turn pages (each turn seeks to the page's remembered start and reads its 20
// rows), and forward as the multi-line pick reads on from the stream. The
// figure is the time per page turn (items = page turns). The drawing of the
// panels is not in these figures. The file lives in a fresh directory under
// /dev/shm when that is mounted, else under the temporary directory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_scratch.h"
#include "compose/dictionary_pages.h"
#include "dos/c_format.h"

namespace {

constexpr int LONG_SECTION = 10;
constexpr int LAST_PAGE = kobiran::DICT_PAGE_LIMIT - 1;

class BenchDictionary {
  public:
    BenchDictionary() {
        directory_ = kobiran::bench_scratch_directory("kobiran-bench");
        path_ = directory_ + "/dict.TWD";
        std::ofstream out(path_, std::ios::binary);
        for (int s = 0; s < kobiran::MAX_SECTIONS; ++s) {
            out << kobiran::c_format("/s%02d\r\n", s);
            // The header takes the first row: 1,199 items fill 60 pages exactly.
            const int items = s == LONG_SECTION ? 60 * 20 - 1 : 30;
            for (int i = 0; i < items; ++i)
                out << kobiran::c_format(
                    "\x89\xef\x8b\x63\x8e\xba %d-%d \x96\xd8\x90\xbb\x94\xe0 W900xH2000\r\n", s, i);
        }
    }
    ~BenchDictionary() { std::filesystem::remove_all(directory_); }
    const std::string& path() const { return path_; }

  private:
    std::string directory_;
    std::string path_;
};

void load(kobiran::Dictionary& d, kobiran::DictionaryPages& pages, const BenchDictionary& file,
          benchmark::State& state) {
    if (kobiran::load_dictionary_file(d, file.path(), false, "", nullptr) < 0 ||
        d.section_count != kobiran::MAX_SECTIONS)
        state.SkipWithError("cannot index the dictionary");
    kobiran::load_section_pages(d, pages, LONG_SECTION, LAST_PAGE);
    if (pages.dict_page != LAST_PAGE || pages.known_pages != LAST_PAGE + 1)
        state.SkipWithError("the section does not fill 60 pages");
}

// Right to the 60th page, then Left back to the first: every turn seeks.
void BM_DictionaryPageTurnsForwardAndBack(benchmark::State& state) {
    const BenchDictionary file;
    kobiran::Dictionary d{kobiran::system_files()};
    kobiran::DictionaryPages pages;
    load(d, pages, file, state);
    for (auto _ : state) {
        for (int p = 1; p <= LAST_PAGE; ++p) kobiran::turn_to_page(d, pages, p);
        for (int p = LAST_PAGE - 1; p >= 0; --p) kobiran::turn_to_page(d, pages, p);
        benchmark::DoNotOptimize(pages.item_rows[0][0]);
    }
    if (pages.dict_page != 0) state.SkipWithError("paging did not end on the first page");
    state.SetItemsProcessed(state.iterations() * 2 * LAST_PAGE);
}

// Back only: the remembered starts of pages 58 to 0, as Left finds them.
void BM_DictionaryPageTurnsBack(benchmark::State& state) {
    const BenchDictionary file;
    kobiran::Dictionary d{kobiran::system_files()};
    kobiran::DictionaryPages pages;
    load(d, pages, file, state);
    for (auto _ : state) {
        for (int p = LAST_PAGE; p >= 0; --p) kobiran::turn_to_page(d, pages, p);
        benchmark::DoNotOptimize(pages.item_rows[0][0]);
    }
    state.SetItemsProcessed(state.iterations() * (LAST_PAGE + 1));
}

// Forward without seeking: each page read on from where the last one ended.
void BM_DictionaryPagesReadOn(benchmark::State& state) {
    const BenchDictionary file;
    kobiran::Dictionary d{kobiran::system_files()};
    kobiran::DictionaryPages pages;
    load(d, pages, file, state);
    for (auto _ : state) {
        kobiran::turn_to_page(d, pages, 0);
        for (int p = 1; p <= LAST_PAGE; ++p) kobiran::read_dict_page(d, pages, p);
        benchmark::DoNotOptimize(pages.item_rows[0][0]);
    }
    state.SetItemsProcessed(state.iterations() * (LAST_PAGE + 1));
}

// Opening and indexing the file of 20 sections (what Right on an index entry costs).
void BM_DictionaryLoad(benchmark::State& state) {
    const BenchDictionary file;
    kobiran::Dictionary d{kobiran::system_files()};
    for (auto _ : state) {
        if (kobiran::load_dictionary_file(d, file.path(), true, "\x96\xd8\x90\xbb", nullptr) < 0)
            state.SkipWithError("cannot open the dictionary");
    }
}

BENCHMARK(BM_DictionaryPageTurnsForwardAndBack)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DictionaryPageTurnsBack)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DictionaryPagesReadOn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DictionaryLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
