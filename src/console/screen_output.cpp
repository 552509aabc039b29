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

}  // namespace

void put_char(Program& p, char c) {
    p.console.write(std::string_view(&c, 1));
}

void put_text(Program& p, std::string_view s) {
    // The text ends at its first NUL byte, as a C string would.
    p.console.write(s.substr(0, s.find('\0')));
}

void locate(Program& p, int column, int row) {
    p.console.write(c_format("\x1b[%d;%dH", row, column));
    p.con.cursor.col = static_cast<std::int16_t>(column);
    p.con.cursor.row = static_cast<std::int16_t>(row);
}

void show_cursor(Program& p) {
    put_text(p, "\x1b[>5l");
}

void hide_cursor(Program& p) {
    put_text(p, "\x1b[>5h");
}

void beep(Program& p) {
    p.console.write("\x07");
}

void draw_title_banner(Program& p) {
    locate(p, BANNER_COLUMN, 1);
    put_text(p, title_banner());
}

void blank_banner_message(Program& p) {
    locate(p, BANNER_MESSAGE_COLUMN, 1);
    put_text(p, "\x1b[0m" + std::string(BANNER_MESSAGE_WIDTH, ' '));
}

}  // namespace kobiran
