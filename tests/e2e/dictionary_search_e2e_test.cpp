// The search through all dictionaries in whole runs of the real program: a
// search that stops on a match, where Space takes the item and Enter places
// it; a search continued past its last match to its end in 図名; and the
// same through twelve dictionaries as large as the program reaches, whose
// pages the terminal is shown only as often as it has a frame due.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace kobiran::e2e {
namespace {

// Background colours.

const char* const DICTIONARY_NAMES[] = {"あ", "か", "さ", "た", "な",   "は",
                                        "ま", "や", "ら", "わ", "室名", "図名"};

class DictionarySearchRun : public KobiranRun {
  protected:
    void SetUp() override {
        write_file(dir.path() / "history.txt", dos_lines({DEFAULT_LINE, "窓"}));
        write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
        // Every dictionary beside the history file, where the run looks for
        // them: one section of its own; か with 玄関収納 in its third section
        // on its second page, row 2; 図名 with two sections, the second of two
        // pages.
        for (const char* name : DICTIONARY_NAMES)
            write_file(dir.path() / (std::string(name) + ".TWD"),
                       dos_lines({"/一般", "机", "椅子"}));
        std::vector<std::string> ka = {"/か0", "鍵", "/か1", "傘", "/か2"};
        for (int i = 1; i <= 21; ++i) ka.push_back("会議室" + std::to_string(i));
        ka.push_back("玄関収納");
        ka.push_back("会議室22");
        write_file(dir.path() / "か.TWD", dos_lines(ka));
        std::vector<std::string> titles = {"/平面", "平面図", "/詳細"};
        for (int i = 1; i <= 30; ++i) titles.push_back("詳細図" + std::to_string(i));
        write_file(dir.path() / "図名.TWD", dos_lines(titles));
    }
    std::string history() const { return read_file(dir.path() / "history.txt"); }
    std::string records() const { return read_file(dir.path() / "jwc_temp.txt"); }

    /// 玄関 typed on the input line, then CTRL + Down: the search stops on
    /// 玄関収納 (か, section 2, page 2, screen row 6) with a beep.
    static void search_to_the_match(TerminalSession& term) {
        ASSERT_TRUE(term.send("玄関"));
        ASSERT_TRUE(term.wait_for_text("文字入力：玄関")) << term.screen_text();
        ASSERT_TRUE(term.press(TerminalKey::down, MOD_CTRL));
        // A frame can reach the terminal in several pieces: the stop counts
        // as seen once its beep and the page indicator, written after the
        // highlight, have come too.
        ASSERT_TRUE(term.wait_for([&] {
            return term.text(11, 6, 8) == "玄関収納" &&
                   term.attributes(11, 6).background.index == GREEN &&
                   term.bell_count() == 1 && term.text(72, 24, 6) == " 2/60 ";
        })) << term.screen_text();
        EXPECT_EQ(term.bell_count(), 1);
        EXPECT_EQ(term.text(72, 24, 6), " 2/60 ");
        EXPECT_EQ(term.attributes(1, 5).background.index, CYAN);  // か chosen
        EXPECT_EQ(term.attributes(6, 6).background.index, CYAN);  // its section 2
        EXPECT_EQ(term.text(6, 6, 4), "か2 ");
        EXPECT_EQ(term.attributes(11, 5).background.index, CYAN);
        EXPECT_EQ(term.row_text(3), "文字入力：玄関");
    }
};

TEST_F(DictionarySearchRun, SpaceAtTheStopTakesTheFoundItemAndEnterPlacesIt) {
    auto term = start_ready();
    search_to_the_match(*term);
    if (HasFatalFailure()) return;

    // Space: the found item replaces the search text; the focus on the input line.
    ASSERT_TRUE(term->send(" "));
    ASSERT_TRUE(term->wait_for([&] {
        return term->row_text(3) == "文字入力：玄関収納" && term->cursor_visible() &&
               term->cursor_row() == 3 && term->cursor_column() == 19;
    })) << term->screen_text();
    EXPECT_EQ(term->attributes(11, 6).background.index, CYAN);

    // Enter on the input line places it and ends the run.
    ASSERT_TRUE(term->press(TerminalKey::enter));
    ASSERT_TRUE(exits_with(*term, 0));
    EXPECT_TRUE(user_modes(term->terminal_modes()));
    EXPECT_EQ(records(),
              "lyf\r\ncn3\r\n" + text_record("3.000000e+02", "玄関収納") + RESTORE_BLOCK);
    // The found item is the newest history line; the dictionary position
    // where the search stopped (か, section 2) is kept.
    EXPECT_EQ(history(), dos_lines({"#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 4 4 4 0 1 2",
                                    "玄関収納", "窓"}));
}

TEST_F(DictionarySearchRun, CtrlDownAfterTheLastMatchSearchesOnToTheEndOf図名AndBeeps) {
    auto term = start_ready();
    search_to_the_match(*term);
    if (HasFatalFailure()) return;

    // On: no other match, so the search ends in 図名's last section, on its
    // last page, with a beep and the focus back on the input line.
    ASSERT_TRUE(term->press(TerminalKey::down, MOD_CTRL));
    ASSERT_TRUE(term->wait_for([&] {
        return term->bell_count() == 2 && term->cursor_visible() && term->cursor_row() == 3 &&
               term->cursor_column() == 15;
    })) << term->screen_text();
    EXPECT_EQ(term->row_text(3), "文字入力：玄関");
    EXPECT_EQ(term->attributes(1, 15).background.index, CYAN);  // 図名 chosen
    EXPECT_EQ(term->attributes(1, 5).background.index, 7);      // か no more
    EXPECT_EQ(term->text(6, 5, 4), "詳細");
    EXPECT_EQ(term->attributes(6, 5).background.index, CYAN);  // its last section
    EXPECT_EQ(term->attributes(6, 4).background.index, 7);
    EXPECT_EQ(term->text(11, 4, 8), "詳細図20");
    EXPECT_EQ(term->text(72, 24, 6), " 2/60 ");
    for (int row = 4; row <= 23; ++row)
        EXPECT_NE(term->attributes(11, row).background.index, GREEN) << row;

    // The text is still there: Enter places it.
    ASSERT_TRUE(term->press(TerminalKey::enter));
    ASSERT_TRUE(exits_with(*term, 0));
    EXPECT_EQ(records(), "lyf\r\ncn3\r\n" + text_record("3.000000e+02", "玄関") + RESTORE_BLOCK);
}

/// Twelve dictionaries of 20 sections of 60 full pages; the only 玄関 in ら
/// (entry 8), section 13, page 42, row 7.
class LargeDictionarySearchRun : public KobiranRun {
  protected:
    static constexpr int ITEMS = 60 * 20 - 1;  // the header takes the first row
    void SetUp() override {
        write_file(dir.path() / "history.txt", dos_lines({DEFAULT_LINE, "窓"}));
        write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
        for (int entry = 0; entry < 12; ++entry) {
            std::vector<std::string> lines;
            for (int s = 0; s < 20; ++s) {
                lines.push_back("/s" + std::to_string(100 + s).substr(1));
                for (int i = 0; i < ITEMS; ++i) {
                    const bool match = entry == 8 && s == 13 && i == 41 * 20 + 7 - 1;
                    lines.push_back(match ? "玄関ポーチ" : item(s, i));
                }
            }
            write_file(dir.path() / (std::string(DICTIONARY_NAMES[entry]) + ".TWD"), dos_lines(lines));
        }
    }
    static std::string item(int section, int i) {
        static const char* const stems[] = {"会議室", "木製扉 W900xH2000", "鋼製建具 SD-",
                                            "平面詳細図 S=1/50"};
        return std::string(stems[i % 4]) + " " + std::to_string(section) + "-" + std::to_string(i);
    }
    /// The list panel's screen row, trailing blanks cut.
    static std::string list_row(TerminalSession& term, int row) {
        std::string text = term.text(11, row, 67);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
};

TEST_F(LargeDictionarySearchRun, StopsOnTheOnlyMatchWithItsPageAndEndsOnTheLastPageOf図名) {
    auto term = start_ready();
    ASSERT_TRUE(term->send("玄関"));
    ASSERT_TRUE(term->wait_for_text("文字入力：玄関")) << term->screen_text();
    ASSERT_TRUE(term->press(TerminalKey::down, MOD_CTRL));
    // The stop: ら and its section 13 chosen, page 42 with row 7 highlighted.
    ASSERT_TRUE(term->wait_for([&] {
        return term->text(11, 11, 10) == "玄関ポーチ" &&
               term->attributes(11, 11).background.index == GREEN && term->bell_count() == 1 &&
               term->text(72, 24, 6) == "42/60 ";
    })) << term->screen_text();
    EXPECT_EQ(term->attributes(1, 12).background.index, CYAN);  // ら chosen
    EXPECT_EQ(term->attributes(6, 17).background.index, CYAN);  // its section 13
    EXPECT_EQ(term->text(6, 17, 4), "s13 ");
    // The rows around it are those of that page.
    EXPECT_EQ(list_row(*term, 4), item(13, 41 * 20 - 1));
    EXPECT_EQ(list_row(*term, 12), item(13, 41 * 20 + 7));
    for (int row = 4; row <= 23; ++row) {
        if (row == 11) continue;
        EXPECT_EQ(term->attributes(11, row).background.index, CYAN) << row;
    }

    // On: nothing more, so the search ends on the last page of 図名's last
    // section with the second beep and the focus back on the input line.
    ASSERT_TRUE(term->press(TerminalKey::down, MOD_CTRL));
    ASSERT_TRUE(term->wait_for([&] {
        return term->bell_count() == 2 && term->cursor_visible() && term->cursor_row() == 3 &&
               term->text(72, 24, 6) == "60/60 ";
    })) << term->screen_text();
    EXPECT_EQ(term->attributes(1, 15).background.index, CYAN);  // 図名 chosen
    EXPECT_EQ(term->attributes(1, 12).background.index, 7);     // ら no more
    EXPECT_EQ(term->text(6, 23, 4), "s19 ");
    EXPECT_EQ(term->attributes(6, 23).background.index, CYAN);
    EXPECT_EQ(list_row(*term, 4), item(19, 59 * 20 - 1));
    EXPECT_EQ(list_row(*term, 23), item(19, ITEMS - 1));
    for (int row = 4; row <= 23; ++row)
        EXPECT_NE(term->attributes(11, row).background.index, GREEN) << row;
    EXPECT_EQ(term->row_text(3), "文字入力：玄関");

    ASSERT_TRUE(term->press(TerminalKey::enter));
    ASSERT_TRUE(exits_with(*term, 0));
}

}  // namespace
}  // namespace kobiran::e2e
