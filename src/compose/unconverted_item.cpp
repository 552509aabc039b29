/*
 * Turns a character that has no Shift-JIS form into a beep and a one-line notice. The refusal
 * check looks the character up by list row and, only if there is one, passes it on to be worded,
 * cut to the room and written.
 */
#include "compose/unconverted_item.h"

#include <algorithm>
#include <cstring>

#include "compose/dictionary_panels.h"
#include "console/looks.h"
#include "console/screen_output.h"
#include "dos/c_format.h"
#include "dos/cp932.h"

namespace kobiran {
namespace {

/// The message stands on row 24 left of the page indicator.
constexpr int MESSAGE_COLUMN = 1;
constexpr std::size_t MESSAGE_ROOM = PAGE_INDICATOR_COLUMN - MESSAGE_COLUMN;

}  // namespace

std::string unconverted_message(const UnconvertedCharacter& c) {
    // %04X pads to at least four digits, so U+E9 reads U+00E9, while U+1F600 takes five and
    // lengthens the message.
    std::string message = c_format("No Shift-JIS form: U+%04X in line %d, character %d (shown as ",
                                   static_cast<unsigned>(c.code_point), c.line, c.column);
    message += NO_SJIS_PLACEHOLDER;
    message += ")";
    return message;
}

void tell_unconverted(Console& con, const UnconvertedCharacter& c, std::size_t room) {
    beep(con);
    room = std::min(room, MESSAGE_ROOM);
    // Compared after the clamp, so a caller asking for more than MESSAGE_ROOM still gets the full
    // wording.
    std::string message = room < MESSAGE_ROOM
                              ? c_format("No Shift-JIS: U+%04X, line %d",
                                         static_cast<unsigned>(c.code_point), c.line)
                              : unconverted_message(c);
    message = sjis_fitted(message, room);
    // Saved before locate moves the cursor to the notice row, so that the last locate can put it
    // back.
    const CursorPos focus = con.cursor;
    locate(con, MESSAGE_COLUMN, NOTICE_ROW);
    put_text(con, look::NORMAL);
    put_plain_text(con, message);
    locate(con, focus.col, focus.row);
}

bool refuse_unconverted_item(Console& con, const DictionaryPanelState& s, int index) {
    const UnconvertedCharacter* c = unconverted_in_row(s.dictionary, s.pages, list_row_of(index));
    if (c == nullptr) return false;
    tell_unconverted(con, *c, MESSAGE_ROOM);
    return true;
}

}  // namespace kobiran
