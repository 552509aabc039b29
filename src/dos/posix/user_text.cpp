/*
 * Passes arguments and output through byte for byte; argv[0] is left out and each write is flushed
 * at once.
 */
#include "dos/user_text.h"

namespace kobiran {

std::vector<std::string> utf8_arguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return arguments;
}

void write_utf8(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

}  // namespace kobiran
