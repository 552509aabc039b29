#pragma once
// The dictionary panels on the scripted fake console with the room-name
// dictionary open, the editors run by a fake command interpreter, for the
// tests of the editor launch and of the editor-choice panel.
#include <string>
#include <vector>

#include "compose/history_list.h"
#include "keys/pick_fixture.h"
#include "dos/cp932.h"
#include "keys/editor_command.h"
#include "history/history_fixture.h"

namespace kobiran {

/// The background colour of the editor name under the focus.
inline constexpr std::uint8_t BLUE = 4;

/// The room names: eleven lines before the first header, which is line 12;
/// page 0 of its section is the header and 19 items (20 rows), so page 1
/// starts with 品20 on line 32.
inline const std::vector<std::string> ROOM_LINES =
    numbered("前", 1, 11) + std::vector<std::string>{"/事務"} + numbered("品", 1, 40);

class EditorTest : public PickTest {
  protected:
    /// The room names shown at page `page` of section 0, the focus
    /// highlighted on screen row `row`.
    void open_rooms_at(int page, int row) {
        write_dictionary(ROOM_NAMES, ROOM_LINES);
        open_dictionary_view(p.con, p.dictionary_panel, p.map, p.history.data_dir, ROOM_NAMES, 0,
                             page);
        console.take_output();
        focus_item(row);
    }
    /// A key handler run as the main loop runs it: the handler, then the
    /// editor launch it has asked for.
    int dispatched(int (*handler)(Program&)) {
        const int answer = handler(p);
        run_editor_request(p);
        return answer;
    }
    void dispatched(void (*handler)(Program&)) {
        handler(p);
        run_editor_request(p);
    }
    /// The bytes of the room-name file.
    std::string room_file() const { return dir.read("室名.TWD"); }
    /// Row 24 left of the page indicator, where a launch puts its message.
    std::string message_row() const { return screen_text(1, NOTICE_ROW, 71); }
    /// "history.txt" with the settings line and the lines, opened at
    /// start-up and page 0 shown; the focus on the input line.
    void open_history_lines(const std::vector<std::string>& utf8_lines) {
        dir.write("history.txt",
                  sjis_dos_file(std::vector<std::string>{
                                    "#history v200 0 0 0 0 0 3 15 0.80 0 1 1 1 e0 0 0 4 4 4 0 0 0"} +
                                utf8_lines));
        ASSERT_TRUE(open_history(p).ok());
        show_history_page(p.con, p.history_list, p.map.panel_mode, 0);
        focus(TEXT_COLUMN, INPUT_ROW);
        console.take_output();
    }
};

}  // namespace kobiran
