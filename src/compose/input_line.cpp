#include "compose/input_line.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "compose/compose_texts.h"
#include "console/looks.h"
#include "console/screen_output.h"
#include "dos/cp932.h"
#include "screen/screen_map.h"
#include "settings/status_line.h"

namespace kobiran {
namespace {

/// Bytes of the text up to its NUL, never past the buffer.
std::size_t text_end(const ComposedText& t) {
    return strnlen(t.compose_buffer.data(), t.compose_buffer.size());
}

/// A string handed to insert_text_at_caret is read for at most this many bytes.
constexpr int INSERT_TEXT_LIMIT = 128;

}  // namespace

void insert_char_at_caret(ComposedText& t, KeyCode key) {
    if (t.compose_length > COMPOSE_INSERT_LIMIT) return;

    // A code above 0xFF is its two bytes, first byte high. A zero byte would
    // end the text and cut off what stands behind the caret, so it is left
    // out (only the lone-0xFF code 0x100 has one).
    char bytes[2];
    std::size_t count = 0;
    if (key > 0xFF) bytes[count++] = static_cast<char>(key >> 8);
    if ((key & 0xFF) != 0) bytes[count++] = static_cast<char>(key & 0xFF);

    const std::size_t end = text_end(t);
    if (end + count >= t.compose_buffer.size()) return;  // never past the buffer
    char* const buffer = t.compose_buffer.data();

    if (t.caret_index >= 0 && static_cast<std::size_t>(t.caret_index) <= end) {
        const std::size_t caret = static_cast<std::size_t>(t.caret_index);
        const std::string tail(buffer + caret, end - caret);
        std::memcpy(buffer + caret, bytes, count);
        std::memcpy(buffer + caret + count, tail.data(), tail.size());
        buffer[end + count] = '\0';
        t.caret_index = static_cast<std::int16_t>(caret + count);
    } else {
        const std::size_t at =
            std::min(static_cast<std::size_t>(std::max<int>(t.compose_length, 0)), end);
        std::memcpy(buffer + at, bytes, count);
        buffer[at + count] = '\0';
        t.caret_index = -1;
    }
    t.compose_length = static_cast<std::int16_t>(text_end(t));
}

void insert_text_at_caret(ComposedText& t, std::string_view sjis) {
    const int size = static_cast<int>(std::min<std::size_t>(sjis.size(), INSERT_TEXT_LIMIT));
    int i = 0;
    while (i < size && sjis[static_cast<std::size_t>(i)] != '\0') {
        const auto first = static_cast<unsigned char>(sjis[static_cast<std::size_t>(i)]);
        if (!is_sjis_lead(first)) {
            insert_char_at_caret(t, first);
            ++i;
            continue;
        }
        // A first byte without its second one (the string was cut there) is
        // dropped rather than inserted with the terminator as its partner.
        if (static_cast<std::size_t>(i) + 1 >= sjis.size() || sjis[static_cast<std::size_t>(i) + 1] == '\0') break;
        const auto second = static_cast<unsigned char>(sjis[static_cast<std::size_t>(i) + 1]);
        insert_char_at_caret(t, static_cast<KeyCode>(first * 256 + second));
        i += 2;
    }
}

void draw_input_line(Console& con, ComposedText& t) {
    locate(con, 1, INPUT_ROW);
    put_text(con, std::string(look::NORMAL).append(INPUT_LINE_LABEL));
    put_text(con, look::INPUT_FIELD);

    int printed = 0;
    bool at_end = false;
    for (int column = 0; column < INPUT_TEXT_COLUMNS; ++column) {
        const char byte = t.compose_buffer[static_cast<std::size_t>(column)];
        if (byte == '\0') at_end = true;
        if (at_end) {
            put_char(con, ' ');
        } else {
            put_plain_char(con, byte);
            ++printed;
        }
    }
    t.compose_length = static_cast<std::int16_t>(printed);

    const int caret_column = t.caret_index >= 0 ? t.caret_index : t.compose_length;
    locate(con, TEXT_COLUMN + caret_column, INPUT_ROW);
}

void redraw_top_lines(Console& con, const TextSettings& settings, ComposedText& t) {
    draw_title_banner(con);
    draw_status_line(con, settings);
    draw_input_line(con, t);
}

void clear_composed_text(ComposedText& t) {
    t.compose_buffer.fill('\0');
    t.compose_length = 0;
    t.caret_index = -1;
}

}  // namespace kobiran
