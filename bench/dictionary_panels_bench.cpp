// Page turns in the dictionary panels as the user makes them: Right from an
// item row to the next page and Left back, through the handlers, each page
// drawn into the screen model and then rendered as the frame the terminal
// gets before the next key. The file has 20 sections, the 11th of which fills
// all 60 pages; the focus pages from its first page to its 60th and back to
// its first. The time is per page turn (items = page turns), rendering
// included; the counter terminal_bytes_per_turn is what the renderer sends
// for one turn. The same figures for the history list's page turns stand
// beside them for comparison. The files live in a fresh directory under
// /dev/shm when that is mounted, else under the temporary directory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench_scratch.h"
#include "compose/dictionary_panels.h"
#include "compose/history_list.h"
#include "compose/input_line.h"
#include "console/terminal/screen_model.h"
#include "console/terminal/terminal_renderer.h"
#include "dos/c_format.h"
#include "dos/cp932.h"
#include "keys/arrow_keys.h"
#include "keys/program.h"
#include "history/history.h"

namespace {

constexpr int LONG_SECTION = 10;
constexpr int LAST_PAGE = kobiran::DICT_PAGE_LIMIT - 1;
constexpr int ITEM_ROW = 9;  // the focus row while paging

/// A console that only takes the program's output into a screen model.
class ScreenOnlyConsole : public kobiran::ConsoleDevice {
  public:
    kobiran::ScreenModel& screen() { return screen_; }

    bool redefine_function_keys() override { return true; }
    void restore_function_keys() override {}
    std::uint8_t read_console_byte() override { return 0; }
    void flush_type_ahead() override {}
    std::uint8_t shift_state() override { return 0; }
    kobiran::MouseMotion read_mouse_motion() override { return {}; }
    std::uint8_t mouse_buttons() override { return 0; }
    void set_mouse_position(int, int) override {}
    bool mouse_event_waiting() override { return false; }
    bool wait_for_input(int) override { return false; }
    std::int64_t now_ms() override { return 0; }
    int cancel_signal() override { return 0; }
    void write(std::string_view bytes) override { screen_.feed(bytes); }
    void flush() override {}

  private:
    kobiran::ScreenModel screen_;
};

/// Words of realistic items; the row at the same place on the next page
/// holds another word, as in a real dictionary.
constexpr const char* WORDS[] = {"会議室", "応接室", "木製扉 W900xH2000", "鋼製建具", "事務室",
                                 "更衣室", "倉庫",   "廊下 幅1800",       "階段室 1"};
constexpr int WORD_COUNT = 9;

std::string item_text(int i) {
    return kobiran::utf8_to_cp932(WORDS[(i * 7) % WORD_COUNT]) + kobiran::c_format(" %d", i);
}

/// A fresh directory with the dictionary of index entry 0 ("あ.TWD") and a
/// history file of 600 lines, both of such items; removed at the end.
class BenchFiles {
  public:
    BenchFiles() {
        directory_ = kobiran::bench_scratch_directory("kobiran-bench");
        std::ofstream dictionary(directory_ + "/\xe3\x81\x82.TWD", std::ios::binary);  // あ
        for (int s = 0; s < kobiran::MAX_SECTIONS; ++s) {
            dictionary << kobiran::c_format("/s%02d\r\n", s);
            // The header takes the first row: 1,199 items fill 60 pages exactly.
            const int items = s == LONG_SECTION ? 60 * 20 - 1 : 30;
            for (int i = 0; i < items; ++i) dictionary << item_text(i) << "\r\n";
        }
        std::ofstream history(directory_ + "/history.txt", std::ios::binary);
        history << "#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 4 4 4 0 0 0\r\n";
        for (int i = 0; i < 600; ++i) history << item_text(i) << "\r\n";
    }
    ~BenchFiles() { std::filesystem::remove_all(directory_); }
    const std::string& directory() const { return directory_; }

  private:
    std::string directory_;
};

/// One run's program on the screen-only console, in the bench directory.
struct BenchProgram {
    explicit BenchProgram(const BenchFiles& files) : previous(std::filesystem::current_path()) {
        std::filesystem::current_path(files.directory());
        ok = kobiran::open_history(p.history, p.history_list, {p.settings, p.con.mouse, p.remembered}).ok();
        kobiran::show_history_page(p.con, p.history_list, p.map.panel_mode, 0);
    }
    ~BenchProgram() { std::filesystem::current_path(previous); }
    BenchProgram(const BenchProgram&) = delete;
    BenchProgram& operator=(const BenchProgram&) = delete;

    /// The frame the terminal gets now; returns its size in bytes.
    std::size_t frame() {
        out.clear();
        renderer.render(console.screen(), kobiran::ScreenModel::ROWS, out);
        return out.size();
    }

    std::filesystem::path previous;
    ScreenOnlyConsole console;
    // No editor runs here.
    kobiran::Program p{console, kobiran::system_command_interpreter(), kobiran::system_files()};
    kobiran::TerminalRenderer renderer{kobiran::TextEncoding::utf8};
    std::string out;
    bool ok = false;
};

// Right to the 60th page of the long section, then Left back to the first.
void BM_DictionaryPageTurnOnScreen(benchmark::State& state) {
    const BenchFiles files;
    const auto run = std::make_unique<BenchProgram>(files);
    kobiran::Program& p = run->p;
    kobiran::open_dictionary_view(p.con, p.dictionary_panel, p.map, p.history.data_dir, 0,
                                  LONG_SECTION, 0);
    if (!run->ok || p.dictionary_panel.dictionary.section_count != kobiran::MAX_SECTIONS)
        state.SkipWithError("cannot open the dictionary");
    for (int i = 0; i < ITEM_ROW - kobiran::LIST_TOP_ROW; ++i) kobiran::on_down(p);
    run->frame();
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (int page = 1; page <= LAST_PAGE; ++page) {
            kobiran::on_right(p);
            bytes += run->frame();
        }
        for (int page = LAST_PAGE - 1; page >= 0; --page) {
            kobiran::on_left(p);
            bytes += run->frame();
        }
    }
    if (p.dictionary_panel.pages.dict_page != 0 || p.con.cursor.row != ITEM_ROW)
        state.SkipWithError("paging did not end on the first page, on the same row");
    const auto turns = static_cast<double>(state.iterations() * 2 * LAST_PAGE);
    state.SetItemsProcessed(state.iterations() * 2 * LAST_PAGE);
    state.counters["terminal_bytes_per_turn"] = static_cast<double>(bytes) / turns;
}

// The history list: Right to its 30th page, Left back to the first.
void BM_HistoryPageTurnOnScreen(benchmark::State& state) {
    const BenchFiles files;
    const auto run = std::make_unique<BenchProgram>(files);
    kobiran::Program& p = run->p;
    if (!run->ok) state.SkipWithError("cannot open the history file");
    kobiran::draw_input_line(p.con, p.text);
    for (int i = 0; i <= ITEM_ROW - kobiran::LIST_TOP_ROW; ++i) kobiran::on_down(p);
    run->frame();
    constexpr int last = kobiran::HISTORY_PAGE_LIMIT - 1;
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (int page = 1; page <= last; ++page) {
            kobiran::on_right(p);
            bytes += run->frame();
        }
        for (int page = last - 1; page >= 0; --page) {
            kobiran::on_left(p);
            bytes += run->frame();
        }
    }
    if (p.history_list.history_page != 0)
        state.SkipWithError("paging did not end on the first page");
    state.SetItemsProcessed(state.iterations() * 2 * last);
    state.counters["terminal_bytes_per_turn"] =
        static_cast<double>(bytes) / static_cast<double>(state.iterations() * 2 * last);
}

BENCHMARK(BM_DictionaryPageTurnOnScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HistoryPageTurnOnScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
