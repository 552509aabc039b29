#pragma once
// The dictionary panels on the scripted fake console with one dictionary
// open, for the tests of Space, Enter and the CTRL picks on its items.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "compose/dictionary_panel_fixture.h"
#include "compose/dictionary_panels.h"
#include "dos/cp932.h"
#include "keys/program.h"

namespace kobiran {

/// The dictionary panels as part of a whole run, for the key handlers.
using RunPanelTest = DictionaryPanelFixture<Program>;

class PickTest : public RunPanelTest {
  protected:
    /// The room-name dictionary from UTF-8 lines, shown at section 0, page 0,
    /// with the focus highlighted on its first row (the header).
    void open_view(const std::vector<std::string>& utf8_lines, int section = 0) {
        write_dictionary(ROOM_NAMES, utf8_lines);
        open_dictionary_view(p.con, p.dictionary_panel, p.map, p.history.data_dir, ROOM_NAMES,
                             section, 0);
        console.take_output();
    }
    /// The highlight moved from the current item to screen row `r` of the
    /// page on show, with the focus there.
    void focus_item(int r) {
        DictionaryPanelState& s = p.dictionary_panel;
        draw_item_row_at(p.con, p.dictionary_panel, s.item_selected, false);
        s.item_selected =
            static_cast<std::int16_t>(s.pages.dict_page * LIST_ROWS + r - LIST_TOP_ROW);
        draw_item_row_at(p.con, p.dictionary_panel, s.item_selected, true);
        console.take_output();
    }
    /// The composed text (UTF-8) with the caret at its end.
    void set_text(const std::string& utf8) {
        const std::string sjis = utf8_to_cp932(utf8);
        p.text.compose_buffer.fill('\0');
        std::memcpy(p.text.compose_buffer.data(), sjis.data(), sjis.size());
        p.text.compose_length = static_cast<std::int16_t>(sjis.size());
        p.text.caret_index = -1;
    }
    std::string text() const { return cp932_to_utf8(p.text.compose_buffer.data()); }
    /// Row i of text_lines as UTF-8.
    std::string text_line(int i) const {
        return cp932_to_utf8(p.text_lines[static_cast<std::size_t>(i)].data());
    }
    /// The rows of the list panel (0..19) shown highlighted.
    std::vector<int> highlighted_rows() const {
        std::vector<int> rows;
        for (int r = 0; r < LIST_ROWS; ++r)
            if (background(TEXT_COLUMN, LIST_TOP_ROW + r) == GREEN)
                rows.push_back(r + LIST_TOP_ROW);
        return rows;
    }
};

}  // namespace kobiran
