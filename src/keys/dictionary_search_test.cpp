// The search through all dictionaries: what it shows on its way, where it
// stops, what the keys at a stop do, the counted mode that passes over
// dictionaries, ESC during the scan, and the end in 図名.
#include "keys/dictionary_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "compose/dictionary_panel_fixture.h"
#include "compose/input_line.h"
#include "compose/random_dictionary_fixture.h"
#include "console/keys.h"
#include "keys/main_loop.h"

namespace kobiran {
namespace {

using Lines = std::vector<std::string>;
using Dictionaries = std::map<int, Lines>;

constexpr int A_ENTRY = 0;   // あ
constexpr int KA_ENTRY = 1;  // か
constexpr int SA_ENTRY = 2;  // さ

/// A small dictionary for every entry not given its own: one section of two
/// items that no test searches for.
const Lines PLAIN = {"/一般", "机", "椅子"};

/// あ: a section of two pages, then one of one page.
const Lines A_FILE = Lines{"/あ行"} + numbered("挨拶", 1, 25) + Lines{"/あ2", "足", "頭", "汗"};
/// か: sections 0 to 2 of one page each; the only 玄関 in section 3, on its
/// second page, row 2 (after 会議室20 and 会議室21).
const Lines KA_FILE = Lines{"/か0", "鍵", "/か1", "傘", "/か2", "壁", "/か3"} +
                      numbered("会議室", 1, 21) + Lines{"玄関収納"} + numbered("会議室", 22, 23);
constexpr int KA_MATCH_SECTION = 3;
constexpr int KA_MATCH_PAGE = 1;
constexpr int KA_MATCH_ROW = 2;
/// 図名: a section of one page, then one of two pages.
const Lines TITLE_FILE = Lines{"/平面", "平面図", "/詳細"} + numbered("詳細図", 1, 30);

/// The frames a user would see at each point where the search offers the
/// terminal one: "entry:-" right after the dictionary of an index entry was
/// opened (no section chosen yet), "entry:section:page" once a page is
/// shown, with the page as the page indicator numbers it (from 1).
std::vector<std::string> opened(int entry) {
    return {std::to_string(entry) + ":-"};
}
std::vector<std::string> pages(int entry, int section, int count) {
    std::vector<std::string> frames;
    for (int page = 1; page <= count; ++page)
        frames.push_back(std::to_string(entry) + ":" + std::to_string(section) + ":" +
                         std::to_string(page));
    return frames;
}
/// The entries from..to opened and passed over.
std::vector<std::string> passed_over(int from, int to) {
    std::vector<std::string> frames;
    for (int entry = from; entry <= to; ++entry) frames.push_back(opened(entry)[0]);
    return frames;
}
/// 図名 searched to its end.
const std::vector<std::string> TITLE_PAGES =
    opened(DRAWING_TITLES) + pages(DRAWING_TITLES, 0, 1) + pages(DRAWING_TITLES, 1, 2);

/// The fake console with frame pacing where a test asks for it: then a frame
/// is due only once in `one_in` questions (never for 0), at random, so the
/// search passes over the pages in between without drawing them. Without
/// pacing it is the fake console, which shows every frame.
class PacedConsole : public FakeConsole {
  public:
    void pace(int one_in, std::uint32_t seed) {
        paced_ = true;
        one_in_ = one_in;
        rng_.seed(seed);
    }
    bool frame_due() override {
        if (!paced_) return true;
        return one_in_ > 0 && rng_() % static_cast<std::uint32_t>(one_in_) == 0;
    }
    /// Called whenever the program waits for a key (at a stop of the search).
    void on_wait(std::function<void()> watcher) { wait_watcher_ = std::move(watcher); }
    bool wait_for_input(int timeout_ms) override {
        if (wait_watcher_) wait_watcher_();
        return FakeConsole::wait_for_input(timeout_ms);
    }

  private:
    bool paced_ = false;
    int one_in_ = 1;
    std::mt19937 rng_;
    std::function<void()> wait_watcher_;
};

/// One program on the fake console, its dictionaries in the current
/// directory, with the frames of its search recorded.
struct SearchRun {
    PacedConsole console;
    FakeCommandInterpreter interpreter;  // no editor runs in a search
    Program p{console, interpreter, system_files()};
    std::vector<std::string> frames;

    SearchRun() {
        p.history.data_dir = "";
        console.on_progress([this] { frames.push_back(frame()); });
    }

    /// The composed text (UTF-8) on the drawn input line, the caret at its end.
    void type_text(const std::string& utf8) {
        const std::string sjis = utf8_to_cp932(utf8);
        p.text.compose_buffer.fill('\0');
        std::memcpy(p.text.compose_buffer.data(), sjis.data(), sjis.size());
        p.text.compose_length = static_cast<std::int16_t>(sjis.size());
        p.text.caret_index = -1;
        draw_input_line(p.con, p.text);
    }
    /// Keys typed ahead: the scan polls them, one per row.
    void type_ahead(const std::vector<KeyCode>& keys) {
        for (const KeyCode key : keys) console.press(key);
    }
    /// Keys pressed while the program waits, one per wait: at the stops.
    void answer(const std::vector<KeyCode>& keys) {
        for (const KeyCode key : keys) console.press_when_waiting(key);
    }
    std::string text() const { return cp932_to_utf8(p.text.compose_buffer.data()); }
    std::uint8_t background(int c, int r) const {
        return console.screen().attributes(c, r).background;
    }
    /// The first row from `top` on, of `count`, whose cell in column `c`
    /// shows the chosen mark, as a 0-based entry; -1 when none does.
    int chosen(int c, int top, int count) const {
        for (int k = 0; k < count; ++k)
            if (background(c, top + k) == CYAN) return k;
        return -1;
    }
    std::string frame() const {
        const int entry = chosen(INDEX_COLUMN, LIST_TOP_ROW, INDEX_ENTRY_COUNT);
        const int section = chosen(SECTION_COLUMN, LIST_TOP_ROW, MAX_SECTIONS);
        if (section < 0) return std::to_string(entry) + ":-";
        const std::string indicator = console.screen().text(PAGE_INDICATOR_COLUMN, NOTICE_ROW, 2);
        return std::to_string(entry) + ":" + std::to_string(section) + ":" +
               std::to_string(std::stoi(indicator));
    }
    /// The list panel's screen row 4 + r, columns 11 to 77, as UTF-8 without
    /// trailing blanks.
    std::string list_row(int r) const {
        std::string s = console.screen().utf8(TEXT_COLUMN, LIST_TOP_ROW + r, 67);
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    /// The list rows (0..19) shown highlighted.
    std::vector<int> highlighted_rows() const {
        std::vector<int> rows;
        for (int r = 0; r < LIST_ROWS; ++r)
            if (background(TEXT_COLUMN, LIST_TOP_ROW + r) == GREEN) rows.push_back(r);
        return rows;
    }
    const DictionaryPanelState& panel() const { return p.dictionary_panel; }
};

class DictionarySearchTest : public ::testing::Test {
  protected:
    TempDir dir;
    CurrentDirectory cwd{dir.path()};

    /// The twelve dictionaries: the given ones, PLAIN for the others, and
    /// none for the entries in `missing`.
    void write_dictionaries(const Dictionaries& given, const std::vector<int>& missing = {}) const {
        for (int entry = 0; entry < INDEX_ENTRY_COUNT; ++entry) {
            const std::string name = std::string(INDEX_NAMES_UTF8[entry]) + ".TWD";
            std::filesystem::remove(dir.path() / name);
            if (std::find(missing.begin(), missing.end(), entry) != missing.end()) continue;
            const auto it = given.find(entry);
            dir.write(name, sjis_dos_file(it != given.end() ? it->second : PLAIN));
        }
    }
    /// The dictionaries of the 玄関 case: あ, か with 玄関 in section 3, 図名.
    void write_genkan_case() const {
        write_dictionaries({{A_ENTRY, A_FILE}, {KA_ENTRY, KA_FILE}, {DRAWING_TITLES, TITLE_FILE}});
    }
};

TEST_F(DictionarySearchTest, ShowsEveryPageOnItsWayAndStopsWithABeepOnTheMatch) {
    write_genkan_case();
    SearchRun run;
    run.type_text("玄関");
    run.answer({KEY_DOWN});  // the key at the stop
    search_dictionaries(run.p, SEARCH_ALL);

    EXPECT_EQ(run.frames, opened(A_ENTRY) + pages(A_ENTRY, 0, 2) + pages(A_ENTRY, 1, 1) +
                              opened(KA_ENTRY) + pages(KA_ENTRY, 0, 1) + pages(KA_ENTRY, 1, 1) +
                              pages(KA_ENTRY, 2, 1) + pages(KA_ENTRY, KA_MATCH_SECTION, 2));
    EXPECT_EQ(run.console.screen().bell_count(), 1);
    // The found row highlighted and the focus; か and its section 3 chosen.
    EXPECT_EQ(run.list_row(KA_MATCH_ROW), "玄関収納");
    EXPECT_EQ(run.highlighted_rows(), std::vector<int>{KA_MATCH_ROW});
    EXPECT_EQ(run.p.con.cursor.col, TEXT_COLUMN);
    EXPECT_EQ(run.p.con.cursor.row, LIST_TOP_ROW + KA_MATCH_ROW);
    EXPECT_FALSE(run.console.screen().cursor_visible());
    EXPECT_EQ(run.chosen(INDEX_COLUMN, LIST_TOP_ROW, INDEX_ENTRY_COUNT), KA_ENTRY);
    EXPECT_EQ(run.chosen(SECTION_COLUMN, LIST_TOP_ROW, MAX_SECTIONS), KA_MATCH_SECTION);
    // The search position is the panels' state.
    EXPECT_EQ(run.p.map.panel_mode, PanelMode::dictionary);
    EXPECT_EQ(run.panel().dictionary.index_entry, KA_ENTRY);
    EXPECT_EQ(run.panel().section_index, KA_MATCH_SECTION);
    EXPECT_EQ(run.panel().pages.dict_page, KA_MATCH_PAGE);
    EXPECT_EQ(run.panel().item_selected, KA_MATCH_PAGE * LIST_ROWS + KA_MATCH_ROW);
    EXPECT_TRUE(run.panel().dictionary.dictionary_open());
    // The key that ended the search is left for the main loop; the text stays.
    EXPECT_EQ(run.p.con.current_key, KEY_DOWN);
    EXPECT_EQ(run.text(), "玄関");
}

struct StopKeyCase {
    const char* name;
    KeyCode key;
    std::string text;  // the composed text afterwards
    bool run_ended;    // the key ended the run (the ESC behind it is unread)
    int focus_row;
    std::vector<int> highlighted;  // list rows highlighted afterwards
};

TEST_F(DictionarySearchTest, KeysAtAStopAreDispatchedByTheMainLoop) {
    write_genkan_case();
    const int found = LIST_TOP_ROW + KA_MATCH_ROW;
    const StopKeyCase cases[] = {
        // The item replaces the text; the focus back on the input line.
        {"Space", KEY_SPACE, "玄関収納", false, INPUT_ROW, {}},
        // The item is taken and the run ends at once.
        {"Enter", KEY_ENTER, "玄関収納", true, found, {KA_MATCH_ROW}},
        // The search is over and Down moves the highlight to the next item.
        {"Down", KEY_DOWN, "玄関", false, found + 1, {KA_MATCH_ROW + 1}},
        // Any other key ends the search: the found row stays the focus.
        {"a letter", 'a', "玄関", false, found, {KA_MATCH_ROW}},
    };
    for (const StopKeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        SearchRun run;
        run.type_text("玄関");
        run.type_ahead({KEY_CTRL_DOWN});
        run.answer({c.key, KEY_ESC});
        run_main_loop(run.p);
        EXPECT_EQ(run.text(), c.text);
        EXPECT_EQ(run.console.screen().bell_count(), 1);
        EXPECT_EQ(run.console.input_left(), c.run_ended);
        EXPECT_EQ(run.p.con.cursor.row, c.focus_row);
        EXPECT_EQ(run.highlighted_rows(), c.highlighted);
        EXPECT_EQ(run.panel().dictionary.dictionary_open(), !c.run_ended);
    }
}

TEST_F(DictionarySearchTest, GoingOnAfterTheLastMatchEndsIn図名WithTheFocusOnTheInputLine) {
    write_genkan_case();
    SearchRun run;
    run.type_text("玄関");
    run.answer({KEY_CTRL_DOWN});  // at the only stop
    search_dictionaries(run.p, SEARCH_ALL);

    // After the stop: the rest of か's section 3 (its last page was the
    // stop's), every other dictionary's pages, and 図名 to its end.
    const std::vector<std::string> after_stop(run.frames.begin() + 10, run.frames.end());
    std::vector<std::string> rest;
    for (int entry = SA_ENTRY; entry < DRAWING_TITLES; ++entry)
        rest = rest + opened(entry) + pages(entry, 0, 1);
    EXPECT_EQ(after_stop, rest + TITLE_PAGES);
    EXPECT_EQ(run.console.screen().bell_count(), 2);  // the stop and the end
    // The focus back on the input line, at the caret, with the cursor shown.
    EXPECT_EQ(run.p.con.cursor.row, INPUT_ROW);
    EXPECT_EQ(run.p.con.cursor.col, TEXT_COLUMN + 4);
    EXPECT_TRUE(run.console.screen().cursor_visible());
    EXPECT_EQ(run.text(), "玄関");
    // 図名 and its last section chosen, its last page on the screen.
    EXPECT_EQ(run.chosen(INDEX_COLUMN, LIST_TOP_ROW, INDEX_ENTRY_COUNT), DRAWING_TITLES);
    EXPECT_EQ(run.chosen(SECTION_COLUMN, LIST_TOP_ROW, MAX_SECTIONS), 1);
    EXPECT_EQ(run.list_row(0), "詳細図20");
    EXPECT_EQ(run.panel().dictionary.index_entry, DRAWING_TITLES);
    EXPECT_EQ(run.panel().section_index, 1);
    EXPECT_EQ(run.panel().pages.dict_page, 1);
    EXPECT_EQ(run.panel().item_selected, LIST_ROWS);
    EXPECT_EQ(run.p.map.panel_mode, PanelMode::dictionary);
    // No key is left for the main loop.
    EXPECT_EQ(run.p.con.current_key, KEY_NONE);
}

TEST_F(DictionarySearchTest, GoingOnWithCtrlPgDnFromAStopEndsIn図名AndDoesNotSearchAgain) {
    // The match is the last row of its page and 図名 cannot be opened: once
    // CTRL + ROLL DOWN at the stop has used up か's count, no row is polled
    // any more, so that key is the last one read before the end.
    write_dictionaries({{KA_ENTRY, Lines{"/か行"} + numbered("傘", 1, 18) + Lines{"玄関"}}},
                       {DRAWING_TITLES});
    SearchRun run;
    run.type_text("玄関");
    run.type_ahead({KEY_CTRL_DOWN});
    run.answer({KEY_CTRL_PGDN, KEY_ESC});  // at the stop, then on the input line
    run_main_loop(run.p);
    EXPECT_EQ(run.console.screen().bell_count(), 2);  // the stop and the end
    EXPECT_EQ(run.panel().dictionary.index_entry, DRAWING_TITLES);
    EXPECT_EQ(run.p.con.cursor.row, INPUT_ROW);
    EXPECT_FALSE(run.console.input_left());
    EXPECT_EQ(run.text(), "玄関");
}

struct CountedCase {
    const char* name;
    Dictionaries dictionaries;
    int mode;
    std::vector<KeyCode> stop_keys;
    std::vector<std::string> frames;
};

TEST_F(DictionarySearchTest, TheCountedModePassesOverDictionariesAndLeavesOneWhereItsCountRanOut) {
    // か with 玄関 in section 1 on pages 1 and 2 of three, and more sections behind.
    const Lines ka_twice = Lines{"/か0", "鍵", "/か1", "玄関"} + numbered("傘", 1, 19) +
                           Lines{"玄関灯"} + numbered("傘", 20, 40) + Lines{"/か2", "壁"};
    // あ with 玄関 on the first page of its first section.
    const Lines a_once = Lines{"/あ行", "玄関扉"} + numbered("挨拶", 1, 25) + Lines{"/あ2", "足"};
    const CountedCase cases[] = {
        {"dictionaries without a counted match show no page",
         {{A_ENTRY, A_FILE}, {KA_ENTRY, KA_FILE}, {DRAWING_TITLES, TITLE_FILE}},
         SEARCH_COUNTED,
         {KEY_CTRL_DOWN},
         opened(A_ENTRY) + opened(KA_ENTRY) + pages(KA_ENTRY, 0, 1) + pages(KA_ENTRY, 1, 1) +
             pages(KA_ENTRY, 2, 1) + pages(KA_ENTRY, KA_MATCH_SECTION, 2) + passed_over(2, 10) +
             TITLE_PAGES},
        {"a dictionary is left at the end of the page that used up its count",
         {{KA_ENTRY, ka_twice}, {DRAWING_TITLES, TITLE_FILE}},
         SEARCH_COUNTED,
         {KEY_CTRL_DOWN, KEY_CTRL_DOWN},
         opened(A_ENTRY) + opened(KA_ENTRY) + pages(KA_ENTRY, 0, 1) + pages(KA_ENTRY, 1, 2) +
             passed_over(2, 10) + TITLE_PAGES},
        {"CTRL + ROLL DOWN at a stop of a full search leaves the dictionary at that page",
         {{A_ENTRY, a_once}, {KA_ENTRY, KA_FILE}, {DRAWING_TITLES, TITLE_FILE}},
         SEARCH_ALL,
         {KEY_CTRL_PGDN, KEY_CTRL_DOWN},
         opened(A_ENTRY) + pages(A_ENTRY, 0, 1) + opened(KA_ENTRY) + pages(KA_ENTRY, 0, 1) +
             pages(KA_ENTRY, 1, 1) + pages(KA_ENTRY, 2, 1) + pages(KA_ENTRY, KA_MATCH_SECTION, 2) +
             passed_over(2, 10) + TITLE_PAGES},
        {"図名 is searched to its end without a match anywhere",
         {{DRAWING_TITLES, TITLE_FILE}},
         SEARCH_COUNTED,
         {},
         passed_over(0, 10) + TITLE_PAGES},
    };
    for (const CountedCase& c : cases) {
        SCOPED_TRACE(c.name);
        write_dictionaries(c.dictionaries);
        SearchRun run;
        run.type_text("玄関");
        run.answer(c.stop_keys);
        search_dictionaries(run.p, c.mode);
        EXPECT_EQ(run.frames, c.frames);
        // One beep per stop and one at the end.
        EXPECT_EQ(run.console.screen().bell_count(), static_cast<int>(c.stop_keys.size()) + 1);
        EXPECT_EQ(run.p.con.cursor.row, INPUT_ROW);
        EXPECT_EQ(run.panel().dictionary.index_entry, DRAWING_TITLES);
    }
}

struct EscCase {
    const char* name;
    std::vector<KeyCode> during_scan;  // queued before the search starts
    std::vector<KeyCode> at_stops;
    int entry, section, item;  // where the search ended
    int bells;
};

/// Searches every dictionary for 玄関 with `c`'s keys and checks the stop it
/// ends at: where it is, its beeps, the key that ended it, its row marked.
void search_to_esc_stop(SearchRun& run, const EscCase& c) {
    run.type_text("玄関");
    run.type_ahead(c.during_scan);
    run.answer(c.at_stops);
    search_dictionaries(run.p, SEARCH_ALL);
    EXPECT_EQ(run.panel().dictionary.index_entry, c.entry);
    EXPECT_EQ(run.panel().section_index, c.section);
    EXPECT_EQ(run.panel().item_selected, c.item);
    EXPECT_EQ(run.console.screen().bell_count(), c.bells);
    EXPECT_EQ(run.p.con.current_key, c.at_stops.back());
    EXPECT_EQ(run.highlighted_rows(), std::vector<int>{c.item % LIST_ROWS});
    EXPECT_EQ(run.p.con.cursor.row, LIST_TOP_ROW + c.item % LIST_ROWS);
}

TEST_F(DictionarySearchTest, EscDuringTheScanStopsAtTheRowBeingScannedWithoutABeep) {
    write_genkan_case();
    const int ka_match = KA_MATCH_PAGE * LIST_ROWS + KA_MATCH_ROW;
    const EscCase cases[] = {
        // Row 0 polls ESC: a stop there, no beep; Down ends the search.
        {"ESC at once", {KEY_ESC}, {KEY_DOWN}, A_ENTRY, 0, 0, 0},
        // A letter polled at row 0 is dropped; ESC at row 1 stops.
        {"a letter, then ESC", {'x', KEY_ESC}, {KEY_LEFT}, A_ENTRY, 0, 1, 0},
        // ESC has no effect at a stop; CTRL + Down goes on to the match.
        {"ESC, then on to the match",
         {KEY_ESC},
         {KEY_ESC, KEY_ESC, KEY_CTRL_DOWN, KEY_RIGHT},
         KA_ENTRY,
         KA_MATCH_SECTION,
         ka_match,
         1},
    };
    for (const EscCase& c : cases) {
        SCOPED_TRACE(c.name);
        SearchRun run;
        search_to_esc_stop(run, c);
        EXPECT_EQ(run.text(), "玄関");
        EXPECT_FALSE(run.console.input_left());  // every key was used
    }
}

TEST_F(DictionarySearchTest, SpaceAtAnEscStopTakesTheRowScanned) {
    write_genkan_case();
    SearchRun run;
    run.type_text("玄関");
    run.type_ahead({KEY_CTRL_DOWN, 'x', KEY_ESC});
    run.answer({KEY_SPACE, KEY_ESC});
    run_main_loop(run.p);
    EXPECT_EQ(run.text(), "挨拶1");  // row 1 of あ's first page
    EXPECT_EQ(run.console.screen().bell_count(), 0);
    EXPECT_EQ(run.p.con.cursor.row, INPUT_ROW);
}

TEST_F(DictionarySearchTest, TheHeaderRowAndTheSixtiethPageAreSearched) {
    struct Case {
        const char* name;
        Lines a_file;
        int section, item;
    };
    const Case cases[] = {
        {"a header", Lines{"/あ行"} + numbered("挨拶", 1, 5) + Lines{"/玄関", "扉"}, 1, 0},
        // 1,199 items fill all 60 pages of the section; the last is the match.
        {"the last row of the 60th page",
         Lines{"/長い"} + numbered("挨拶", 1, 1198) + Lines{"玄関"}, 0, 59 * LIST_ROWS + 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_dictionaries({{A_ENTRY, c.a_file}});
        SearchRun run;
        run.type_text("玄関");
        run.answer({KEY_DOWN});
        search_dictionaries(run.p, SEARCH_ALL);
        EXPECT_EQ(run.console.screen().bell_count(), 1);
        EXPECT_EQ(run.panel().dictionary.index_entry, A_ENTRY);
        EXPECT_EQ(run.panel().section_index, c.section);
        EXPECT_EQ(run.panel().item_selected, c.item);
        EXPECT_EQ(run.highlighted_rows(), std::vector<int>{c.item % LIST_ROWS});
    }
}

TEST_F(DictionarySearchTest, ADictionaryThatCannotBeOpenedOrHasNoSectionsIsPassedOver) {
    // さ missing, た without a header, 玄関 in な.
    write_dictionaries({{3, {"見出しのない行", "玄関"}}, {4, {"/な行", "玄関口"}}}, {SA_ENTRY});
    SearchRun run;
    run.type_text("玄関");
    run.answer({KEY_DOWN});
    search_dictionaries(run.p, SEARCH_ALL);
    EXPECT_EQ(run.frames, opened(A_ENTRY) + pages(A_ENTRY, 0, 1) + opened(KA_ENTRY) +
                              pages(KA_ENTRY, 0, 1) + opened(SA_ENTRY) + opened(3) + opened(4) +
                              pages(4, 0, 1));
    EXPECT_EQ(run.panel().dictionary.index_entry, 4);
    EXPECT_EQ(run.panel().item_selected, 1);
    EXPECT_EQ(run.list_row(1), "玄関口");
}

TEST_F(DictionarySearchTest, ACancelledRunEndsTheScan) {
    write_genkan_case();
    SearchRun run;
    run.type_text("玄関");
    run.console.cancel_after_script(SIGINT);
    try {
        search_dictionaries(run.p, SEARCH_ALL);
        ADD_FAILURE() << "the search went on after the cancel";
    } catch (const RunCancelled& cancel) {
        EXPECT_EQ(cancel.signal, SIGINT);
    }
    EXPECT_EQ(run.frames, opened(A_ENTRY) + pages(A_ENTRY, 0, 1));  // it ended on the first page
}

/// What the user sees and where the search stands: the whole screen, the
/// cursor, the beeps so far, the panel state with its page tables.
struct Seen {
    std::vector<ScreenCell> cells;
    int cursor_col = 0, cursor_row = 0, bells = 0;
    bool cursor_visible = false;
    int entry = 0, section = 0, item = 0;
    PanelMode panel_mode = PanelMode::history;
    DictionaryPages pages;

    static Seen of(const SearchRun& run) {
        Seen seen;
        const ScreenModel& screen = run.console.screen();
        for (int r = 1; r <= ScreenModel::ROWS; ++r)
            for (int c = 1; c <= ScreenModel::COLUMNS; ++c) seen.cells.push_back(screen.cell(c, r));
        seen.cursor_col = screen.cursor_column();
        seen.cursor_row = screen.cursor_row();
        seen.bells = screen.bell_count();
        seen.cursor_visible = screen.cursor_visible();
        seen.entry = run.panel().dictionary.index_entry;
        seen.section = run.panel().section_index;
        seen.item = run.panel().item_selected;
        seen.panel_mode = run.p.map.panel_mode;
        seen.pages = run.panel().pages;
        return seen;
    }
};

void expect_same(const Seen& got, const Seen& expected) {
    EXPECT_TRUE(got.cells == expected.cells) << "the screens differ";
    EXPECT_EQ(got.cursor_col, expected.cursor_col);
    EXPECT_EQ(got.cursor_row, expected.cursor_row);
    EXPECT_EQ(got.bells, expected.bells);
    EXPECT_EQ(got.cursor_visible, expected.cursor_visible);
    EXPECT_EQ(got.entry, expected.entry);
    EXPECT_EQ(got.section, expected.section);
    EXPECT_EQ(got.item, expected.item);
    EXPECT_EQ(got.panel_mode, expected.panel_mode);
    EXPECT_EQ(got.pages.item_rows, expected.pages.item_rows);
    EXPECT_EQ(got.pages.dict_page, expected.pages.dict_page);
    EXPECT_EQ(got.pages.dict_last_page, expected.pages.dict_last_page);
    EXPECT_EQ(got.pages.known_pages, expected.pages.known_pages);
    // The tables as far as they describe this section (entries past them
    // are left from longer sections before and never used).
    const auto used = static_cast<std::size_t>(expected.pages.known_pages);
    auto prefix = [used](const auto& table) { return std::vector(table.begin(), table.begin() + used); };
    EXPECT_EQ(prefix(got.pages.page_offset), prefix(expected.pages.page_offset));
    EXPECT_EQ(prefix(got.pages.page_lines), prefix(expected.pages.page_lines));
}

/// A search run to its end on random dictionaries, going on at every stop
/// (with CTRL + ROLL DOWN at one of them): what was seen at each stop and
/// at the end, on a console paced as asked (`one_in` < 0: not paced).
struct RecordedSearch {
    std::vector<Seen> at_stops;
    Seen at_end;
    KeyCode key_left = KEY_NONE;
};

RecordedSearch record_search(const std::string& pattern, int mode, int counted_at_stop,
                             int one_in, std::uint32_t seed) {
    RecordedSearch recorded;
    SearchRun run;
    if (one_in >= 0) run.console.pace(one_in, seed);
    run.p.text.compose_buffer.fill('\0');
    std::memcpy(run.p.text.compose_buffer.data(), pattern.data(), pattern.size());
    run.p.text.compose_length = static_cast<std::int16_t>(pattern.size());
    draw_input_line(run.p.con, run.p.text);
    std::vector<KeyCode> keys(300, KEY_CTRL_DOWN);
    keys[static_cast<std::size_t>(counted_at_stop)] = KEY_CTRL_PGDN;
    run.answer(keys);
    run.console.on_wait([&] { recorded.at_stops.push_back(Seen::of(run)); });
    search_dictionaries(run.p, mode);
    recorded.at_end = Seen::of(run);
    recorded.key_left = run.p.con.current_key;
    return recorded;
}

TEST_F(DictionarySearchTest, PassingOverPagesBetweenFramesStopsWhereShowingEveryPageStops) {
    RandomDictionary random(5);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Twelve random dictionaries (one missing, one without a header),
        // some of them with lone CR bytes; a text from one of them.
        std::string all;
        for (int entry = 0; entry < INDEX_ENTRY_COUNT; ++entry) {
            const std::string name = std::string(INDEX_NAMES_UTF8[entry]) + ".TWD";
            std::filesystem::remove(dir.path() / name);
            if (entry == round % INDEX_ENTRY_COUNT) continue;
            std::string bytes = random.file(1 + static_cast<int>(random.pick(5)), entry % 4 != 0);
            if (entry == (round + 5) % INDEX_ENTRY_COUNT) bytes = "no header\r\n" + bytes.substr(0, 40);
            dir.write(name, bytes);
            all += bytes;
        }
        std::string pattern = random.pattern_in(all);
        if (pattern.size() < 2) pattern += random.pattern_in(all).substr(0, 1);
        const int mode = round % 3 == 2 ? SEARCH_COUNTED : SEARCH_ALL;
        const int counted_at_stop = static_cast<int>(random.pick(6));

        const RecordedSearch shown = record_search(pattern, mode, counted_at_stop, -1, 0);
        ASSERT_LT(shown.at_stops.size(), 300u) << "a text found less often is needed";
        for (const int one_in : {0, 3}) {
            SCOPED_TRACE(one_in == 0 ? "no frame due" : "a frame due now and then");
            const RecordedSearch passed =
                record_search(pattern, mode, counted_at_stop, one_in, static_cast<std::uint32_t>(round));
            ASSERT_EQ(passed.at_stops.size(), shown.at_stops.size());
            for (std::size_t k = 0; k < shown.at_stops.size(); ++k) {
                SCOPED_TRACE("stop " + std::to_string(k));
                expect_same(passed.at_stops[k], shown.at_stops[k]);
            }
            expect_same(passed.at_end, shown.at_end);
            EXPECT_EQ(passed.key_left, shown.key_left);
            if (HasFailure()) return;
        }
    }
}

TEST_F(DictionarySearchTest, WithoutAFrameDueEscStopsWhereTheScanStandsAndTheStopsAreShown) {
    write_genkan_case();
    const int ka_match = KA_MATCH_PAGE * LIST_ROWS + KA_MATCH_ROW;
    const EscCase cases[] = {
        // The keyboard is looked at once for a page passed over.
        {"ESC at once", {KEY_ESC}, {KEY_DOWN}, A_ENTRY, 0, 0, 0},
        {"a letter, then ESC on the next page", {'x', KEY_ESC}, {KEY_LEFT}, A_ENTRY, 0, LIST_ROWS, 0},
        {"the match, with its beep", {}, {KEY_RIGHT}, KA_ENTRY, KA_MATCH_SECTION, ka_match, 1},
    };
    for (const EscCase& c : cases) {
        SCOPED_TRACE(c.name);
        SearchRun run;
        run.console.pace(0, 0);
        search_to_esc_stop(run, c);
        // The page of the stop is on the screen, its row highlighted.
        EXPECT_EQ(run.frame(), std::to_string(c.entry) + ":" + std::to_string(c.section) + ":" +
                                   std::to_string(c.item / LIST_ROWS + 1));
        // Only the opening of each dictionary offered a frame, no page.
        EXPECT_EQ(run.frames.size(), static_cast<std::size_t>(c.entry + 1));
    }
    // The found row is the one the page reader shows.
    SearchRun run;
    run.console.pace(0, 0);
    run.type_text("玄関");
    run.answer({KEY_RIGHT});
    search_dictionaries(run.p, SEARCH_ALL);
    EXPECT_EQ(run.list_row(KA_MATCH_ROW), "玄関収納");
}

}  // namespace
}  // namespace kobiran
