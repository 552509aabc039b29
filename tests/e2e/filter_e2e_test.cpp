// The filter in whole runs of the real program: Tab turns the list panel
// into the hits of the text typed on the input line, from the history and
// the dictionaries, each with its source at the right end; Down goes into
// them, Space takes one in place of the text and Enter places it; a hit
// that differs only in width or kana form is found; Tab, f.2 or ESC leaves
// the filter with the panels as they were, and ESC there places nothing.
// A reading finds its words (まど finds 窓), each word of a text must be
// held, and without the reading dictionary row 24 says how to get it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace kobiran::e2e {
namespace {

// The filter's colours: BLACK a hit's text, RED the part of a hit that
// matched, GREEN a history hit, YELLOW the hit under the focus, CYAN a
// dictionary hit.

class FilterRun : public KobiranRun {
  protected:
    void SetUp() override {
        write_file(dir.path() / "history.txt",
                   dos_lines({DEFAULT_LINE, "EVﾎｰﾙ 3F", "会議室A", "窓"}));
        write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
        for (const char* name : {"あ", "さ", "た", "な", "は", "ま", "や", "ら", "わ", "図名"})
            write_file(dir.path() / (std::string(name) + ".TWD"),
                       dos_lines({"/一般", "机", "椅子"}));
        write_file(dir.path() / "か.TWD", dos_lines({"/会議", "カイギシツ", "大会議室"}));
        write_file(dir.path() / "室名.TWD", dos_lines({"/共用", "EVホール", "会議室"}));
    }
    std::string history() const { return read_file(dir.path() / "history.txt"); }
    std::string records() const { return read_file(dir.path() / "jwc_temp.txt"); }

    /// Tab on the input line, then the text typed: waits for the hits.
    static void filter_for(TerminalSession& term, const std::string& utf8, int hits) {
        ASSERT_TRUE(term.press(TerminalKey::tab));
        ASSERT_TRUE(term.send(utf8));
        const std::string status =
            "Filter: " + std::to_string(hits) + (hits == 1 ? " hit  1/1" : " hits  1/1");
        ASSERT_TRUE(term.wait_for([&] {
            return term.row_text(3) == "文字入力：" + utf8 && term.contains(status) &&
                   term.cursor_visible() && term.cursor_row() == 3;
        })) << term.screen_text();
    }
};

TEST_F(FilterRun, HitsFromTheHistoryAndTwoDictionariesDownSpaceTakesOneEnterPlacesIt) {
    auto term = start_ready();
    filter_for(*term, "会議", 3);
    if (HasFatalFailure()) return;
    // The history first, then か, then 室名; each source at the right end.
    EXPECT_EQ(term->text(11, 4, 7), "会議室A");
    EXPECT_EQ(term->text(69, 4, 9), "     履歴");
    EXPECT_EQ(term->attributes(11, 4).background.index, YELLOW);  // the first, for Enter
    EXPECT_EQ(term->text(11, 5, 8), "大会議室");
    EXPECT_EQ(term->text(69, 5, 9), "  か/会議");
    EXPECT_EQ(term->attributes(11, 5).background.index, CYAN);
    EXPECT_EQ(term->text(11, 6, 6), "会議室");
    EXPECT_EQ(term->text(69, 6, 9), "室名/共用");
    EXPECT_EQ(term->text(11, 7, 20), std::string(20, ' '));

    // Down into the hits, Down to 大会議室: highlighted, the cursor hidden.
    ASSERT_TRUE(term->press(TerminalKey::down));
    ASSERT_TRUE(term->press(TerminalKey::down));
    ASSERT_TRUE(term->wait_for([&] {
        return term->attributes(11, 5).background.index == YELLOW &&
               term->attributes(11, 4).background.index == GREEN && !term->cursor_visible();
    })) << term->screen_text();

    // Space: 大会議室 in place of 会議, the focus on the input line, and the
    // hits of the new text.
    ASSERT_TRUE(term->send(" "));
    ASSERT_TRUE(term->wait_for([&] {
        return term->row_text(3) == "文字入力：大会議室" && term->cursor_visible() &&
               term->cursor_row() == 3 && term->cursor_column() == 19 &&
               term->contains("Filter: 1 hit  1/1");
    })) << term->screen_text();
    EXPECT_EQ(term->text(11, 4, 8), "大会議室");
    EXPECT_EQ(term->text(11, 5, 8), std::string(8, ' '));

    // Enter on the input line places it.
    ASSERT_TRUE(term->press(TerminalKey::enter));
    ASSERT_TRUE(exits_with(*term, 0));
    EXPECT_EQ(records(),
              "lyf\r\ncn3\r\n" + text_record("3.000000e+02", "大会議室") + RESTORE_BLOCK);
    EXPECT_EQ(history(), dos_lines({DEFAULT_LINE, "大会議室", "EVﾎｰﾙ 3F", "会議室A", "窓"}));
}

TEST_F(FilterRun, AHitThatDiffersInWidthOrKanaIsFoundAndEnterOnItPlacesIt) {
    auto term = start_ready();
    // Typed full-width: finds the half-width history line and the item.
    filter_for(*term, "ＥＶホール", 2);
    if (HasFatalFailure()) return;
    EXPECT_EQ(term->text(11, 4, 8), "EVﾎｰﾙ 3F");
    EXPECT_EQ(term->text(11, 5, 8), "EVホール");
    // Hiragana for katakana: BS over the text, then かいぎ. カイギシツ holds
    // it as typed and comes first; the items of 会議, read かいぎ, after it.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(term->press(TerminalKey::backspace));
    ASSERT_TRUE(term->send("かいぎ"));
    ASSERT_TRUE(term->wait_for([&] {
        return term->row_text(3) == "文字入力：かいぎ" && term->contains("Filter: 4 hits  1/1") &&
               term->text(11, 4, 10) == "カイギシツ" && term->text(11, 5, 7) == "会議室A";
    })) << term->screen_text();

    // Back to the EV text; Enter on the item of 室名 places it at once.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(term->press(TerminalKey::backspace));
    ASSERT_TRUE(term->send("evﾎｰﾙ"));
    ASSERT_TRUE(term->wait_for([&] {
        return term->contains("Filter: 2 hits  1/1") && term->text(11, 5, 8) == "EVホール";
    })) << term->screen_text();
    ASSERT_TRUE(term->press(TerminalKey::down));
    ASSERT_TRUE(term->press(TerminalKey::down));
    ASSERT_TRUE(term->press(TerminalKey::enter));
    ASSERT_TRUE(exits_with(*term, 0));
    // The item in place of the typed text, brought to the half-width setting.
    EXPECT_EQ(records(), "lyf\r\ncn3\r\n" + text_record("3.000000e+02", "EVﾎｰﾙ") + RESTORE_BLOCK);
    EXPECT_EQ(history(), dos_lines({DEFAULT_LINE, "EVﾎｰﾙ", "EVﾎｰﾙ 3F", "会議室A", "窓"}));
}

TEST_F(FilterRun, TabF2AndEscLeaveTheFilterWithThePanelsAsTheyWere) {
    auto term = start_ready();
    // The dictionary panels: か opened, its section, the second item under
    // the focus.
    ASSERT_TRUE(term->press(TerminalKey::left));
    ASSERT_TRUE(term->press(TerminalKey::down));
    ASSERT_TRUE(term->press(TerminalKey::right));
    ASSERT_TRUE(term->press(TerminalKey::right));
    ASSERT_TRUE(term->press(TerminalKey::down));
    ASSERT_TRUE(term->wait_for([&] {
        return term->text(11, 5, 10) == "カイギシツ" &&
               term->attributes(11, 5).background.index == GREEN && !term->cursor_visible();
    })) << term->screen_text();
    std::vector<std::string> before;
    for (int row = 4; row <= 24; ++row) before.push_back(term->row_text(row));
    const auto panels_as_before = [&] {
        for (int row = 4; row <= 24; ++row)
            if (term->row_text(row) != before[static_cast<std::size_t>(row - 4)]) return false;
        // The item under the focus: highlighted, the cursor hidden (Space
        // below takes it).
        return term->attributes(11, 5).background.index == GREEN && !term->cursor_visible();
    };

    // Tab from the item: the filter, the focus on the input line.
    filter_for(*term, "窓", 1);
    if (HasFatalFailure()) return;
    EXPECT_EQ(term->text(11, 4, 2), "窓");
    // ESC leaves it: the panels and the focus as they were, nothing placed.
    ASSERT_TRUE(term->press(TerminalKey::escape));
    ASSERT_TRUE(term->wait_for(panels_as_before)) << term->screen_text();
    EXPECT_EQ(term->row_text(3), "文字入力：窓");

    // f.2 opens it as Tab does, Tab leaves it.
    ASSERT_TRUE(term->press(TerminalKey::f2));
    ASSERT_TRUE(term->wait_for([&] {
        return term->contains("Filter: 1 hit  1/1") && term->cursor_visible();
    })) << term->screen_text();
    ASSERT_TRUE(term->press(TerminalKey::tab));
    ASSERT_TRUE(term->wait_for(panels_as_before)) << term->screen_text();

    // The run went on all along: Space on the item takes it as always, and
    // ESC outside the filter places the text and ends the run.
    ASSERT_TRUE(term->send(" "));
    ASSERT_TRUE(term->wait_for([&] { return term->row_text(3) == "文字入力：窓ｶｲｷﾞｼﾂ"; }))
        << term->screen_text();
    ASSERT_TRUE(term->press(TerminalKey::escape));
    ASSERT_TRUE(exits_with(*term, 0));
    EXPECT_EQ(records(),
              "lyf\r\ncn3\r\n" + text_record("3.000000e+02", "窓ｶｲｷﾞｼﾂ") + RESTORE_BLOCK);
}

TEST_F(FilterRun, TabAtAStopOfTheSearchOpensTheFilterThereAndTabLeavesItAtTheFind) {
    auto term = start_ready();
    ASSERT_TRUE(term->send("大会"));
    ASSERT_TRUE(term->wait_for_text("文字入力：大会")) << term->screen_text();
    // CTRL + Down: the search stops on 大会議室, か's third row, with a beep.
    ASSERT_TRUE(term->press(TerminalKey::down, MOD_CTRL));
    ASSERT_TRUE(term->wait_for([&] {
        return term->text(11, 6, 8) == "大会議室" &&
               term->attributes(11, 6).background.index == GREEN && term->bell_count() == 1 &&
               term->text(72, 24, 6) == " 1/60 ";
    })) << term->screen_text();
    std::vector<std::string> at_the_find;
    for (int row = 4; row <= 24; ++row) at_the_find.push_back(term->row_text(row));

    // Tab ends the search and, as on any item, opens the filter for the text.
    ASSERT_TRUE(term->press(TerminalKey::tab));
    ASSERT_TRUE(term->wait_for([&] {
        return term->contains("Filter: 1 hit  1/1") && term->cursor_visible() &&
               term->cursor_row() == 3;
    })) << term->screen_text();
    EXPECT_EQ(term->text(11, 4, 8), "大会議室");
    EXPECT_EQ(term->text(69, 4, 9), "  か/会議");
    EXPECT_EQ(term->bell_count(), 1);

    // Tab leaves it: the find on the screen and under the focus again.
    ASSERT_TRUE(term->press(TerminalKey::tab));
    ASSERT_TRUE(term->wait_for([&] {
        for (int row = 4; row <= 24; ++row)
            if (term->row_text(row) != at_the_find[static_cast<std::size_t>(row - 4)])
                return false;
        return term->attributes(11, 6).background.index == GREEN && !term->cursor_visible();
    })) << term->screen_text();
    ASSERT_TRUE(term->press(TerminalKey::enter));
    ASSERT_TRUE(exits_with(*term, 0));
    EXPECT_EQ(records(),
              "lyf\r\ncn3\r\n" + text_record("3.000000e+02", "大会大会議室") + RESTORE_BLOCK);
}

/// The fixture with dictionary items of windows (窓) and aluminium (アルミ).
class ReadingRun : public FilterRun {
  protected:
    void SetUp() override {
        FilterRun::SetUp();
        write_file(dir.path() / "か.TWD",
                   dos_lines({"/建具", "腰窓", "アルミサッシ窓", "アルミ笠木", "木製扉"}));
    }
};

TEST_F(ReadingRun, MadoFindsTheWindowsByTheirReadingAndEnterPlacesOne) {
    auto term = start_ready();
    // 窓 of the history, then 腰窓 and アルミサッシ窓 of か: all by reading.
    filter_for(*term, "まど", 3);
    if (HasFatalFailure()) return;
    EXPECT_EQ(term->text(11, 4, 2), "窓");
    EXPECT_EQ(term->text(11, 5, 4), "腰窓");
    EXPECT_EQ(term->text(11, 6, 14), "アルミサッシ窓");
    EXPECT_EQ(term->text(11, 7, 20), std::string(20, ' '));
    // The part that matched in red, the rest of the text in black.
    EXPECT_EQ(term->attributes(23, 6).foreground.index, RED);
    EXPECT_EQ(term->attributes(11, 6).foreground.index, BLACK);
    EXPECT_EQ(term->attributes(11, 6).background.index, CYAN);
    EXPECT_EQ(term->attributes(11, 4).foreground.index, RED);
    EXPECT_EQ(term->attributes(13, 5).foreground.index, RED);  // 腰窓: its 窓
    EXPECT_EQ(term->attributes(11, 5).foreground.index, BLACK);

    // Down to アルミサッシ窓, Enter places it (brought to the half-width setting).
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(term->press(TerminalKey::down));
    ASSERT_TRUE(term->wait_for([&] {
        return term->attributes(11, 6).background.index == YELLOW &&
               term->attributes(23, 6).foreground.index == RED;
    })) << term->screen_text();
    ASSERT_TRUE(term->press(TerminalKey::enter));
    ASSERT_TRUE(exits_with(*term, 0));
    EXPECT_NE(records().find(" \"" + utf8_to_cp932("ｱﾙﾐｻｯｼ窓") + "\r\n"), std::string::npos)
        << records();
    EXPECT_EQ(history(), dos_lines({DEFAULT_LINE, "ｱﾙﾐｻｯｼ窓", "EVﾎｰﾙ 3F", "会議室A", "窓"}));
}

TEST_F(ReadingRun, KeysTypedWhileTheIdleTimeReadsTheFilesAreTypedAtOnceAndInOrder) {
    // 図名 as large as a dictionary gets: reading it, and the reading
    // dictionary's lookup, keep the idle time busy a while.
    std::vector<std::string> lines;
    for (int s = 0; s < 20; ++s) {
        lines.push_back("/s" + std::to_string(s));
        for (int i = 0; i < 1199; ++i)
            lines.push_back("平面詳細図 S=1/50 " + std::to_string(s) + "-" + std::to_string(i));
    }
    write_file(dir.path() / "図名.TWD", dos_lines(lines));
    auto term = start_ready();
    // From the first screen on, through the idle time's work (begun half a
    // second after it), keys typed one after the other, each as soon as the
    // one before has shown: a text, an arrow back into it, a character
    // there; then the caret to the end and the text taken away.
    const auto typing_until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (int round = 0; round < 5 || std::chrono::steady_clock::now() < typing_until; ++round) {
        ASSERT_TRUE(term->send("ab"));
        ASSERT_TRUE(term->press(TerminalKey::left));
        ASSERT_TRUE(term->send("c"));
        ASSERT_TRUE(term->wait_for([&] {
            return term->row_text(3) == "文字入力：acb" && term->cursor_column() == 13;
        })) << "round " << round << "\n" << term->screen_text();
        ASSERT_TRUE(term->press(TerminalKey::right));
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(term->press(TerminalKey::backspace));
        ASSERT_TRUE(term->wait_for([&] {
            return term->row_text(3) == "文字入力：" && term->cursor_column() == 11;
        })) << "round " << round << "\n" << term->screen_text();
    }
    // The filter then finds what it finds in any run, and Enter places it.
    filter_for(*term, "まど", 3);
    if (HasFatalFailure()) return;
    EXPECT_EQ(term->text(11, 4, 2), "窓");
    ASSERT_TRUE(term->press(TerminalKey::enter));
    ASSERT_TRUE(exits_with(*term, 0));
    EXPECT_EQ(records(), "lyf\r\ncn3\r\n" + text_record("3.000000e+02", "窓") + RESTORE_BLOCK);
}

TEST_F(ReadingRun, EachWordOfTheTextMustBeHeldInAnyOrder) {
    auto term = start_ready();
    // まど and あるみ: アルミサッシ窓 alone holds both (腰窓 no アルミ, アルミ笠木 no 窓).
    filter_for(*term, "まど あるみ", 1);
    if (HasFatalFailure()) return;
    EXPECT_EQ(term->text(11, 4, 14), "アルミサッシ窓");
    EXPECT_EQ(term->attributes(11, 4).foreground.index, RED);  // アルミ
    EXPECT_EQ(term->attributes(17, 4).foreground.index, BLACK);  // サッシ
    EXPECT_EQ(term->attributes(23, 4).foreground.index, RED);  // 窓
    EXPECT_EQ(term->text(11, 5, 20), std::string(20, ' '));
    // The other order finds it too: the text typed again.
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(term->press(TerminalKey::backspace));
    ASSERT_TRUE(term->send("あるみ まど"));
    ASSERT_TRUE(term->wait_for([&] {
        return term->row_text(3) == "文字入力：あるみ まど" && term->contains("Filter: 1 hit  1/1") &&
               term->text(11, 4, 14) == "アルミサッシ窓";
    })) << term->screen_text();
    // One word alone: both aluminium items, as typed after the reading.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(term->press(TerminalKey::backspace));
    ASSERT_TRUE(term->wait_for([&] {
        return term->row_text(3) == "文字入力：あるみ" && term->contains("Filter: 2 hits  1/1") &&
               term->text(11, 4, 14) == "アルミサッシ窓" && term->text(11, 5, 10) == "アルミ笠木";
    })) << term->screen_text();
}

TEST_F(ReadingRun, WithoutTheReadingDictionaryRow24SaysOnceHowToGetIt) {
    environment.emplace_back("KOBIRAN_MIGEMO_DICT", dir.file("no-such-directory"));
    auto term = start_ready();
    ASSERT_TRUE(term->press(TerminalKey::tab));
    ASSERT_TRUE(term->wait_for_text("Reading search off: no migemo-dict in KOBIRAN_MIGEMO_DICT"))
        << term->screen_text();
    // The text as typed only: まど is in no item.
    ASSERT_TRUE(term->send("まど"));
    ASSERT_TRUE(term->wait_for([&] {
        return term->row_text(3) == "文字入力：まど" && term->contains("Filter: 0 hits: Enter places the text as typed") &&
               term->contains("Reading search off");
    })) << term->screen_text();
    // Left and turned on again: not said again.
    ASSERT_TRUE(term->press(TerminalKey::tab));
    ASSERT_TRUE(term->wait_for([&] { return !term->contains("Reading search off"); }))
        << term->screen_text();
    ASSERT_TRUE(term->press(TerminalKey::tab));
    ASSERT_TRUE(term->send("窓"));
    ASSERT_TRUE(term->wait_for([&] {
        return term->row_text(3) == "文字入力：まど窓" && term->contains("Filter: 0 hits: Enter places the text as typed");
    })) << term->screen_text();
    EXPECT_FALSE(term->contains("Reading search off")) << term->screen_text();
}

TEST_F(ReadingRun, EnterAfterAReadingTypedPlacesTheHitItFindsFirst) {
    write_file(dir.path() / "室名.TWD", dos_lines({"/住宅", "玄関ホール", "EVホール"}));
    auto term = start_ready();
    // げんかんほーる: 玄関ホール by its reading, highlighted; Enter places it.
    filter_for(*term, "げんかんほーる", 1);
    if (HasFatalFailure()) return;
    EXPECT_EQ(term->text(11, 4, 10), "玄関ホール");
    EXPECT_EQ(term->attributes(11, 4).background.index, YELLOW);
    ASSERT_TRUE(term->press(TerminalKey::enter));
    ASSERT_TRUE(exits_with(*term, 0));
    EXPECT_NE(records().find(" \"" + utf8_to_cp932("玄関ﾎｰﾙ") + "\r\n"), std::string::npos)
        << records();
    EXPECT_EQ(history(), dos_lines({DEFAULT_LINE, "玄関ﾎｰﾙ", "EVﾎｰﾙ 3F", "会議室A", "窓"}));
}

TEST_F(FilterRun, TabSaysAtOnceThatTheFilterIsOnEnterTakesTheHighlightedHit) {
    auto term = start_ready();
    // Tab on an empty line: row 24 and the header say so before any key.
    ASSERT_TRUE(term->press(TerminalKey::tab));
    ASSERT_TRUE(term->wait_for([&] {
        return term->contains("Filter on: type to find, Tab leaves") &&
               term->text(1, 4, 9) == " Filter  " && term->text(1, 5, 9) == " Tab:off ";
    })) << term->screen_text();
    // 会議: the first hit highlighted while the cursor stays on the input
    // line; typing on a hit goes to the text.
    ASSERT_TRUE(term->send("会議"));
    ASSERT_TRUE(term->wait_for([&] {
        return term->contains("Filter: 3 hits  1/1") &&
               term->attributes(11, 4).background.index == YELLOW && term->cursor_row() == 3;
    })) << term->screen_text();
    ASSERT_TRUE(term->press(TerminalKey::down));
    ASSERT_TRUE(term->press(TerminalKey::down));
    ASSERT_TRUE(term->wait_for([&] {
        return term->attributes(11, 5).background.index == YELLOW && !term->cursor_visible();
    })) << term->screen_text();
    ASSERT_TRUE(term->send("室"));
    ASSERT_TRUE(term->wait_for([&] {
        return term->row_text(3) == "文字入力：会議室" && term->cursor_visible() &&
               term->cursor_row() == 3 && term->contains("Filter: 3 hits  1/1") &&
               term->attributes(11, 4).background.index == YELLOW &&
               term->attributes(11, 5).background.index == CYAN;
    })) << term->screen_text();
    // Enter on the input line: the highlighted hit is placed.
    ASSERT_TRUE(term->press(TerminalKey::enter));
    ASSERT_TRUE(exits_with(*term, 0));
    EXPECT_EQ(records(), "lyf\r\ncn3\r\n" + text_record("3.000000e+02", "会議室A") + RESTORE_BLOCK);
    EXPECT_EQ(history(), dos_lines({DEFAULT_LINE, "会議室A", "EVﾎｰﾙ 3F", "窓"}));
}

TEST_F(FilterRun, WithNoHitRow24SaysEnterPlacesTheTextAsTypedAndItDoes) {
    auto term = start_ready();
    ASSERT_TRUE(term->press(TerminalKey::tab));
    ASSERT_TRUE(term->send("玄関"));
    ASSERT_TRUE(term->wait_for([&] {
        return term->row_text(3) == "文字入力：玄関" &&
               term->contains("Filter: 0 hits: Enter places the text as typed");
    })) << term->screen_text();
    ASSERT_TRUE(term->press(TerminalKey::enter));
    ASSERT_TRUE(exits_with(*term, 0));
    EXPECT_EQ(records(), "lyf\r\ncn3\r\n" + text_record("3.000000e+02", "玄関") + RESTORE_BLOCK);
}

}  // namespace
}  // namespace kobiran::e2e
