#pragma once
// The fixed screen map and the mode variables that, together with the focus
// (CursorPos), tell every key handler what a key means.
#include <cstdint>

namespace kobiran {

inline constexpr int TEXT_COLUMN = 11;  // status line, input text and list panel start here
inline constexpr int SETTINGS_ROW = 2;
inline constexpr int INPUT_ROW = 3;
inline constexpr int LIST_TOP_ROW = 4;  // the list panel has 20 rows, 4 to 23
inline constexpr int LIST_ROWS = 20;
inline constexpr int INDEX_COLUMN = 1;
inline constexpr int SECTION_COLUMN = 6;
inline constexpr int INDEX_ENTRY_COUNT = 12;
inline constexpr int LIST_BOTTOM_ROW = LIST_TOP_ROW + LIST_ROWS - 1;  // 23
/// Row 24: the start-up notice at column 3, the page indicator at column 72.
inline constexpr int NOTICE_ROW = 24;
inline constexpr int NOTICE_COLUMN = 3;
inline constexpr int PAGE_INDICATOR_COLUMN = 72;
/// The editor-choice panel: its title on row 4, the editors on rows 5 to 11.
inline constexpr int EDITOR_CHOICE_COLUMN = 41;
inline constexpr int EDITOR_TITLE_ROW = 4;
inline constexpr int EDITOR_FIRST_ROW = 5;

/// Which panel owns the rows below the input line.
enum class PanelMode : std::int16_t { history, dictionary, editor_choice };

struct ScreenMap {
    PanelMode panel_mode = PanelMode::history;
    std::int16_t settings_field = 0;  // 0..12; may be left at -1
    std::int16_t left_repeat = 0;
    std::int16_t right_repeat = 0;
    std::int16_t up_repeat = 0;
    std::int16_t down_repeat = 0;
    std::int16_t text_line_count = 0;  // rows of an active multi-line pick
};

}  // namespace kobiran
