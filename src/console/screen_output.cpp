#include "console/screen_output.h"

#include <string>

#include "console/console_texts.h"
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
    banner += "\x1b[0m";
    banner += BANNER_ORNAMENT;
    banner += "\x1b[31m";
    banner += BANNER_ORNAMENT;
    banner += "\x1b[0m";
    banner += BANNER_ORNAMENT;
    banner += "   ";
    banner += "KOBIRAN (v2.0)";
    banner += std::string(14 + BANNER_MESSAGE_WIDTH + 2, ' ');
    banner += BANNER_ORNAMENT;
    banner += "\x1b[31m";
    banner += BANNER_ORNAMENT;
    banner += "\x1b[0m";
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
    std::string shown(s.substr(0, s.find('\0')));
    for (char& c : shown) c = plain(c);
    con.device.write(shown);
}

void locate(Console& con, int column, int row) {
    con.device.write(c_format("\x1b[%d;%dH", row, column));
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
    put_text(con, "\x1b[0m" + std::string(BANNER_MESSAGE_WIDTH, ' '));
}

}  // namespace kobiran
