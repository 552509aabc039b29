#include "compose/filter_panel.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "compose/dictionary_panels.h"
#include "compose/dictionary_texts.h"
#include "compose/input_line.h"
#include "compose/item_macros.h"
#include "compose/unconverted_item.h"
#include "compose/list_row.h"
#include "console/keys.h"
#include "console/looks.h"
#include "console/screen_output.h"
#include "dos/c_format.h"
#include "dos/cp932.h"

namespace kobiran {
namespace {

constexpr std::string_view HISTORY_ROW_NORMAL = look::HIGHLIGHT;
constexpr std::string_view DICTIONARY_ROW_NORMAL = look::ITEM;
/// A hit under the focus, whatever its source.
constexpr std::string_view HIT_HIGHLIGHTED = look::FOCUS;
/// The part of a hit that matched the text: red on the row's colour.
constexpr std::string_view HISTORY_MATCHED = look::MATCHED_ON_HIGHLIGHT;
constexpr std::string_view DICTIONARY_MATCHED = look::MATCHED_ON_ITEM;
constexpr std::string_view HIGHLIGHTED_MATCHED = look::MATCHED_ON_FOCUS;
/// Row 24's notice that reading search is off begins here.
constexpr int READINGS_NOTICE_COLUMN = 1;
constexpr std::string_view STATUS_COLOUR = look::FOCUS;
constexpr std::string_view HISTORY_INDICATOR_COLOUR = look::HIGHLIGHT;

/// "履歴": the source label of a history line.
constexpr std::string_view HISTORY_LABEL = "\x97\x9a\x97\xf0";
/// "…": the end of a hit's text that is cut off.
constexpr std::string_view CUT_MARK = "\x81\x63";

/// The most hits kept for the texts typed on from (8 bytes each).
constexpr std::size_t EARLIER_HITS_LIMIT = std::size_t{1} << 18;
/// A hit's text keeps at least this many columns beside its labels.
constexpr int LEAST_TEXT_COLUMNS = 24;
/// Row 24 from column 1 up to the count: the notices.
constexpr int NOTICE_LAST_COLUMN = FILTER_STATUS_COLUMN - 1;
/// The header, one line beside each of the list's first two rows.
constexpr std::string_view HEADER_LINES[] = {" Filter  ", " Tab:off "};
/// Row 24 with an empty text: the filter is on, and how to leave it.
constexpr std::string_view EMPTY_TEXT_STATUS = "Filter on: type to find, Tab leaves";

}  // namespace

const FilterHit& hit_at(const FilterPanel& f, int index) {
    return f.hits.hits[static_cast<std::size_t>(index)];
}

const FilterSource& source_of(const FilterPanel& f, const FilterHit& hit) {
    return f.index.source(static_cast<int>(hit.source));
}

std::string hit_text(const FilterPanel& f, const FilterHit& hit) {
    return source_of(f, hit).item_text(hit.item);
}

namespace {

/// Where an item comes from: 履歴, or the dictionary's name, "/" and the
/// section label without its closing blanks.
std::string item_label(const FilterPanel& f, const FilterHit& hit) {
    if (hit.source == FILTER_HISTORY_SOURCE) return std::string(HISTORY_LABEL);
    const FilterPlace place = source_of(f, hit).place_of(hit.item);
    std::string label(INDEX_NAMES[hit.source - 1]);
    label += '/';
    const SectionLabel& section = source_of(f, hit).labels[static_cast<std::size_t>(place.section)];
    std::string_view text(section.data());
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    label += text;
    return label;
}

/// Where a hit comes from: the labels of every item with its text, each
/// once, with a blank between them.
std::string hit_label(const FilterPanel& f, const FilterHit& hit) {
    std::vector<std::string> labels = {item_label(f, hit)};
    for (const FilterHit& repeat : f.index.repeats_of(hit)) {
        std::string label = item_label(f, repeat);
        if (std::find(labels.begin(), labels.end(), label) == labels.end())
            labels.push_back(std::move(label));
    }
    std::string joined = labels[0];
    for (std::size_t k = 1; k < labels.size(); ++k) joined += ' ' + labels[k];
    return joined;
}

/// The columns of a Shift-JIS text (a first byte without its second takes one).
int columns_of(std::string_view text) {
    int columns = 0;
    for (std::size_t k = 0; k < text.size();) {
        const int w =
            is_sjis_lead(static_cast<unsigned char>(text[k])) && k + 1 < text.size() ? 2 : 1;
        columns += w;
        k += static_cast<std::size_t>(w);
    }
    return columns;
}

/// The `room_columns` columns of a hit's text or labels: its characters as
/// long as they fit, else those that fit with the cut mark after them, never
/// split; then blanks. A first byte without its second shows as a blank.
/// `shown` is set to the bytes of the text that stand in it, at the same
/// places.
std::string hit_text_image(std::string_view text, int room_columns, std::size_t& shown_bytes) {
    std::string shown;
    const auto width_of = [&](std::size_t k) {
        return is_sjis_lead(static_cast<unsigned char>(text[k])) && k + 1 < text.size() ? 2 : 1;
    };
    int total = 0;
    for (std::size_t k = 0; k < text.size(); k += static_cast<std::size_t>(width_of(k)))
        total += width_of(k);
    const int room = total <= room_columns ? room_columns
                                           : room_columns - static_cast<int>(CUT_MARK.size());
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
    shown_bytes = shown.size();
    if (total > room_columns) {
        shown += CUT_MARK;
        columns += static_cast<int>(CUT_MARK.size());
    }
    shown.append(static_cast<std::size_t>(room_columns - columns), ' ');
    return shown;
}

bool text_is_empty(const FilterPanel& f) {
    return f.found_for.empty();
}

}  // namespace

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
    const std::string text = hit_text(f, hit);
    if (text_is_empty(f)) {
        // The history list as it always shows.
        ListRow row{};
        std::copy(text.begin(), text.end(), row.begin());
        put_plain_text(con, list_row_image(row).data());
        return;
    }
    // The labels right-aligned, with as many columns as they need when the
    // text leaves them room; the text in the rest but one.
    std::string label = hit_label(f, hit);
    const int text_needs = std::min(columns_of(text), FILTER_TEXT_COLUMNS);
    const int label_room = std::min(std::max(FILTER_LABEL_COLUMNS, columns_of(label)),
                                    ROW_SHOWN_COLUMNS - 1 - std::max(LEAST_TEXT_COLUMNS, text_needs));
    const int text_room = ROW_SHOWN_COLUMNS - 1 - label_room;
    std::size_t label_bytes = 0;
    if (columns_of(label) > label_room) label = hit_text_image(label, label_room, label_bytes);
    std::size_t shown_bytes = 0;
    const std::string image = hit_text_image(text, text_room, shown_bytes);
    // The parts that matched, in red, as far as they are in view.
    const std::string_view normal = highlighted ? HIT_HIGHLIGHTED
                                     : (history ? HISTORY_ROW_NORMAL : DICTIONARY_ROW_NORMAL);
    const std::string_view matched =
        highlighted ? HIGHLIGHTED_MATCHED : (history ? HISTORY_MATCHED : DICTIONARY_MATCHED);
    std::size_t done = 0;
    for (const MatchedPart& part : f.hits.query.matched_parts(text)) {
        const std::size_t begin = std::min(part.begin, shown_bytes);
        const std::size_t end = std::min(part.end, shown_bytes);
        if (begin >= end) continue;
        put_plain_text(con, image.substr(done, begin - done));
        put_text(con, matched);
        put_plain_text(con, image.substr(begin, end - begin));
        put_text(con, normal);
        done = end;
    }
    put_plain_text(con, image.substr(done));
    put_text(con, std::string(
                      static_cast<std::size_t>(ROW_SHOWN_COLUMNS - text_room - columns_of(label)),
                      ' '));
    put_plain_text(con, label);
}

namespace {

/// Row 24: for an empty text that the filter is on and how to leave it,
/// beside the history list's page indicator; otherwise the number of hits
/// and the page (with no hit, what Enter does), right-aligned up to column
/// 78, and a word when no dictionary could be opened.
void draw_status(Console& con, const FilterPanel& f) {
    const int width = FILTER_STATUS_LAST_COLUMN - FILTER_STATUS_COLUMN + 1;
    // The notice that reading search is off stays while the filter is on.
    const int clear_from = std::max(FILTER_STATUS_COLUMN, f.notice_end);
    locate(con, clear_from, NOTICE_ROW);
    put_text(con, look::NORMAL);
    put_text(con, std::string(static_cast<std::size_t>(FILTER_STATUS_LAST_COLUMN + 1 - clear_from), ' '));
    if (text_is_empty(f)) {
        if (clear_from + static_cast<int>(EMPTY_TEXT_STATUS.size()) < PAGE_INDICATOR_COLUMN) {
            locate(con, clear_from, NOTICE_ROW);
            put_text(con, STATUS_COLOUR);
            put_text(con, EMPTY_TEXT_STATUS);
        }
        locate(con, PAGE_INDICATOR_COLUMN, NOTICE_ROW);
        put_text(con, HISTORY_INDICATOR_COLOUR);
        put_text(con, c_format("%2d/%2d ", f.page + 1, HISTORY_PAGE_LIMIT));
        return;
    }
    const int count = filter_hit_count(f);
    const std::string hits =
        count == 0 ? std::string("0 hits: Enter places the text as typed")
                   : c_format("%d %s  %d/%d ", count, count == 1 ? "hit" : "hits", f.page + 1,
                              filter_page_count(f));
    std::string status = "Filter: ";
    if (f.index.dictionaries_opened() == 0) status += "history only, ";
    status += hits;
    if (static_cast<int>(status.size()) > width) status = "Filter: " + hits;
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
        draw_hit_row(con, f, index, index == f.highlighted);
    }
    draw_status(con, f);
    locate(con, focus.col, focus.row);
}

}  // namespace

void find_hits(Console& con, FilterPanel& f, const ComposedText& text, bool highlight) {
    std::string typed = text.compose_buffer.data();
    const auto kept = std::find_if(f.earlier.begin(), f.earlier.end(), [&](const auto& e) {
        return e.first == typed && e.second.reading == f.index.reading();
    });
    if (kept != f.earlier.end()) {
        // Back to a text typed before: its hits as they were found.
        f.hits = std::move(kept->second);
        f.earlier.erase(kept, f.earlier.end());
    } else {
        // Typed on from the text on show: its hits are kept for BS, as far
        // as they are not too many.
        if (!f.found_for.empty() && typed.find(f.found_for) != std::string::npos &&
            f.hits.reading == f.index.reading()) {
            std::size_t held = f.hits.hits.size();
            for (const auto& e : f.earlier) held += e.second.hits.size();
            if (held <= EARLIER_HITS_LIMIT) f.earlier.emplace_back(f.found_for, f.hits);
        } else {
            f.earlier.clear();
        }
        f.index.find(typed, f.hits);
    }
    f.found_for = std::move(typed);
    f.page = 0;
    f.selected = -1;
    f.highlighted = highlight && !text_is_empty(f) && filter_hit_count(f) > 0 ? 0 : -1;
    draw_page(con, f);
}

void select_hit(Console& con, FilterPanel& f, int index) {
    if (f.highlighted >= 0 && f.highlighted != index) draw_hit_row(con, f, f.highlighted, false);
    f.selected = index;
    f.highlighted = index;
    draw_hit_row(con, f, index, true);
    locate(con, TEXT_COLUMN, LIST_TOP_ROW + list_row_of(index));
}

/// Another page, the focus on the same row or the last hit of that page.
void turn_page(Console& con, FilterPanel& f, int page) {
    const int row = list_row_of(f.selected);
    f.page = page;
    f.selected = std::min(page * LIST_ROWS + row, filter_hit_count(f) - 1);
    f.highlighted = f.selected;
    draw_page(con, f);
    locate(con, TEXT_COLUMN, LIST_TOP_ROW + list_row_of(f.selected));
}

void back_to_input_line(Console& con, FilterPanel& f, ComposedText& text) {
    f.selected = -1;
    show_cursor(con);
    draw_input_line(con, text);
}

int filter_hit_count(const FilterPanel& f) {
    const int all = static_cast<int>(f.hits.hits.size());
    return f.found_for.empty() ? std::min(all, HISTORY_PAGE_LIMIT * LIST_ROWS) : all;
}

int filter_page_count(const FilterPanel& f) {
    return std::max(1, (filter_hit_count(f) + LIST_ROWS - 1) / LIST_ROWS);
}

void find_filter_readings(FilterPanel& f) {
    if (f.readings_looked_for) return;
    const ReadingPlace place = find_reading_dictionary(f.index.files());
    f.index.use_reading_dictionary(place.directory);
    f.readings_off_notice = place.notice;
    f.readings_looked_for = true;
}

void tell_readings_off(Console& con, FilterPanel& f) {
    if (f.index.reading_search_on() || f.told_readings_off) return;
    // Said once in a run, and kept on row 24 until the filter is left.
    std::string notice = f.readings_off_notice.empty()
                             ? std::string("Reading search off: migemo-dict unreadable")
                             : f.readings_off_notice;
    notice.resize(
        std::min<std::size_t>(notice.size(), FILTER_STATUS_LAST_COLUMN - READINGS_NOTICE_COLUMN));
    const CursorPos focus = con.cursor;
    locate(con, READINGS_NOTICE_COLUMN, NOTICE_ROW);
    put_text(con, look::NORMAL);
    put_plain_text(con, notice);
    locate(con, focus.col, focus.row);
    f.notice_end = READINGS_NOTICE_COLUMN + static_cast<int>(notice.size()) + 1;
    f.told_readings_off = true;
}

void turn_filter_off(Console& con, FilterPanel& f, ComposedText& text) {
    f.on = false;
    f.selected = -1;
    f.highlighted = -1;
    f.earlier.clear();
    if (!f.saved_screen) return;
    const SavedScreen& saved = *f.saved_screen;
    const int last_column = TEXT_COLUMN + ROW_SHOWN_COLUMNS - 1;
    for (int r = 0; r < LIST_ROWS; ++r)
        saved.put_back_cells(con, LIST_TOP_ROW + r, TEXT_COLUMN, last_column);
    for (int r = 0; r < 2; ++r)
        saved.put_back_cells(con, LIST_TOP_ROW + r, FILTER_HEADER_COLUMN,
                             FILTER_HEADER_COLUMN + FILTER_HEADER_COLUMNS - 1);
    saved.put_back_cells(con, NOTICE_ROW,
                         f.notice_end > 0 ? READINGS_NOTICE_COLUMN : FILTER_STATUS_COLUMN,
                         FILTER_STATUS_LAST_COLUMN);
    f.notice_end = 0;
    saved.put_back_attributes(con);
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

void draw_filter_header(Console& con) {
    const CursorPos focus = con.cursor;
    for (int r = 0; r < 2; ++r) {
        locate(con, FILTER_HEADER_COLUMN, LIST_TOP_ROW + r);
        put_text(con, STATUS_COLOUR);
        put_text(con, HEADER_LINES[r]);
    }
    locate(con, focus.col, focus.row);
}

bool notice_on_screen(const SavedScreen& screen) {
    const std::string cells = screen.text(1, NOTICE_ROW, NOTICE_LAST_COLUMN);
    return cells.find_first_not_of(' ') != std::string::npos;
}

void clear_filter_notice(Console& con, FilterPanel& f) {
    if (!f.notice_shown) return;
    f.notice_shown = false;
    const CursorPos focus = con.cursor;
    locate(con, 1, NOTICE_ROW);
    put_text(con, look::NORMAL);
    put_text(con, std::string(static_cast<std::size_t>(NOTICE_LAST_COLUMN), ' '));
    locate(con, focus.col, focus.row);
    if (f.notice_end > 0) {
        f.told_readings_off = false;
        tell_readings_off(con, f);
    }
}

void filter_after_key(Console& con, FilterPanel& f, ComposedText& text) {
    if (!f.on) return;
    if (con.cursor.row != INPUT_ROW && f.selected < 0) {
        turn_filter_off(con, f, text);
        return;
    }
    if (f.found_for != text.compose_buffer.data()) find_hits(con, f, text);
}

}  // namespace kobiran
