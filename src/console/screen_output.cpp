#include "console/screen_output.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "console/console_texts.h"
#include "console/looks.h"
#include "dos/c_format.h"

namespace kobiran {
namespace {

constexpr int BANNER_COLUMN = 11;
constexpr int BANNER_MESSAGE_COLUMN = 48;
constexpr int BANNER_MESSAGE_WIDTH = 22;

/// Row 1 from column 11 to 77: three ornaments (the middle one red), the
/// name and version, 38 blanks (the message area 48..69 among them), three
/// ornaments again.
std::string title_banner() {
    std::string banner;
    banner += look::NORMAL;
    banner += BANNER_ORNAMENT;
    banner += look::RED_TEXT;
    banner += BANNER_ORNAMENT;
    banner += look::NORMAL;
    banner += BANNER_ORNAMENT;
    banner += "   ";
    banner += "KOBIRAN (v2.0)";
    banner += std::string(14 + BANNER_MESSAGE_WIDTH + 2, ' ');
    banner += BANNER_ORNAMENT;
    banner += look::RED_TEXT;
    banner += BANNER_ORNAMENT;
    banner += look::NORMAL;
    banner += BANNER_ORNAMENT;
    return banner;
}

/// A byte of a text as it is shown: a control byte as the placeholder. (A
/// control byte is never the second byte of a two-byte character.)
char plain(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F ? TEXT_PLACEHOLDER : c;
}

}  // namespace

void put_char(Console& con, char c) {
    con.device.write(std::string_view(&c, 1));
}

void put_text(Console& con, std::string_view s) {
    // The text ends at its first NUL byte, as a C string would.
    con.device.write(s.substr(0, s.find('\0')));
}

void put_plain_char(Console& con, char c) {
    put_char(con, plain(c));
}

void put_plain_text(Console& con, std::string_view s) {
    s = s.substr(0, s.find('\0'));
    // In pieces through a buffer of its own: a list row needs one.
    char shown[128];
    while (!s.empty()) {
        const std::size_t n = std::min(s.size(), sizeof shown);
        for (std::size_t i = 0; i < n; ++i) shown[i] = plain(s[i]);
        con.device.write(std::string_view(shown, n));
        s.remove_prefix(n);
    }
}

void locate(Console& con, int column, int row) {
    // "\x1b[%d;%dH", written out by hand: it is sent for every row drawn.
    char sequence[32] = "\x1b[";
    std::size_t length = 2;
    auto put_number = [&](int value) {
        char digits[12];
        std::size_t count = 0;
        unsigned magnitude =
            value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
        do {
            digits[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0) sequence[length++] = '-';
        while (count > 0) sequence[length++] = digits[--count];
    };
    put_number(row);
    sequence[length++] = ';';
    put_number(column);
    sequence[length++] = 'H';
    con.device.write(std::string_view(sequence, length));
    con.cursor.col = static_cast<std::int16_t>(column);
    con.cursor.row = static_cast<std::int16_t>(row);
}

void show_cursor(Console& con) {
    put_text(con, "\x1b[>5l");
}

void hide_cursor(Console& con) {
    put_text(con, "\x1b[>5h");
}

void beep(Console& con) {
    con.device.write("\x07");
}

void draw_title_banner(Console& con) {
    locate(con, BANNER_COLUMN, 1);
    put_text(con, title_banner());
}

void blank_banner_message(Console& con) {
    locate(con, BANNER_MESSAGE_COLUMN, 1);
    put_text(con, std::string(look::NORMAL) + std::string(BANNER_MESSAGE_WIDTH, ' '));
}

}  // namespace kobiran
