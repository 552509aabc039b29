#include "compose/unconverted_item.h"

#include <cstring>

#include "compose/dictionary_panels.h"
#include "console/screen_output.h"
#include "dos/c_format.h"
#include "dos/cp932.h"

namespace kobiran {
namespace {

/// The message stands on row 24 left of the page indicator.
constexpr int MESSAGE_COLUMN = 1;
constexpr std::size_t MESSAGE_ROOM = PAGE_INDICATOR_COLUMN - MESSAGE_COLUMN;

/// The first such character within the row's bytes.
const UnconvertedCharacter* unconverted_in_row(const Dictionary& d, const DictionaryPages& pages,
                                               int row) {
    const auto r = static_cast<std::size_t>(row);
    const std::int64_t from = pages.row_offset[r] - d.base_offset;
    const std::size_t length = strnlen(pages.item_rows[r].data(), pages.item_rows[r].size());
    for (const UnconvertedCharacter& c : d.stream.unconverted()) {
        const auto at = static_cast<std::int64_t>(c.offset);
        if (at + static_cast<std::int64_t>(NO_SJIS_PLACEHOLDER.size()) > from &&
            at < from + static_cast<std::int64_t>(length))
            return &c;
    }
    return nullptr;
}

}  // namespace

std::string unconverted_message(const UnconvertedCharacter& c) {
    std::string message = c_format("No Shift-JIS form: U+%04X in line %d, character %d (shown as ",
                                   static_cast<unsigned>(c.code_point), c.line, c.column);
    message += NO_SJIS_PLACEHOLDER;
    message += ")";
    return message;
}

bool refuse_unconverted_item(Console& con, const DictionaryPanelState& s, int index) {
    const int row = list_row_of(index);
    if (!row_holds_unconverted(s.dictionary, s.pages, row)) return false;
    beep(con);
    const UnconvertedCharacter* c = unconverted_in_row(s.dictionary, s.pages, row);
    std::string message = c != nullptr ? unconverted_message(*c) : std::string();
    // Cut to the room, never inside a two-byte character.
    std::size_t k = 0;
    while (k < message.size()) {
        const std::size_t n = is_sjis_lead(static_cast<unsigned char>(message[k])) ? 2 : 1;
        if (k + n > MESSAGE_ROOM) break;
        k += n;
    }
    message.resize(k);
    message.append(MESSAGE_ROOM - message.size(), ' ');
    const CursorPos focus = con.cursor;
    locate(con, MESSAGE_COLUMN, NOTICE_ROW);
    put_text(con, "\x1b[0m");
    put_plain_text(con, message);
    locate(con, focus.col, focus.row);
    return true;
}

}  // namespace kobiran
