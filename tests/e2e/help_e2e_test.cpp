// Help where the user is, in whole runs of the real program: F1 shows the key
// guide over the list panel and any key takes it away with the screen exactly
// as it was; a first screen in a directory without the CAD's interchange file
// says so on its bottom row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace kobiran::e2e {
namespace {


/// Everything the terminal shows: each cell's text and attributes, the cursor.
struct Picture {
    std::vector<std::string> text;
    std::vector<TerminalAttributes> attributes;
    int cursor_column = 0;
    int cursor_row = 0;
    bool cursor_visible = false;

    static Picture of(const TerminalSession& term) {
        Picture p;
        for (int row = 1; row <= term.rows(); ++row)
            for (int column = 1; column <= term.columns(); ++column) {
                p.text.push_back(term.text(column, row, 1));
                p.attributes.push_back(term.attributes(column, row));
            }
        p.cursor_column = term.cursor_column();
        p.cursor_row = term.cursor_row();
        p.cursor_visible = term.cursor_visible();
        return p;
    }
};

/// The cells where two pictures differ, as "column,row" (empty: none).
std::string differences(const Picture& a, const Picture& b, int columns) {
    std::string out;
    for (std::size_t i = 0; i < a.text.size(); ++i) {
        const TerminalAttributes& x = a.attributes[i];
        const TerminalAttributes& y = b.attributes[i];
        const bool same = a.text[i] == b.text[i] && x.foreground == y.foreground &&
                          x.background == y.background && x.blink == y.blink &&
                          x.reverse == y.reverse && x.bold == y.bold && x.underline == y.underline;
        if (!same)
            out += std::to_string(static_cast<int>(i) % columns + 1) + "," +
                   std::to_string(static_cast<int>(i) / columns + 1) + " ";
    }
    return out;
}

class Help : public KobiranRun {
  protected:
    void SetUp() override {
        write_file(dir.path() / "history.txt", dos_lines({DEFAULT_LINE, "会議室1", "倉庫"}));
        write_file(dir.path() / "jwc_temp.txt", CAD_FILE);
        write_file(dir.path() / "室名.TWD",
                   dos_lines({"/事務", "事務室", "応接室", "/会議", "大会議室", "小会議室"}));
    }

    /// F1, the guide seen, then `closing_key`, and the guide seen gone.
    static void show_and_close_guide(TerminalSession& term, std::string_view closing_key) {
        ASSERT_TRUE(term.press(TerminalKey::f1));
        ASSERT_TRUE(term.wait_for_text("any key closes this")) << term.screen_text();
        EXPECT_TRUE(term.contains("KOBIRAN KEYS"));
        EXPECT_TRUE(term.contains("Ctrl+C cancels: nothing is placed"));
        EXPECT_FALSE(term.cursor_visible());
        ASSERT_TRUE(term.send(closing_key));
        ASSERT_TRUE(term.wait_for([&] { return !term.contains("any key closes this"); }))
            << term.screen_text();
    }
};

TEST_F(Help, KeyGuideOverTheDictionaryPanelsLeavesTheScreenAsItWas) {
    auto term = start_ready();
    // Left to the index, Down to 室名, Right to its sections, Down to the
    // second section, Right into its items.
    ASSERT_TRUE(term->press(TerminalKey::left));
    ASSERT_TRUE(term->wait_for([&] { return term->attributes(1, 4).background.index == MAGENTA; }));
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(term->press(TerminalKey::down));
    ASSERT_TRUE(term->press(TerminalKey::right));
    ASSERT_TRUE(term->press(TerminalKey::down));
    ASSERT_TRUE(term->press(TerminalKey::right));
    ASSERT_TRUE(term->wait_for([&] {
        return term->text(11, 5, 8) == "大会議室" &&
               term->attributes(11, 5).background.index == GREEN;
    })) << term->screen_text();
    const Picture before = Picture::of(*term);

    show_and_close_guide(*term, "x");
    if (HasFatalFailure()) return;
    const Picture after = Picture::of(*term);
    EXPECT_EQ(differences(before, after, term->columns()), "") << term->screen_text();
    EXPECT_EQ(after.cursor_visible, before.cursor_visible);

    // The focus stayed on the item: Space takes it into the text.
    ASSERT_TRUE(term->send(" "));
    ASSERT_TRUE(term->wait_for([&] { return term->text(11, 3, 8) == "大会議室"; }))
        << term->screen_text();
    ASSERT_TRUE(term->press(TerminalKey::escape));
    ASSERT_TRUE(exits_with(*term, 0));
}

TEST_F(Help, KeyGuideOnTheInputLineTakesTheClosingKeyAndTypingGoesOn) {
    auto term = start_ready();
    ASSERT_TRUE(term->send("ab"));
    ASSERT_TRUE(term->wait_for([&] { return term->cursor_column() == 13; }));
    const Picture before = Picture::of(*term);

    // ESC closes the guide like any key; it does not end the run.
    show_and_close_guide(*term, "\x1b");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(term->wait_for([&] { return term->cursor_visible(); }));
    const Picture after = Picture::of(*term);
    EXPECT_EQ(differences(before, after, term->columns()), "") << term->screen_text();
    EXPECT_EQ(after.cursor_column, 13);
    EXPECT_EQ(after.cursor_row, 3);

    ASSERT_TRUE(term->send("c\r"));
    ASSERT_TRUE(exits_with(*term, 0));
    EXPECT_EQ(read_file(dir.path() / "jwc_temp.txt"),
              "lyf\r\ncn3\r\n" + text_record("3.000000e+02", "abc") + RESTORE_BLOCK);
}

TEST_F(Help, FirstScreenSaysWhenTheDirectoryHoldsNoInterchangeFile) {
    fs::remove(dir.path() / "jwc_temp.txt");
    auto term = start_ready();
    EXPECT_EQ(term->text(31, 24, 38), "No jwc_temp.txt: nothing can be placed")
        << term->screen_text();
    EXPECT_EQ(term->attributes(31, 24).foreground.index, 1);
    EXPECT_EQ(term->text(72, 24, 5), " 1/30");
    // The run goes on as without the notice; its end reports the file.
    ASSERT_TRUE(term->send("abc\r"));
    ASSERT_TRUE(exits_with(*term, 1));
    EXPECT_TRUE(term->contains("Cannot open file: jwc_temp.txt")) << term->screen_text();
    EXPECT_EQ(read_file(dir.path() / "history.txt"),
              dos_lines({DEFAULT_LINE, "abc", "会議室1", "倉庫"}));
}

TEST_F(Help, FirstScreenWithTheInterchangeFileHasNoNotice) {
    auto term = start_ready();
    EXPECT_EQ(term->row_text(24).find("jwc_temp"), std::string::npos) << term->screen_text();
    ASSERT_TRUE(term->press(TerminalKey::escape));
    ASSERT_TRUE(exits_with(*term, 0));
}

}  // namespace
}  // namespace kobiran::e2e
