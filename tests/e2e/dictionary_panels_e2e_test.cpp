// The dictionary panels in whole runs of the real program: the typical run
// from the index to a placed text, paging a long section forward and back,
// Home to the bookmark, the start-up view switched on and used by the next
// run, and a dictionary file that is missing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace kobiran::e2e {
namespace {

// Background colours.

using Lines = std::vector<std::string>;

void press(TerminalSession& term, TerminalKey key, int times = 1) {
    for (int i = 0; i < times; ++i) ASSERT_TRUE(term.press(key));
}

Lines numbered(const std::string& stem, int from, int to) {
    Lines lines;
    for (int k = from; k <= to; ++k) lines.push_back(stem + std::to_string(k));
    return lines;
}

Lines operator+(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// 室名: two sections; Right from its index row (14) lands on the last.
const Lines ROOM_NAMES = {"/和室", "六畳", "八畳", "/事務室", "応接室", "会議室", "役員室"};
// 図名: three sections, the second long enough for three pages.
const Lines DRAWING_TITLES = Lines{"/平面", "平面図", "/設備"} + numbered("設備図", 1, 50) +
                             Lines{"/詳細", "詳細図", "矩計図"};

class DictionaryPanelsRun : public KobiranRun {
  protected:
    void SetUp() override {
        write_file(dir.path() / "history.txt", dos_lines({DEFAULT_LINE, "窓", "床"}));
        write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
        write_file(dir.path() / "室名.TWD", dos_lines(ROOM_NAMES));
        write_file(dir.path() / "図名.TWD", dos_lines(DRAWING_TITLES));
    }
    std::string history() const { return read_file(dir.path() / "history.txt"); }
    std::string records() const { return read_file(dir.path() / "jwc_temp.txt"); }

    /// Rows 4 to 23 of the list panel, trailing blanks cut.
    static Lines list_rows(const TerminalSession& term) {
        Lines rows;
        for (int row = 4; row <= 23; ++row) {
            std::string text = term.text(11, row, 67);
            rows.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
        }
        return rows;
    }
    /// From the empty input line: Left to the index, Down to `entry`.
    static void to_index_entry(TerminalSession& term, int entry) {
        press(term, TerminalKey::left);
        ASSERT_TRUE(term.wait_for([&] { return background(term, 1, 4) == MAGENTA; }))
            << term.screen_text();
        press(term, TerminalKey::down, entry);
        ASSERT_TRUE(term.wait_for([&] { return background(term, 1, 4 + entry) == MAGENTA; }))
            << term.screen_text();
    }
};

TEST_F(DictionaryPanelsRun, TheTypicalRunFromTheIndexToAPlacedText) {
    auto term = start_ready();
    to_index_entry(*term, 10);
    if (HasFatalFailure()) return;
    EXPECT_EQ(term->text(1, 14, 4), "室名");

    // Right opens 室名 and shows its sections; the focus on the last, row 5.
    press(*term, TerminalKey::right);
    ASSERT_TRUE(term->wait_for([&] { return background(*term, 6, 5) == RED; }))
        << term->screen_text();
    EXPECT_EQ(term->text(6, 4, 4), "和室");
    EXPECT_EQ(term->text(6, 5, 4), "事務");  // the first 4 bytes of the label
    EXPECT_EQ(background(*term, 1, 14), CYAN);
    EXPECT_EQ(term->text(11, 4, 7), "/事務室");
    EXPECT_EQ(term->text(72, 24, 6), " 1/60 ");

    // Right into the items on the same row, Down to 会議室.
    press(*term, TerminalKey::right);
    ASSERT_TRUE(term->wait_for([&] { return background(*term, 11, 5) == GREEN; }))
        << term->screen_text();
    EXPECT_EQ(term->text(11, 5, 6), "応接室");
    press(*term, TerminalKey::down);
    ASSERT_TRUE(term->wait_for([&] { return background(*term, 11, 6) == GREEN; }))
        << term->screen_text();
    EXPECT_EQ(term->text(11, 6, 6), "会議室");

    // Space inserts it and returns to the input line; 1 is typed.
    ASSERT_TRUE(term->send(" "));
    ASSERT_TRUE(term->wait_for_text("文字入力：会議室")) << term->screen_text();
    ASSERT_TRUE(term->wait_for([&] { return term->cursor_visible() && term->cursor_row() == 3; }));
    ASSERT_TRUE(term->send("1"));
    ASSERT_TRUE(term->wait_for_text("文字入力：会議室1"));
    press(*term, TerminalKey::enter);

    ASSERT_TRUE(exits_with(*term, 0));
    EXPECT_EQ(records(), "lyf\r\ncn3\r\n" + text_record("3.000000e+02", "会議室1") + RESTORE_BLOCK);
    // The settings line keeps the dictionary shown last: 室名, section 1.
    EXPECT_EQ(history(), dos_lines({"#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 4 4 4 0 10 1",
                                    "会議室1", "窓", "床"}));
}

TEST_F(DictionaryPanelsRun, PagingALongSectionForwardAndBackShowsTheSameRows) {
    auto term = start_ready();
    to_index_entry(*term, 11);
    if (HasFatalFailure()) return;
    press(*term, TerminalKey::right);  // row 15: the last section, 詳細
    ASSERT_TRUE(term->wait_for([&] { return background(*term, 6, 6) == RED; }))
        << term->screen_text();
    press(*term, TerminalKey::up);  // section 1, 設備
    ASSERT_TRUE(term->wait_for([&] { return background(*term, 6, 5) == RED; }))
        << term->screen_text();
    press(*term, TerminalKey::right);  // into the items, row 5
    ASSERT_TRUE(term->wait_for([&] { return background(*term, 11, 5) == GREEN; }))
        << term->screen_text();

    const Lines page1 = Lines{"/設備"} + numbered("設備図", 1, 19);
    const Lines page2 = numbered("設備図", 20, 39);
    Lines page3 = numbered("設備図", 40, 50);
    page3.resize(20);
    EXPECT_EQ(list_rows(*term), page1);
    struct Step {
        TerminalKey key;
        const char* indicator;
        const Lines& rows;
    };
    const Step steps[] = {
        {TerminalKey::right, " 2/60 ", page2}, {TerminalKey::right, " 3/60 ", page3},
        {TerminalKey::left, " 2/60 ", page2},  {TerminalKey::left, " 1/60 ", page1},
        {TerminalKey::right, " 2/60 ", page2}, {TerminalKey::left, " 1/60 ", page1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.indicator);
        press(*term, s.key);
        ASSERT_TRUE(term->wait_for([&] {
            return term->text(72, 24, 6) == s.indicator && list_rows(*term) == s.rows;
        })) << term->screen_text();
        EXPECT_EQ(background(*term, 11, 5), GREEN);  // the same row stays highlighted
        EXPECT_EQ(background(*term, 11, 4), CYAN);
    }
    // On the last page Right has nowhere to go: it beeps.
    press(*term, TerminalKey::right, 2);
    ASSERT_TRUE(term->wait_for([&] { return term->text(72, 24, 6) == " 3/60 "; }));
    const int bells = term->bell_count();
    press(*term, TerminalKey::right);
    ASSERT_TRUE(term->wait_for([&] { return term->bell_count() == bells + 1; }));
    EXPECT_EQ(list_rows(*term), page3);

    ASSERT_TRUE(term->press(TerminalKey::escape));
    ASSERT_TRUE(exits_with(*term, 0));
}

TEST_F(DictionaryPanelsRun, HomeJumpsToTheBookmarkedSection) {
    auto term = start_ready();
    to_index_entry(*term, 11);
    if (HasFatalFailure()) return;
    press(*term, TerminalKey::right);  // 詳細, row 6
    ASSERT_TRUE(term->wait_for([&] { return background(*term, 6, 6) == RED; }))
        << term->screen_text();
    press(*term, TerminalKey::up, 2);  // 平面, row 4
    ASSERT_TRUE(term->wait_for([&] { return background(*term, 6, 4) == RED; }))
        << term->screen_text();
    press(*term, TerminalKey::home);     // bookmark 図名, 平面
    press(*term, TerminalKey::down, 2);  // 詳細 again
    ASSERT_TRUE(term->wait_for([&] { return background(*term, 6, 6) == RED; }))
        << term->screen_text();
    press(*term, TerminalKey::right);  // into its items, row 6
    ASSERT_TRUE(term->wait_for([&] { return background(*term, 11, 6) == GREEN; }))
        << term->screen_text();
    EXPECT_EQ(term->text(11, 4, 5), "/詳細");

    press(*term, TerminalKey::home);
    ASSERT_TRUE(term->wait_for([&] {
        return term->text(11, 4, 5) == "/平面" && background(*term, 11, 4) == GREEN;
    })) << term->screen_text();
    EXPECT_EQ(background(*term, 6, 4), CYAN);  // the bookmarked section chosen
    EXPECT_EQ(background(*term, 6, 6), 7);     // 詳細 no longer
    EXPECT_EQ(background(*term, 1, 15), CYAN);
    EXPECT_EQ(background(*term, 11, 6), CYAN);

    ASSERT_TRUE(term->press(TerminalKey::escape));
    ASSERT_TRUE(exits_with(*term, 0));
    // The bookmark is kept in the settings line: fields 16 and 17.
    EXPECT_EQ(
        history(),
        dos_lines({"#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e3 11 0 4 4 4 0 11 0", "窓", "床"}));
}

TEST_F(DictionaryPanelsRun, ThreeLeftOnTheIndexAndTheNextRunStartsOnTheDictionary) {
    {
        auto term = start_ready();
        to_index_entry(*term, 10);
        if (HasFatalFailure()) return;
        press(*term, TerminalKey::left, 3);
        ASSERT_TRUE(term->wait_for_text("Set StartUp: Dictionary on")) << term->screen_text();
        EXPECT_EQ(term->text(3, 24, 26), "Set StartUp: Dictionary on");
        EXPECT_EQ(background(*term, 1, 14), MAGENTA);  // the focus stays on 室名
        press(*term, TerminalKey::right);              // open it: section 1, 事務室
        ASSERT_TRUE(term->wait_for([&] { return background(*term, 6, 5) == RED; }))
            << term->screen_text();
        ASSERT_TRUE(term->press(TerminalKey::escape));
        ASSERT_TRUE(exits_with(*term, 0));
    }
    EXPECT_EQ(history(), dos_lines({"#history v200 0 2 0 0 0 3 15 0.80 0 1 1 1 e3 0 0 4 4 4 0 10 1",
                                    "窓", "床"}));

    // The next run, on a new interchange file from the CAD.
    write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
    auto term = start();
    ASSERT_TRUE(term->wait_for([&] {
        return term->contains("StartUp: Dictionary") && term->text(11, 4, 7) == "/事務室" &&
               background(*term, 11, 4) == GREEN;
    })) << term->screen_text();
    EXPECT_EQ(term->text(3, 24, 19), "StartUp: Dictionary");
    EXPECT_EQ(background(*term, 1, 14), CYAN);
    EXPECT_EQ(background(*term, 6, 5), CYAN);
    EXPECT_EQ(term->text(11, 5, 6), "応接室");
    EXPECT_FALSE(term->cursor_visible());
    // The focus is on the first row: Down, Down and Space take 会議室.
    press(*term, TerminalKey::down, 2);
    ASSERT_TRUE(term->wait_for([&] { return background(*term, 11, 6) == GREEN; }))
        << term->screen_text();
    ASSERT_TRUE(term->send(" "));
    ASSERT_TRUE(term->wait_for_text("文字入力：会議室")) << term->screen_text();
    press(*term, TerminalKey::enter);
    ASSERT_TRUE(exits_with(*term, 0));
    EXPECT_EQ(records(), "lyf\r\ncn3\r\n" + text_record("3.000000e+02", "会議室") + RESTORE_BLOCK);
}

TEST_F(DictionaryPanelsRun, AMissingDictionaryShowsItsMessageOverAnEmptyListAndTheRunGoesOn) {
    auto term = start_ready();
    to_index_entry(*term, 10);
    if (HasFatalFailure()) return;
    press(*term, TerminalKey::right);  // 室名 open, its items on show
    ASSERT_TRUE(term->wait_for([&] { return background(*term, 6, 5) == RED; }))
        << term->screen_text();
    press(*term, TerminalKey::left);  // back to the index, entry 1: か has no file
    ASSERT_TRUE(term->wait_for([&] { return background(*term, 1, 5) == MAGENTA; }))
        << term->screen_text();
    press(*term, TerminalKey::right);
    ASSERT_TRUE(term->wait_for_text("Cannot open file: か.TWD")) << term->screen_text();
    EXPECT_EQ(term->text(5, 5, 24), "Cannot open file: か.TWD");
    const Lines rows = list_rows(*term);
    for (int r = 0; r < 20; ++r) {
        if (r == 1) continue;  // the message's row
        EXPECT_EQ(rows[static_cast<std::size_t>(r)], "") << "row " << 4 + r;
        EXPECT_EQ(term->text(6, 4 + r, 4), "    ") << "row " << 4 + r;
    }
    EXPECT_EQ(background(*term, 1, 5), MAGENTA);  // the focus stays on the entry

    // The run goes on: Up twice to the history view, a text, Enter.
    press(*term, TerminalKey::up, 2);
    ASSERT_TRUE(term->wait_for([&] { return term->cursor_visible() && term->cursor_row() == 3; }))
        << term->screen_text();
    EXPECT_EQ(term->text(11, 4, 2), "窓");
    ASSERT_TRUE(term->send("扉"));
    ASSERT_TRUE(term->wait_for_text("文字入力：扉"));
    press(*term, TerminalKey::enter);
    ASSERT_TRUE(exits_with(*term, 0));
    EXPECT_EQ(records(), "lyf\r\ncn3\r\n" + text_record("3.000000e+02", "扉") + RESTORE_BLOCK);
    // The position shown last: index entry 0, where Up left the focus.
    EXPECT_EQ(history(), dos_lines({DEFAULT_LINE, "扉", "窓", "床"}));
}

}  // namespace
}  // namespace kobiran::e2e
