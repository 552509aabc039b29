#include "keys/filter_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compose/dictionary_fixture.h"
#include "compose/input_line.h"
#include "console/screen_output.h"
#include "fake_command_interpreter.h"
#include "fake_console.h"
#include "keys/program.h"
#include "navigation/line_editing.h"
#include "temp_dir.h"

namespace kobiran {
namespace {

constexpr int GREEN = 2;
constexpr int YELLOW = 3;

const std::string SETTINGS_LINE = "#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 4 4 4 0 0 0";

/// The filter of a program on the fake console, its files in the current
/// directory; keys handed to it as the main loop hands them.
class FilterPanelTest : public ::testing::Test {
  protected:
    void write_history(const std::vector<std::string>& utf8_lines) {
        std::vector<std::string> lines = {SETTINGS_LINE};
        lines.insert(lines.end(), utf8_lines.begin(), utf8_lines.end());
        dir.write("history.txt", sjis_dos_file(lines));
        p.history.data_dir = "";
        p.history.history_path = "history.txt";
        p.history_list.history_base_offset = 0;
        p.history_list.history_page_offset[0] = static_cast<std::int32_t>(SETTINGS_LINE.size() + 2);
        draw_input_line(p.con, p.text);
    }
    FilterStep key(KeyCode code) {
        p.con.current_key = code;
        p.con.key_from_mouse = 0;
        return filter_before_key(p, f);
    }
    /// Typed on the input line as the main loop types it.
    void type(const std::string& utf8) {
        const std::string sjis = utf8_to_cp932(utf8);
        for (std::size_t k = 0; k < sjis.size();) {
            const auto b = static_cast<unsigned char>(sjis[k]);
            const bool two = is_sjis_lead(b);
            const KeyCode code =
                two ? static_cast<KeyCode>(b << 8 | static_cast<unsigned char>(sjis[k + 1])) : b;
            k += two ? 2 : 1;
            p.con.current_key = code;
            ASSERT_EQ(filter_before_key(p, f), FilterStep::pass_on);
            insert_char_at_caret(p.text, code);
            draw_input_line(p.con, p.text);
            filter_after_key(p.con, f, p.text);
        }
    }
    /// BS on the input line, as the main loop handles it.
    void backspace() {
        p.con.current_key = KEY_BS;
        ASSERT_EQ(filter_before_key(p, f), FilterStep::pass_on);
        backspace_at_caret(p.con, p.text, p.map);
        filter_after_key(p.con, f, p.text);
    }
    /// The hits on show as "source:item".
    std::vector<std::string> shown_hits() const {
        std::vector<std::string> out;
        for (const FilterHit& h : f.hits.hits)
            out.push_back(std::to_string(h.source) + ":" + std::to_string(h.item));
        return out;
    }
    const ScreenModel& screen() const { return console.screen(); }
    /// Row 24 from column 30 to 78, without its leading blanks.
    std::string status() const {
        const std::string row = screen().utf8(FILTER_STATUS_COLUMN, 24, 49);
        return row.substr(row.find_first_not_of(' '));
    }

    TempDir dir;
    CurrentDirectory here{dir.path()};
    FakeConsole console;
    FakeCommandInterpreter interpreter;
    Program p{console, interpreter, system_files()};
    FilterPanel f{system_files()};
};

TEST_F(FilterPanelTest, AHitLongerThanItsRowIsCutOnACharacterAndItsSourceStaysInView) {
    std::string long_line = "a";
    for (int i = 0; i < 40; ++i) long_line += "窓";
    write_history({long_line, "窓"});
    ASSERT_EQ(key(KEY_TAB), FilterStep::took_key);
    type("窓");
    // 1 + 27 x 2 columns of text, the cut mark, a blank, the source.
    std::string shown = "a";
    for (int i = 0; i < 27; ++i) shown += "窓";
    EXPECT_EQ(screen().utf8(11, 4, 57), shown + "…");
    EXPECT_EQ(screen().utf8(68, 4, 10), "      履歴");
    EXPECT_EQ(screen().utf8(11, 5, 67), "窓" + std::string(61, ' ') + "履歴");
    EXPECT_EQ(screen().attributes(11, 4).background, YELLOW);  // the first hit, for Enter
    EXPECT_EQ(screen().attributes(11, 5).background, GREEN);
}

TEST_F(FilterPanelTest, AHitIsCutOnlyWhenItDoesNotFitItsColumnsAndNeverInACharacter) {
    // The text has 57 columns (11..67): hits as wide, one column narrower
    // and one wider, in one-byte and two-byte characters.
    const auto kanji = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "窓";
        return s;
    };
    const std::string a = "a";
    struct Case {
        std::string line;
        std::string shown;  // columns 11..67
    };
    const std::vector<Case> cases = {
        {"窓" + std::string(55, 'a'), "窓" + std::string(55, 'a')},
        {"窓" + std::string(54, 'a'), "窓" + std::string(54, 'a') + " "},
        {"窓" + std::string(56, 'a'), "窓" + std::string(53, 'a') + "…"},
        {a + kanji(28), a + kanji(28)},
        {kanji(28), kanji(28) + " "},
        {kanji(29), kanji(27) + "… "},
        {a + kanji(28) + a, a + kanji(27) + "…"},
    };
    std::vector<std::string> lines;
    for (const Case& c : cases) lines.push_back(c.line);
    write_history(lines);
    key(KEY_TAB);
    type("窓");
    for (std::size_t k = 0; k < cases.size(); ++k) {
        EXPECT_EQ(screen().utf8(11, 4 + static_cast<int>(k), 67),
                  cases[k].shown + std::string(6, ' ') + "履歴")
            << k;
    }
}

TEST_F(FilterPanelTest, ASourceLabelEndsInTheLastColumnWhateverItsSectionName) {
    write_history({"窓"});
    dir.write("か.TWD", sjis_dos_file({"/A", "窓a", "/共", "窓b", "/共用", "窓c", "/A共", "窓d"}));
    key(KEY_TAB);
    type("窓");
    EXPECT_EQ(screen().utf8(68, 5, 10), "      か/A");
    EXPECT_EQ(screen().utf8(68, 6, 10), "     か/共");
    EXPECT_EQ(screen().utf8(68, 7, 10), "   か/共用");
    EXPECT_EQ(screen().utf8(68, 8, 10), "    か/A共");
}

TEST_F(FilterPanelTest, AHitWiderThanTheListRowIsTakenWithoutItsLineEnd) {
    // Rows wider than 66 columns keep their line feed once drawn; the text
    // taken from a hit never holds it, only as much of the row as the
    // composed text takes (66 bytes).
    const std::string history_line = "窓" + std::string(70, 'h');
    const std::string item = "窓" + std::string(70, 'd');
    const auto taken = [](const std::string& line) { return utf8_to_cp932(line).substr(0, 66); };
    write_history({history_line});
    dir.write("室名.TWD", sjis_dos_file({"/共用", item}));
    key(KEY_TAB);
    type("窓");
    ASSERT_EQ(status(), "Filter: 2 hits  1/1 ");
    key(KEY_DOWN);
    ASSERT_EQ(key(KEY_SPACE), FilterStep::took_key);
    EXPECT_EQ(std::string(p.text.compose_buffer.data()), taken(history_line));
    EXPECT_EQ(status(), "Filter: 1 hit  1/1 ");  // the hits of the text taken

    clear_composed_text(p.text);
    draw_input_line(p.con, p.text);
    type("窓d");
    key(KEY_DOWN);
    ASSERT_EQ(key(KEY_ENTER), FilterStep::ends_run);
    EXPECT_EQ(std::string(p.text.compose_buffer.data()), taken(item));
}

TEST_F(FilterPanelTest, AnEditItemWiderThanTheListRowOpensItsDictionaryAtIt) {
    write_history({"窓"});
    const std::string edit_item = "Edit " + std::string(70, 'e');
    dir.write("か.TWD", sjis_dos_file({"/設定", "机", edit_item}));
    key(KEY_TAB);
    type("eee");
    key(KEY_DOWN);
    EXPECT_EQ(key(KEY_ENTER), FilterStep::pass_on);
    EXPECT_EQ(p.map.panel_mode, PanelMode::dictionary);
    EXPECT_EQ(p.dictionary_panel.item_selected, 2);
    EXPECT_EQ(p.con.cursor.row, 6);
    EXPECT_EQ(screen().attributes(11, 6).background, GREEN);
}

TEST_F(FilterPanelTest, WithoutAnyDictionaryTheHistoryAloneIsLookedThroughAndRow24SaysSo) {
    write_history({"会議室A", "窓"});
    key(KEY_TAB);
    type("会議");
    EXPECT_EQ(status(), "Filter: history only, 1 hit  1/1 ");
    EXPECT_EQ(screen().utf8(11, 4, 7), "会議室A");

    dir.write("室名.TWD", sjis_dos_file({"/共用", "会議室"}));
    key(KEY_TAB);  // off, and on again: the new file is read
    key(KEY_TAB);
    EXPECT_EQ(status(), "Filter: 2 hits  1/1 ");
    EXPECT_EQ(screen().utf8(11, 5, 6), "会議室");
    EXPECT_EQ(screen().utf8(69, 5, 9), "室名/共用");
}

TEST_F(FilterPanelTest, HitsArePagedAsTheHistoryListIs) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 25; ++i) lines.push_back("窓" + std::to_string(i));
    write_history(lines);
    key(KEY_TAB);
    type("窓");
    EXPECT_EQ(status(), "Filter: history only, 25 hits  1/2 ");
    ASSERT_EQ(key(KEY_DOWN), FilterStep::took_key);
    EXPECT_EQ(screen().attributes(11, 4).background, YELLOW);
    EXPECT_FALSE(screen().cursor_visible());
    for (int i = 0; i < 19; ++i) key(KEY_DOWN);
    EXPECT_EQ(p.con.cursor.row, 23);
    key(KEY_DOWN);  // the last row: the focus stays
    EXPECT_EQ(p.con.cursor.row, 23);
    EXPECT_EQ(screen().utf8(11, 23, 4), "窓20");

    // Right: the next page, the focus on the last hit there.
    key(KEY_RIGHT);
    EXPECT_EQ(status(), "Filter: history only, 25 hits  2/2 ");
    EXPECT_EQ(p.con.cursor.row, 8);
    EXPECT_EQ(screen().utf8(11, 8, 4), "窓25");
    EXPECT_EQ(screen().attributes(11, 8).background, YELLOW);
    EXPECT_EQ(screen().utf8(11, 9, 67), std::string(67, ' '));
    key(KEY_DOWN);  // no hit below the last
    EXPECT_EQ(p.con.cursor.row, 8);
    const int bells = screen().bell_count();
    key(KEY_RIGHT);  // no page after the last
    EXPECT_EQ(screen().bell_count(), bells + 1);
    key(KEY_LEFT);
    EXPECT_EQ(status(), "Filter: history only, 25 hits  1/2 ");
    EXPECT_EQ(p.con.cursor.row, 8);
    EXPECT_EQ(screen().utf8(11, 8, 3), "窓5");

    // Up from the first row: back to the input line, the text as typed.
    for (int i = 0; i < 4; ++i) key(KEY_UP);
    EXPECT_EQ(p.con.cursor.row, 4);
    key(KEY_UP);
    EXPECT_EQ(p.con.cursor.row, 3);
    EXPECT_TRUE(screen().cursor_visible());
    // The hit stays highlighted: Enter there would take it.
    EXPECT_EQ(screen().attributes(11, 4).background, YELLOW);
    EXPECT_EQ(screen().attributes(11, 5).background, GREEN);
    EXPECT_EQ(f.highlighted, 0);
}

TEST_F(FilterPanelTest, DownFromTheInputLineGoesToTheFirstHitOfThePageOnShow) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 25; ++i) lines.push_back("窓" + std::to_string(i));
    write_history(lines);
    key(KEY_TAB);
    type("窓");
    key(KEY_DOWN);
    key(KEY_RIGHT);
    ASSERT_EQ(status(), "Filter: history only, 25 hits  2/2 ");
    key(KEY_UP);
    ASSERT_EQ(p.con.cursor.row, 3);
    EXPECT_EQ(status(), "Filter: history only, 25 hits  2/2 ");
    key(KEY_DOWN);
    EXPECT_EQ(p.con.cursor.row, 4);
    EXPECT_EQ(screen().utf8(11, 4, 4), "窓21");
    EXPECT_EQ(screen().attributes(11, 4).background, YELLOW);
    ASSERT_EQ(key(KEY_SPACE), FilterStep::took_key);
    EXPECT_EQ(std::string(p.text.compose_buffer.data()), utf8_to_cp932("窓21"));
}

TEST_F(FilterPanelTest, AnEmptyTextShowsTheHistoryList) {
    write_history({"会議室A", "窓"});
    key(KEY_TAB);
    EXPECT_EQ(screen().utf8(11, 4, 67), "会議室A" + std::string(60, ' '));
    EXPECT_EQ(screen().utf8(11, 5, 2), "窓");
    EXPECT_EQ(screen().attributes(11, 6).background, GREEN);
    EXPECT_EQ(screen().utf8(72, 24, 6), " 1/30 ");
    // No hit is highlighted; row 24 and the header say that the filter is
    // on, before any key is typed, and how to leave it.
    EXPECT_EQ(screen().attributes(11, 4).background, GREEN);
    EXPECT_EQ(f.highlighted, -1);
    EXPECT_EQ(status(), "Filter on: type to find, Tab leaves        1/30  ");
    EXPECT_EQ(screen().utf8(1, 4, 9), " Filter  ");
    EXPECT_EQ(screen().utf8(1, 5, 9), " Tab:off ");
    EXPECT_EQ(screen().attributes(1, 4).background, YELLOW);
    // Leaving: the header's cells as they were.
    key(KEY_TAB);
    EXPECT_EQ(screen().utf8(1, 4, 9), std::string(9, ' '));
    EXPECT_EQ(screen().utf8(1, 24, 78), std::string(78, ' '));
}

TEST_F(FilterPanelTest, TabDoesNothingDuringAPickOnTheSettingsRowOrInTheEditorChoice) {
    write_history({"窓"});
    const auto tab_changes_nothing = [&](const char* where) {
        console.take_output();
        EXPECT_EQ(key(KEY_TAB), FilterStep::took_key) << where;
        EXPECT_FALSE(f.on) << where;
        EXPECT_EQ(console.output(), "") << where;
    };
    p.map.text_line_count = 2;
    locate(p.con, 11, 6);
    tab_changes_nothing("a pick");
    EXPECT_EQ(p.map.text_line_count, 2);  // the pick goes on
    p.map.text_line_count = 0;
    locate(p.con, 13, 2);
    tab_changes_nothing("the settings row");
    p.map.panel_mode = PanelMode::editor_choice;
    locate(p.con, 11, 6);
    tab_changes_nothing("the editor choice");
}

TEST_F(FilterPanelTest, AMacroIsAppliedInPlaceAndAnEditItemOpensItsDictionaryThere) {
    write_history({"窓"});
    dir.write("か.TWD", sjis_dos_file({"/設定", "!!x7 mouse", "机", "Edit mouse notes"}));
    key(KEY_TAB);
    type("mouse");
    EXPECT_EQ(status(), "Filter: 2 hits  1/1 ");

    // The macro: applied, nothing taken, the focus stays on it.
    key(KEY_DOWN);
    EXPECT_EQ(key(KEY_SPACE), FilterStep::took_key);
    EXPECT_EQ(p.con.mouse.mouse_x_step, 7);
    EXPECT_EQ(std::string(p.text.compose_buffer.data()), "mouse");
    EXPECT_TRUE(f.on);
    EXPECT_EQ(p.con.cursor.row, 4);

    // The Edit item: the dictionary view at it, under the focus, for the
    // key to act there as always.
    key(KEY_DOWN);
    EXPECT_EQ(key(KEY_ENTER), FilterStep::pass_on);
    EXPECT_FALSE(f.on);
    EXPECT_EQ(p.map.panel_mode, PanelMode::dictionary);
    EXPECT_EQ(p.dictionary_panel.dictionary.index_entry, 1);
    EXPECT_EQ(p.dictionary_panel.item_selected, 3);
    EXPECT_EQ(p.con.cursor.row, 7);
    EXPECT_EQ(p.con.cursor.col, 11);
    EXPECT_EQ(screen().utf8(11, 7, 16), "Edit mouse notes");
    EXPECT_EQ(screen().attributes(11, 7).background, GREEN);  // an item under the focus
    EXPECT_EQ(screen().utf8(72, 24, 6), " 1/60 ");
}

TEST_F(FilterPanelTest, EnterOnTheInputLineTakesTheHighlightedHitAsEnterOnItDoes) {
    std::vector<std::string> lines = {"会議室A"};
    for (int i = 1; i <= 24; ++i) lines.push_back("会議" + std::to_string(i));
    write_history(lines);
    dir.write("か.TWD", sjis_dos_file({"/会議", "大会議室"}));
    struct Case {
        const char* keys;       // D Down, U Up, R Right, S Space
        FilterStep enter_step;  // what Enter then does
        const char* text;       // the composed text after it
    };
    const Case cases[] = {
        {"", FilterStep::ends_run, "会議室A"},        // the first hit, at once
        {"DDD", FilterStep::ends_run, "会議2"},       // Enter on a hit
        {"DDDUUU", FilterStep::ends_run, "会議室A"},  // up to the input line again
        {"DRU", FilterStep::ends_run, "会議20"},      // the highlight went to page 2
        {"DRUD", FilterStep::ends_run, "会議20"},     // Down goes onto it again
        {"DDS", FilterStep::pass_on, "会議1"},        // Space took it: Enter places it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        key(KEY_ESC);
        clear_composed_text(p.text);
        draw_input_line(p.con, p.text);
        ASSERT_EQ(key(KEY_TAB), FilterStep::took_key);
        type("会議");
        EXPECT_EQ(status(), "Filter: 26 hits  1/2 ");
        EXPECT_EQ(screen().attributes(11, 4).background, YELLOW);
        for (const char* k = c.keys; *k != '\0'; ++k) {
            const KeyCode code = *k == 'D'   ? KEY_DOWN
                                 : *k == 'U' ? KEY_UP
                                 : *k == 'R' ? KEY_RIGHT
                                             : KEY_SPACE;
            ASSERT_EQ(key(code), FilterStep::took_key);
        }
        EXPECT_EQ(key(KEY_ENTER), c.enter_step);
        EXPECT_EQ(utf8_of(p.text.compose_buffer.data()), c.text);
    }
    // Space then Enter on the input line: no hit is highlighted, the hits
    // of the text taken are on show.
    EXPECT_EQ(f.highlighted, -1);
    EXPECT_EQ(screen().attributes(11, 4).background, GREEN);
    EXPECT_EQ(status(), "Filter: 11 hits  1/1 ");
}

TEST_F(FilterPanelTest, WithNoHitEnterPlacesTheTextAsTypedAndRow24SaidSo) {
    write_history({"会議室A"});
    key(KEY_TAB);
    type("会議x");
    // Too long with "history only": that word gives way.
    EXPECT_EQ(status(), "Filter: 0 hits: Enter places the text as typed");
    EXPECT_EQ(screen().utf8(11, 4, 67), std::string(67, ' '));
    EXPECT_EQ(key(KEY_DOWN), FilterStep::took_key);  // nowhere to go
    EXPECT_EQ(p.con.cursor.row, 3);
    EXPECT_EQ(key(KEY_ENTER), FilterStep::pass_on);  // the main loop places the text
    EXPECT_EQ(utf8_of(p.text.compose_buffer.data()), "会議x");
}

TEST_F(FilterPanelTest, AKeyThatTypesOnAHitGoesToTheInputLine) {
    write_history({"会議室A", "会議室B", "会議"});
    key(KEY_TAB);
    type("会");
    key(KEY_DOWN);
    key(KEY_DOWN);
    ASSERT_EQ(f.selected, 1);
    // A key with nothing to do on a hit stays there.
    EXPECT_EQ(key(KEY_INS), FilterStep::took_key);
    EXPECT_EQ(f.selected, 1);
    // A character: the focus on the input line at the caret, the key typed
    // there, the hits of the new text with the first one highlighted.
    type("議室");
    EXPECT_EQ(utf8_of(p.text.compose_buffer.data()), "会議室");
    EXPECT_EQ(p.con.cursor.row, 3);
    EXPECT_EQ(p.con.cursor.col, 17);
    EXPECT_TRUE(screen().cursor_visible());
    EXPECT_EQ(status(), "Filter: history only, 2 hits  1/1 ");
    EXPECT_EQ(f.highlighted, 0);
    EXPECT_EQ(screen().attributes(11, 4).background, YELLOW);
    EXPECT_EQ(screen().attributes(11, 5).background, GREEN);
    // BS on a hit: handed on to the input line, where it deletes.
    key(KEY_DOWN);
    key(KEY_DOWN);
    EXPECT_EQ(key(KEY_BS), FilterStep::pass_on);
    EXPECT_EQ(p.con.cursor.row, 3);
    EXPECT_EQ(f.selected, -1);
}

TEST_F(FilterPanelTest, ATextFromSeveralPlacesIsOneHitWithAllItsLabels) {
    write_history({"会議室", "窓"});
    dir.write("か.TWD", sjis_dos_file({"/会議", "会議室", "大会議室"}));
    dir.write("室名.TWD", sjis_dos_file({"/共用", "会議室"}));
    key(KEY_TAB);
    type("会議");
    EXPECT_EQ(status(), "Filter: 2 hits  1/1 ");
    const std::string labels = "履歴 か/会議 室名/共用";
    EXPECT_EQ(screen().utf8(11, 4, 67),
              "会議室" + std::string(67 - 6 - 22, ' ') + labels);
    EXPECT_EQ(screen().utf8(11, 5, 67), "大会議室" + std::string(67 - 8 - 7, ' ') + "か/会議");
    // Taken, it is its text, from the first place it was found.
    EXPECT_EQ(key(KEY_ENTER), FilterStep::ends_run);
    EXPECT_EQ(utf8_of(p.text.compose_buffer.data()), "会議室");
}

TEST_F(FilterPanelTest, ANoticeOnRow24GoesAtTheNextKey) {
    write_history({"窓"});
    // A notice of the first screen: it stays as the filter opens, and goes
    // once the user goes on.
    locate(p.con, 3, 24);
    put_text(p.con, "StartUp: Dictionary");
    draw_input_line(p.con, p.text);
    key(KEY_TAB);
    EXPECT_EQ(screen().utf8(3, 24, 19), "StartUp: Dictionary");
    type("x");
    EXPECT_EQ(screen().utf8(1, 24, 29), std::string(29, ' '));

    // The filter's own: an item with a character that has no Shift-JIS form.
    dir.write("図名.TWD", "/平面\r\n窓\xF0\x9F\x98\x80\r\n");
    key(KEY_TAB);
    clear_composed_text(p.text);
    draw_input_line(p.con, p.text);
    key(KEY_TAB);
    type("窓");
    key(KEY_DOWN);
    key(KEY_DOWN);
    EXPECT_EQ(key(KEY_ENTER), FilterStep::took_key);  // refused
    EXPECT_NE(screen().utf8(1, 24, 29).find("U+1F600"), std::string::npos)
        << screen().utf8(1, 24, 29);
    EXPECT_EQ(status(), "Filter: 2 hits  1/1 ");
    key(KEY_UP);
    EXPECT_EQ(screen().utf8(1, 24, 29), std::string(29, ' '));
    EXPECT_EQ(f.selected, 0);
}

TEST_F(FilterPanelTest, BackspaceBringsBackTheHitsOfTheShorterTextAsAFreshSearchFindsThem) {
    write_history({"会議室A", "会議", "窓"});
    dir.write("か.TWD", sjis_dos_file({"/会議", "大会議室", "会館"}));
    key(KEY_TAB);
    std::vector<std::vector<std::string>> typed_on;
    for (const char* c : {"会", "議", "室"}) {
        type(c);
        typed_on.push_back(shown_hits());
    }
    ASSERT_EQ(typed_on[0].size(), 4u);
    ASSERT_EQ(typed_on[2].size(), 2u);
    backspace();
    EXPECT_EQ(shown_hits(), typed_on[1]);
    EXPECT_EQ(status(), "Filter: 3 hits  1/1 ");
    EXPECT_EQ(screen().utf8(11, 6, 8), "大会議室");
    backspace();
    EXPECT_EQ(shown_hits(), typed_on[0]);
    EXPECT_EQ(screen().utf8(11, 7, 4), "会館");
    EXPECT_EQ(f.highlighted, 0);

    // A file changed: hits found before it are not brought back.
    type("議");
    key(KEY_TAB);
    dir.write("か.TWD", sjis_dos_file({"/会議", "会議机", "大会議室", "会館"}));
    key(KEY_TAB);
    type("室");
    backspace();
    FilterIndex fresh{system_files()};
    fresh.refresh("history.txt", static_cast<std::int64_t>(SETTINGS_LINE.size() + 2), "");
    FilterHits expected;
    fresh.find(utf8_to_cp932("会議"), expected);
    std::vector<std::string> listed;
    for (const FilterHit& h : expected.hits)
        listed.push_back(std::to_string(h.source) + ":" + std::to_string(h.item));
    EXPECT_EQ(shown_hits(), listed);
    EXPECT_EQ(listed.size(), 4u);
}

TEST_F(FilterPanelTest, FilesReadAheadInIdleStepsAreNotReadAgainByTab) {
    write_history({"会議室A", "窓"});
    dir.write("か.TWD", sjis_dos_file({"/会議", "会議室A", "大会議室"}));
    dir.write("室名.TWD", sjis_dos_file({"/共用", "会議室A"}));
    int steps = 0;
    while (!f.prepared) {
        // A step reads one file at most.
        const std::uint64_t before = f.index.reading();
        prepare_filter(p, f);
        ASSERT_LE(f.index.reading(), before + 1);
        ASSERT_LT(++steps, 100);
    }
    // Every file was looked for (read, or found missing).
    const std::uint64_t read = f.index.reading();
    EXPECT_EQ(read, static_cast<std::uint64_t>(FILTER_SOURCE_COUNT));
    EXPECT_GT(steps, FILTER_SOURCE_COUNT);
    key(KEY_TAB);
    EXPECT_EQ(f.index.reading(), read);
    type("会議");
    EXPECT_EQ(status(), "Filter: 2 hits  1/1 ");
    EXPECT_EQ(screen().utf8(11, 4, 67), "会議室A" + std::string(38, ' ') + "履歴 か/会議 室名/共用");

    // A file changed after the idle steps: Tab reads it again.
    key(KEY_TAB);
    dir.write("室名.TWD", sjis_dos_file({"/共用", "大会議室", "会議"}));
    key(KEY_TAB);
    EXPECT_EQ(f.index.reading(), read + 1);
    EXPECT_EQ(status(), "Filter: 3 hits  1/1 ");
    EXPECT_EQ(screen().utf8(11, 5, 67), "大会議室" + std::string(67 - 8 - 17, ' ') + "か/会議 室名/共用");
}

}  // namespace
}  // namespace kobiran
