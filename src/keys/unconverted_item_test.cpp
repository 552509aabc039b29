// An item of a UTF-8 dictionary that holds a character with no Shift-JIS
// form shows it as 〓 and is never taken: Space, Enter and the CTRL picks
// beep, name the character on row 24 and leave the text and the pick as
// they were.
#include "compose/unconverted_item.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keys/pick_fixture.h"
#include "keys/word_pick.h"

namespace kobiran {
namespace {

/// Screen rows of the items of CAKES.
constexpr int CAKE_ROW = 5;         // ケーキ
constexpr int CAFE_ROW = 6;         // カフェ café: é has no Shift-JIS form
constexpr int GETA_ROW = 7;         // 〓印: a real 〓 of the file
constexpr int MONT_BLANC_ROW = 8;   // モンブラン
const std::string CAKES = "/洋菓子\r\nケーキ\r\nカフェ café\r\n〓印\r\nモンブラン\r\n";
const char* const CAFE_MESSAGE = "No Shift-JIS form: U+00E9 in line 3, character 8 (shown as 〓)";

class UnconvertedItemTest : public PickTest {
  protected:
    void open_utf8(const std::string& utf8_bytes) {
        dir.write("室名.TWD", utf8_bytes);
        open_dictionary_view(p.con, p.dictionary_panel, p.map, p.history.data_dir, ROOM_NAMES, 0,
                             0);
        console.take_output();
    }
    int bells() const { return console.screen().bell_count(); }
    std::string message_row() const { return screen_text(1, NOTICE_ROW, 71); }
};

TEST_F(UnconvertedItemTest, SpaceAndEnterRefuseTheItem) {
    for (const bool space : {true, false}) {
        SCOPED_TRACE(space ? "Space" : "Enter");
        open_utf8(CAKES);
        EXPECT_EQ(list_row(CAFE_ROW - LIST_TOP_ROW), "カフェ caf〓");
        focus_item(CAFE_ROW);
        set_text("木製");
        const int before = bells();
        EXPECT_EQ(space ? on_space(p) : on_enter(p), 0);
        EXPECT_EQ(bells(), before + 1);
        EXPECT_EQ(text(), "木製");
        EXPECT_EQ(message_row(), CAFE_MESSAGE);
        EXPECT_EQ(row(), CAFE_ROW);
        EXPECT_EQ(col(), TEXT_COLUMN);
        EXPECT_TRUE(dictionary().dictionary_open());
    }
}

TEST_F(UnconvertedItemTest, ARealGetaMarkOfTheFileIsTaken) {
    open_utf8(CAKES);
    focus_item(GETA_ROW);
    set_text("木製");
    EXPECT_EQ(on_space(p), 0);
    EXPECT_EQ(text(), "木製〓印");
    EXPECT_EQ(row(), INPUT_ROW);
}

TEST_F(UnconvertedItemTest, APickNeverTakesTheItem) {
    struct Case {
        int focus_row;
        int want_count;
        int want_row;
    } const cases[] = {
        {CAKE_ROW, 0, CAKE_ROW},        // the item below is refused
        {CAFE_ROW, 0, CAFE_ROW},        // the item under the focus is refused
        {GETA_ROW, 2, MONT_BLANC_ROW},  // 〓印 and モンブラン are picked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus_row);
        open_utf8(CAKES);
        focus_item(c.focus_row);
        const int before = bells();
        on_ctrl_down(p, SEARCH_ALL);
        EXPECT_EQ(p.map.text_line_count, c.want_count);
        EXPECT_EQ(row(), c.want_row);
        EXPECT_EQ(bells(), before + (c.want_count == 0 ? 1 : 0));
        if (c.want_count == 2) {
            EXPECT_EQ(text_line(0) + text_line(1), "〓印モンブラン");
        }
    }
}

TEST_F(UnconvertedItemTest, APickOntoTheNextPageTurnsBackWhenItsFirstItemIsRefused) {
    std::string bytes = "/品目\n";
    for (int k = 1; k <= 19; ++k) bytes += "品" + std::to_string(k) + "\n";
    bytes += "crème\n品21\n";
    for (const int first : {LIST_BOTTOM_ROW, LIST_BOTTOM_ROW - 1}) {
        SCOPED_TRACE(first);
        open_utf8(bytes);
        focus_item(first);
        if (first < LIST_BOTTOM_ROW) on_ctrl_down(p, SEARCH_ALL);  // 品18 and 品19 picked
        const int count = p.map.text_line_count;
        on_ctrl_down(p, SEARCH_ALL);
        EXPECT_EQ(indicator(), " 1/60 ");
        EXPECT_EQ(row(), LIST_BOTTOM_ROW);
        EXPECT_EQ(p.dictionary_panel.item_selected, LIST_ROWS - 1);
        EXPECT_EQ(p.map.text_line_count, count);
        std::vector<int> picked;
        for (int r = first; r <= LIST_BOTTOM_ROW; ++r) picked.push_back(r);
        EXPECT_EQ(highlighted_rows(), picked);
        EXPECT_EQ(message_row(), "No Shift-JIS form: U+00E8 in line 21, character 3 (shown as 〓)");
    }
}

}  // namespace
}  // namespace kobiran
