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

}  // namespace kobiran
