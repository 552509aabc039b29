#pragma once
// One character as the platform's converter has it (on POSIX iconv's answers
// in tables written at build time, on Windows the code page functions): the
// part of dos/cp932.h that differs by platform.
#include <string>
#include <string_view>

namespace kobiran {

/// Appends the UTF-8 form of one Shift-JIS character (its one or two bytes);
/// false, with nothing appended, when code page 932 maps it to no single
/// character.
bool cp932_char_to_utf8(std::string_view sjis_char, std::string& out);

/// Appends the Shift-JIS bytes of one UTF-8 character (its one to four
/// bytes); false, with nothing appended, when code page 932 cannot hold it
/// exactly (no best-fit substitutes).
bool utf8_char_to_cp932(std::string_view utf8_char, std::string& out);

}  // namespace kobiran
