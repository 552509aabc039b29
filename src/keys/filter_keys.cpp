// The keys of the filter: Tab and f.2 turn it on and off; while it is on it
// takes ESC and every key on a hit, and steps aside for a key that leaves
// the input line for another place.
#include "keys/filter_keys.h"

#include <string>
#include <string_view>

#include "compose/dictionary_panels.h"
#include "compose/half_width.h"
#include "compose/input_line.h"
#include "compose/item_macros.h"
#include "compose/unconverted_item.h"
#include "console/keys.h"
#include "console/screen_output.h"

namespace kobiran {
namespace {

/// Mouse events in a row before Up leaves the input line for the settings row.
constexpr int MOUSE_UP_EVENTS = 3;

/// A key that types into the text (a character, BS or Del).
bool types_text(KeyCode key) {
    if (key == KEY_BS || key == KEY_DEL) return true;
    if (key > KEY_SPACE && key <= 0xFF) return key != 0x7F;
    return key >= 0x8140 && key != KEY_WIDE_SPACE && key <= 0xFCFC;
}

/// The arrow keys leave the other keys' repeat counts and any pick behind,
/// as they do in every list.
void arrow_closing(ScreenMap& map) {
    map.left_repeat = 0;
    map.right_repeat = 0;
    map.up_repeat = 0;
    map.down_repeat = 0;
    map.text_line_count = 0;
}

/// An Edit item does what it does in its dictionary: the filter is left and
/// the dictionary view opened at the item, under the focus, for the key to
/// act there. False when the item is not where the filter found it (its
/// file has changed since): the view then shows that page.
bool hand_over_to_dictionary(Program& p, FilterPanel& f, const FilterHit& hit) {
    const FilterPlace item = source_of(f, hit).place_of(hit.item);
    const std::string text(hit_text(f, hit));
    turn_filter_off(p.con, f, p.text);
    DictionaryPanelState& d = p.dictionary_panel;
    close_dictionary(d.dictionary);
    hide_cursor(p.con);
    open_dictionary_view(p.con, d, p.map, p.history.data_dir, static_cast<int>(hit.source) - 1,
                         item.section, item.page);
    const int index = item.page * LIST_ROWS + item.row;
    // A row wider than the list keeps its line end once drawn; the item
    // the filter holds never has it.
    std::string_view shown = dictionary_item(d, index);
    shown = shown.substr(0, shown.find_first_of("\r\n"));
    if (d.pages.dict_page != item.page || shown != text) return false;
    draw_item_row_at(p.con, d, d.item_selected, false);
    d.item_selected = static_cast<std::int16_t>(index);
    draw_item_row_at(p.con, d, index, true);
    return true;
}

/// Space or Enter on hit `index` (Enter also from the input line): it takes
/// the place of the composed text, as at a stop of the search. Space then
/// goes back to the input line with the hits of the new text, none of them
/// highlighted (the text is there to be edited, and Enter places it as it
/// stands); Enter places it.
FilterStep take_hit(Program& p, FilterPanel& f, int index, bool enter) {
    const FilterHit hit = hit_at(f, index);
    const std::string text(hit_text(f, hit));
    const bool dictionary = hit.source != FILTER_HISTORY_SOURCE;
    if (dictionary && is_edit_item(text))
        return hand_over_to_dictionary(p, f, hit) ? FilterStep::pass_on : FilterStep::took_key;
    // An item macro is applied; the hit stays under the focus.
    if (dictionary && apply_item_macro(text, p.item_macro_values())) return FilterStep::took_key;
    // An item with a character that has no Shift-JIS form is refused; the
    // hit stays under the focus and the filter's own count stays beside it.
    if (const UnconvertedCharacter* c = dictionary ? unconverted_of(source_of(f, hit), hit.item)
                                                   : nullptr) {
        tell_unconverted(p.con, *c, FILTER_STATUS_COLUMN - 1);
        f.notice_shown = true;
        return FilterStep::took_key;
    }
    p.map.text_line_count = 0;
    clear_composed_text(p.text);
    insert_text_at_caret(p.text, text);
    convert_to_half_width(p.text, p.settings);
    if (enter) {
        if (dictionary) close_dictionary(p.dictionary_panel.dictionary);
        return FilterStep::ends_run;
    }
    f.selected = -1;
    show_cursor(p.con);
    draw_input_line(p.con, p.text);
    find_hits(p.con, f, p.text, false);
    return FilterStep::took_key;
}

/// A key while the focus is on a hit: the filter's own, or nothing.
FilterStep key_on_hit(Program& p, FilterPanel& f) {
    const int row = p.con.cursor.row;
    switch (p.con.current_key) {
        case KEY_UP:
            if (row == LIST_TOP_ROW)
                back_to_input_line(p.con, f, p.text);
            else
                select_hit(p.con, f, f.selected - 1);
            arrow_closing(p.map);
            return FilterStep::took_key;
        case KEY_DOWN:
            if (row < LIST_BOTTOM_ROW && f.selected + 1 < filter_hit_count(f))
                select_hit(p.con, f, f.selected + 1);
            arrow_closing(p.map);
            return FilterStep::took_key;
        case KEY_RIGHT:
            if (f.page + 1 < filter_page_count(f))
                turn_page(p.con, f, f.page + 1);
            else
                beep(p.con);
            arrow_closing(p.map);
            return FilterStep::took_key;
        case KEY_LEFT:
            if (f.page > 0) turn_page(p.con, f, f.page - 1);
            arrow_closing(p.map);
            return FilterStep::took_key;
        case KEY_SPACE:
        case KEY_WIDE_SPACE:
            return take_hit(p, f, f.selected, false);
        case KEY_ENTER:
            return take_hit(p, f, f.selected, true);
        case KEY_F1:
            return FilterStep::pass_on;  // the key guide, over the hits
        default:
            if (!types_text(p.con.current_key)) return FilterStep::took_key;  // as on a list row
            // A key that types goes to the text, as in every finder.
            back_to_input_line(p.con, f, p.text);
            return FilterStep::pass_on;
    }
}

/// A key while the focus is on the input line: Down goes into the hits; a
/// key that leaves the input line for another place turns the filter off
/// first; every other key is dispatched as always.
FilterStep key_on_input_line(Program& p, FilterPanel& f) {
    const int col = p.con.cursor.col;
    const bool keyboard = p.con.key_from_mouse == 0;
    switch (p.con.current_key) {
        case KEY_DOWN:
            // Onto the highlighted hit, or the first of the page.
            if (filter_hit_count(f) > 0) {
                hide_cursor(p.con);
                const bool on_page = f.highlighted >= f.page * LIST_ROWS &&
                                     f.highlighted < (f.page + 1) * LIST_ROWS;
                select_hit(p.con, f, on_page ? f.highlighted : f.page * LIST_ROWS);
            }
            arrow_closing(p.map);
            return FilterStep::took_key;
        case KEY_ENTER:
            // The highlighted hit, as Enter on it; with none the text as typed.
            if (f.highlighted >= 0) return take_hit(p, f, f.highlighted, true);
            return FilterStep::pass_on;
        case KEY_UP:
            // To the settings row: from the keyboard at once, from the mouse
            // on the third event in a row.
            if (col == TEXT_COLUMN && (keyboard || p.map.up_repeat + 1 >= MOUSE_UP_EVENTS))
                turn_filter_off(p.con, f, p.text);
            return FilterStep::pass_on;
        case KEY_LEFT:
            if (col == TEXT_COLUMN) turn_filter_off(p.con, f, p.text);  // to the dictionary index
            return FilterStep::pass_on;
        case KEY_HOME:
            if (col == TEXT_COLUMN && p.text.compose_length == 0) turn_filter_off(p.con, f, p.text);
            return FilterStep::pass_on;
        case KEY_CTRL_DOWN:
        case KEY_CTRL_PGDN:
            if (p.text.compose_length > 0) turn_filter_off(p.con, f, p.text);  // the search
            return FilterStep::pass_on;
        default:
            return FilterStep::pass_on;
    }
}

/// The filter may come over the panels: not during a multi-line pick, on the
/// settings row or in the editor choice.
bool may_turn_on(const Console& con, const ScreenMap& map) {
    return map.text_line_count == 0 && map.panel_mode != PanelMode::editor_choice &&
           con.cursor.row != SETTINGS_ROW && con.device.screen_model() != nullptr;
}

}  // namespace

namespace {

/// Where the history rows start in the history file.
std::int64_t history_rows_start(const Program& p) {
    const HistoryListState& h = p.history_list;
    return h.history_page_offset[0] - h.history_base_offset;
}

}  // namespace

void prepare_filter(Program& p, FilterPanel& f) {
    if (f.prepared) return;
    find_filter_readings(f);
    f.prepared =
        !f.index.refresh_step(p.history.history_path, history_rows_start(p), p.history.data_dir);
}

void turn_filter_on(Program& p, FilterPanel& f) {
    f.saved_screen = SavedScreen::take(p.con);
    if (!f.saved_screen) return;
    f.saved_focus = p.con.cursor;
    f.notice_shown = notice_on_screen(*f.saved_screen);
    find_filter_readings(f);
    f.index.refresh(p.history.history_path, history_rows_start(p), p.history.data_dir);
    f.prepared = true;
    tell_readings_off(p.con, f);
    f.on = true;
    f.selected = -1;
    if (p.con.cursor.row != INPUT_ROW) {
        show_cursor(p.con);
        draw_input_line(p.con, p.text);
    }
    draw_filter_header(p.con);
    find_hits(p.con, f, p.text);
}

FilterStep filter_before_key(Program& p, FilterPanel& f) {
    const KeyCode key = p.con.current_key;
    const bool toggle = key == KEY_TAB || key == KEY_F2;
    if (!f.on) {
        if (!toggle) return FilterStep::pass_on;
        if (may_turn_on(p.con, p.map)) turn_filter_on(p, f);
        return FilterStep::took_key;
    }
    // A notice on row 24 has been read once the user goes on.
    clear_filter_notice(p.con, f);
    if (toggle || key == KEY_ESC) {
        turn_filter_off(p.con, f, p.text);
        return FilterStep::took_key;
    }
    if (f.selected >= 0) return key_on_hit(p, f);
    if (p.con.cursor.row != INPUT_ROW) {
        // Nowhere the filter knows: it steps aside.
        turn_filter_off(p.con, f, p.text);
        return FilterStep::pass_on;
    }
    return key_on_input_line(p, f);
}

}  // namespace kobiran
