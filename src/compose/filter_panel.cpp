#include "compose/filter_panel.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "compose/dictionary_panels.h"
#include "compose/dictionary_texts.h"
#include "compose/input_line.h"
#include "compose/item_macros.h"
#include "compose/unconverted_item.h"
#include "compose/list_row.h"
#include "console/keys.h"
#include "console/screen_output.h"
#include "console/screen_put_back.h"
#include "dos/c_format.h"
#include "dos/cp932.h"
#include "program.h"
#include "settings/half_width.h"

namespace kobiran {
namespace {

constexpr const char* HISTORY_ROW_NORMAL = "\x1b[0;30;42m";
constexpr const char* DICTIONARY_ROW_NORMAL = "\x1b[0;30;46m";
/// A hit under the focus, whatever its source.
constexpr const char* HIT_HIGHLIGHTED = "\x1b[0;30;43m";
constexpr const char* STATUS_COLOUR = "\x1b[0;30;43m";
constexpr const char* HISTORY_INDICATOR_COLOUR = "\x1b[0;30;42m";

/// "履歴": the source label of a history line.
constexpr std::string_view HISTORY_LABEL = "\x97\x9a\x97\xf0";
/// "…": the end of a hit's text that is cut off.
constexpr std::string_view CUT_MARK = "\x81\x63";

/// Mouse events in a row before Up leaves the input line for the settings row.
constexpr int MOUSE_UP_EVENTS = 3;

const FilterHit& hit_at(const FilterPanel& f, int index) {
    return f.hits.hits[static_cast<std::size_t>(index)];
}

const FilterSource& source_of(const FilterPanel& f, const FilterHit& hit) {
    return f.index.source(static_cast<int>(hit.source));
}

std::string_view hit_text(const FilterPanel& f, const FilterHit& hit) {
    return source_of(f, hit).item_text(hit.item);
}

/// Where a hit comes from: 履歴, or the dictionary's name, "/" and the
/// section label without its closing blanks.
std::string hit_label(const FilterPanel& f, const FilterHit& hit) {
    if (hit.source == FILTER_HISTORY_SOURCE) return std::string(HISTORY_LABEL);
    const FilterItem& item = source_of(f, hit).items[hit.item];
    std::string label(INDEX_NAMES[hit.source - 1]);
    label += '/';
    const SectionLabel& section = source_of(f, hit).labels[static_cast<std::size_t>(item.section)];
    std::string_view text(section.data());
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    label += text;
    return label;
}

/// The columns of a hit's text: its characters as long as they fit in
/// FILTER_TEXT_COLUMNS, else those that fit with the cut mark after them,
/// never split; then blanks. A first byte without its second shows as a
/// blank.
std::string hit_text_image(std::string_view text) {
    std::string shown;
    const auto width_of = [&](std::size_t k) {
        return is_sjis_lead(static_cast<unsigned char>(text[k])) && k + 1 < text.size() ? 2 : 1;
    };
    int total = 0;
    for (std::size_t k = 0; k < text.size(); k += static_cast<std::size_t>(width_of(k)))
        total += width_of(k);
    const int room = total <= FILTER_TEXT_COLUMNS
                         ? FILTER_TEXT_COLUMNS
                         : FILTER_TEXT_COLUMNS - static_cast<int>(CUT_MARK.size());
    int columns = 0;
    for (std::size_t k = 0; k < text.size();) {
        const int w = width_of(k);
        if (columns + w > room) break;
        const bool lone_lead = w == 1 && is_sjis_lead(static_cast<unsigned char>(text[k]));
        if (lone_lead)
            shown += ' ';
        else
            shown.append(text.substr(k, static_cast<std::size_t>(w)));
        columns += w;
        k += static_cast<std::size_t>(w);
    }
    if (total > FILTER_TEXT_COLUMNS) {
        shown += CUT_MARK;
        columns += static_cast<int>(CUT_MARK.size());
    }
    shown.append(static_cast<std::size_t>(FILTER_TEXT_COLUMNS - columns), ' ');
    return shown;
}

bool text_is_empty(const FilterPanel& f) {
    return f.found_for.empty();
}

/// Draws hit `index` (or a blank row past the last hit) on its screen row.
void draw_hit_row(Console& con, const FilterPanel& f, int index, bool highlighted) {
    locate(con, TEXT_COLUMN, LIST_TOP_ROW + list_row_of(index));
    if (index >= filter_hit_count(f)) {
        put_text(con, text_is_empty(f) ? HISTORY_ROW_NORMAL : DICTIONARY_ROW_NORMAL);
        put_text(con, std::string(ROW_SHOWN_COLUMNS, ' '));
        return;
    }
    const FilterHit& hit = hit_at(f, index);
    const bool history = hit.source == FILTER_HISTORY_SOURCE;
    if (highlighted)
        put_text(con, HIT_HIGHLIGHTED);
    else
        put_text(con, history ? HISTORY_ROW_NORMAL : DICTIONARY_ROW_NORMAL);
    const std::string_view text = hit_text(f, hit);
    if (text_is_empty(f)) {
        // The history list as it always shows.
        ListRow row{};
        std::copy(text.begin(), text.end(), row.begin());
        put_plain_text(con, list_row_image(row).data());
        return;
    }
    const std::string label = hit_label(f, hit);
    put_plain_text(con, hit_text_image(text));
    put_text(con, std::string(static_cast<std::size_t>(ROW_SHOWN_COLUMNS - FILTER_TEXT_COLUMNS) -
                                  label.size(),
                              ' '));
    put_plain_text(con, label);
}

/// Row 24: for an empty text the history list's page indicator; otherwise
/// the number of hits and the page, right-aligned up to column 78, and a
/// word when no dictionary could be opened.
void draw_status(Console& con, const FilterPanel& f) {
    const int width = FILTER_STATUS_LAST_COLUMN - FILTER_STATUS_COLUMN + 1;
    locate(con, FILTER_STATUS_COLUMN, NOTICE_ROW);
    put_text(con, "\x1b[0m");
    put_text(con, std::string(static_cast<std::size_t>(width), ' '));
    if (text_is_empty(f)) {
        locate(con, PAGE_INDICATOR_COLUMN, NOTICE_ROW);
        put_text(con, HISTORY_INDICATOR_COLOUR);
        put_text(con, c_format("%2d/%2d ", f.page + 1, HISTORY_PAGE_LIMIT));
        return;
    }
    std::string status = f.index.dictionaries_opened() == 0 ? "history only, " : "";
    status += c_format("%d hits  %d/%d ", filter_hit_count(f), f.page + 1, filter_page_count(f));
    status = "Filter: " + status;
    if (static_cast<int>(status.size()) > width)
        status.erase(0, status.size() - static_cast<std::size_t>(width));
    locate(con, FILTER_STATUS_LAST_COLUMN + 1 - static_cast<int>(status.size()), NOTICE_ROW);
    put_text(con, STATUS_COLOUR);
    put_text(con, status);
}

/// The page of hits on show drawn again, the hit under the focus
/// highlighted; the focus is put back where it was.
void draw_page(Console& con, const FilterPanel& f) {
    const CursorPos focus = con.cursor;
    for (int r = 0; r < LIST_ROWS; ++r) {
        const int index = f.page * LIST_ROWS + r;
        draw_hit_row(con, f, index, index == f.selected);
    }
    draw_status(con, f);
    locate(con, focus.col, focus.row);
}

/// The hits of the composed text, from the first page on.
void find_hits(Console& con, FilterPanel& f, const ComposedText& text) {
    f.found_for = text.compose_buffer.data();
    f.index.find(f.found_for, f.hits);
    f.page = 0;
    f.selected = -1;
    draw_page(con, f);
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

/// The focus onto hit `index` of the page on show, highlighted; the one
/// under the focus before drawn normal.
void select_hit(Console& con, FilterPanel& f, int index) {
    if (f.selected >= 0) draw_hit_row(con, f, f.selected, false);
    f.selected = index;
    draw_hit_row(con, f, index, true);
    locate(con, TEXT_COLUMN, LIST_TOP_ROW + list_row_of(index));
}

/// Another page, the focus on the same row or the last hit of that page.
void turn_page(Console& con, FilterPanel& f, int page) {
    const int row = list_row_of(f.selected);
    f.page = page;
    f.selected = std::min(page * LIST_ROWS + row, filter_hit_count(f) - 1);
    draw_page(con, f);
    locate(con, TEXT_COLUMN, LIST_TOP_ROW + list_row_of(f.selected));
}

/// Back to the input line from the hits.
void back_to_input_line(Console& con, FilterPanel& f, ComposedText& text) {
    draw_hit_row(con, f, f.selected, false);
    f.selected = -1;
    show_cursor(con);
    draw_input_line(con, text);
}

ItemMacroValues item_macro_values(Program& p) {
    return {p.con.mouse.mouse_x_step, p.con.mouse.mouse_y_step, p.remembered.mouse_hash_value,
            p.remembered.leader_snap, p.settings.line_type};
}

/// An Edit item does what it does in its dictionary: the filter is left and
/// the dictionary view opened at the item, under the focus, for the key to
/// act there. False when the item is not where the filter found it (its
/// file has changed since): the view then shows that page.
bool hand_over_to_dictionary(Program& p, FilterPanel& f, const FilterHit& hit) {
    const FilterItem item = source_of(f, hit).items[hit.item];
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

/// Space or Enter on a hit: it takes the place of the composed text, as at a
/// stop of the search. Space then goes back to the input line with the hits
/// of the new text; Enter places it.
FilterStep take_hit(Program& p, FilterPanel& f, bool enter) {
    const FilterHit hit = hit_at(f, f.selected);
    const std::string text(hit_text(f, hit));
    const bool dictionary = hit.source != FILTER_HISTORY_SOURCE;
    if (dictionary && is_edit_item(text))
        return hand_over_to_dictionary(p, f, hit) ? FilterStep::PASS_ON : FilterStep::TOOK_KEY;
    // An item macro is applied; the hit stays under the focus.
    if (dictionary && apply_item_macro(text, item_macro_values(p))) return FilterStep::TOOK_KEY;
    // An item with a character that has no Shift-JIS form is refused; the
    // hit stays under the focus and the filter's own count stays beside it.
    if (const UnconvertedCharacter* c = dictionary ? unconverted_of(source_of(f, hit), hit.item)
                                                   : nullptr) {
        tell_unconverted(p.con, *c, FILTER_STATUS_COLUMN - 1);
        return FilterStep::TOOK_KEY;
    }
    p.map.text_line_count = 0;
    clear_composed_text(p.text);
    insert_text_at_caret(p.text, text);
    convert_to_half_width(p.text, p.settings);
    if (enter) {
        if (dictionary) close_dictionary(p.dictionary_panel.dictionary);
        return FilterStep::ENDS_RUN;
    }
    draw_hit_row(p.con, f, f.selected, false);
    f.selected = -1;
    show_cursor(p.con);
    draw_input_line(p.con, p.text);
    find_hits(p.con, f, p.text);
    return FilterStep::TOOK_KEY;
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
            return FilterStep::TOOK_KEY;
        case KEY_DOWN:
            if (row < LIST_BOTTOM_ROW && f.selected + 1 < filter_hit_count(f))
                select_hit(p.con, f, f.selected + 1);
            arrow_closing(p.map);
            return FilterStep::TOOK_KEY;
        case KEY_RIGHT:
            if (f.page + 1 < filter_page_count(f))
                turn_page(p.con, f, f.page + 1);
            else
                beep(p.con);
            arrow_closing(p.map);
            return FilterStep::TOOK_KEY;
        case KEY_LEFT:
            if (f.page > 0) turn_page(p.con, f, f.page - 1);
            arrow_closing(p.map);
            return FilterStep::TOOK_KEY;
        case KEY_SPACE:
        case KEY_WIDE_SPACE:
            return take_hit(p, f, false);
        case KEY_ENTER:
            return take_hit(p, f, true);
        case KEY_F1:
            return FilterStep::PASS_ON;  // the key guide, over the hits
        default:
            return FilterStep::TOOK_KEY;  // nothing, as on a list row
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
            if (filter_hit_count(f) > 0) {
                hide_cursor(p.con);
                select_hit(p.con, f, f.page * LIST_ROWS);
            }
            arrow_closing(p.map);
            return FilterStep::TOOK_KEY;
        case KEY_UP:
            // To the settings row: from the keyboard at once, from the mouse
            // on the third event in a row.
            if (col == TEXT_COLUMN && (keyboard || p.map.up_repeat + 1 >= MOUSE_UP_EVENTS))
                turn_filter_off(p.con, f, p.text);
            return FilterStep::PASS_ON;
        case KEY_LEFT:
            if (col == TEXT_COLUMN) turn_filter_off(p.con, f, p.text);  // to the dictionary index
            return FilterStep::PASS_ON;
        case KEY_HOME:
            if (col == TEXT_COLUMN && p.text.compose_length == 0) turn_filter_off(p.con, f, p.text);
            return FilterStep::PASS_ON;
        case KEY_CTRL_DOWN:
        case KEY_CTRL_PGDN:
            if (p.text.compose_length > 0) turn_filter_off(p.con, f, p.text);  // the search
            return FilterStep::PASS_ON;
        default:
            return FilterStep::PASS_ON;
    }
}

/// The filter may come over the panels: not during a multi-line pick, on the
/// settings row or in the editor choice.
bool may_turn_on(const Program& p) {
    return p.map.text_line_count == 0 && p.map.panel_mode != PANEL_EDITOR_CHOICE &&
           p.con.cursor.row != SETTINGS_ROW && p.con.device.screen_model() != nullptr;
}

}  // namespace

int filter_hit_count(const FilterPanel& f) {
    const int all = static_cast<int>(f.hits.hits.size());
    return f.found_for.empty() ? std::min(all, HISTORY_PAGE_LIMIT * LIST_ROWS) : all;
}

int filter_page_count(const FilterPanel& f) {
    return std::max(1, (filter_hit_count(f) + LIST_ROWS - 1) / LIST_ROWS);
}

void turn_filter_on(Program& p, FilterPanel& f) {
    const ScreenModel* screen = p.con.device.screen_model();
    if (screen == nullptr) return;
    f.saved_screen = *screen;
    f.saved_focus = p.con.cursor;
    const HistoryListState& h = p.history_list;
    f.index.refresh(p.history.history_path, h.history_page_offset[0] - h.history_base_offset,
                    p.history.data_dir);
    f.on = true;
    f.selected = -1;
    if (p.con.cursor.row != INPUT_ROW) {
        show_cursor(p.con);
        draw_input_line(p.con, p.text);
    }
    find_hits(p.con, f, p.text);
}

void turn_filter_off(Console& con, FilterPanel& f, ComposedText& text) {
    f.on = false;
    f.selected = -1;
    if (!f.saved_screen) return;
    const ScreenModel& saved = *f.saved_screen;
    const int last_column = TEXT_COLUMN + ROW_SHOWN_COLUMNS - 1;
    for (int r = 0; r < LIST_ROWS; ++r)
        put_back_cells(con, saved, LIST_TOP_ROW + r, TEXT_COLUMN, last_column);
    put_back_cells(con, saved, NOTICE_ROW, FILTER_STATUS_COLUMN, FILTER_STATUS_LAST_COLUMN);
    put_text(con, sgr_of(saved.current_attributes()));
    if (f.saved_focus.row == INPUT_ROW) {
        show_cursor(con);
        draw_input_line(con, text);
    } else {
        locate(con, f.saved_focus.col, f.saved_focus.row);
        if (saved.cursor_visible())
            show_cursor(con);
        else
            hide_cursor(con);
    }
    f.saved_screen.reset();
}

FilterStep filter_before_key(Program& p, FilterPanel& f) {
    const KeyCode key = p.con.current_key;
    const bool toggle = key == KEY_TAB || key == KEY_F2;
    if (!f.on) {
        if (!toggle) return FilterStep::PASS_ON;
        if (may_turn_on(p)) turn_filter_on(p, f);
        return FilterStep::TOOK_KEY;
    }
    if (toggle || key == KEY_ESC) {
        turn_filter_off(p.con, f, p.text);
        return FilterStep::TOOK_KEY;
    }
    if (f.selected >= 0) return key_on_hit(p, f);
    if (p.con.cursor.row != INPUT_ROW) {
        // Nowhere the filter knows: it steps aside.
        turn_filter_off(p.con, f, p.text);
        return FilterStep::PASS_ON;
    }
    return key_on_input_line(p, f);
}

void filter_after_key(Program& p, FilterPanel& f) {
    if (!f.on) return;
    if (p.con.cursor.row != INPUT_ROW && f.selected < 0) {
        turn_filter_off(p.con, f, p.text);
        return;
    }
    if (f.found_for != p.text.compose_buffer.data()) find_hits(p.con, f, p.text);
}

}  // namespace kobiran
