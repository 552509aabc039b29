/*
 * String helpers that prepare a file name for a command line, one for each kind of shell.
 */
#include "dos/command_interpreter.h"

namespace kobiran {

std::string quote_for_posix_shell(std::string_view name) {
    std::string quoted = "'";
    for (const char c : name) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += '\'';
    return quoted;
}

std::string cmd_quoted_value(std::string_view name) {
    std::string value(name);
    const std::size_t last = value.find_last_not_of('\\');
    // A name of backslashes alone counts as trailing throughout, so two become four; `dir\`
    // becomes `dir\\`.
    const std::size_t trailing = last == std::string::npos ? value.size() : value.size() - last - 1;
    value.append(trailing, '\\');
    return value;
}

}  // namespace kobiran
