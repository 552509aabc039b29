// Any bytes as the first line of "history.txt": the settings line is read
// without undefined behaviour, and what it read is written back as a line
// that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "history/settings_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kobiran;
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    TextSettings settings;
    MouseState mouse;
    RememberedValues remembered;
    if (!apply_settings_line(line, {settings, mouse, remembered})) return 0;

    const DictionaryPosition dictionary{remembered.resume_index, remembered.resume_section};
    const std::string written = format_settings_line(settings, mouse, remembered, dictionary);
    TextSettings again;
    MouseState mouse_again;
    RememberedValues remembered_again;
    if (!apply_settings_line(written, {again, mouse_again, remembered_again})) std::abort();
    if (format_settings_line(again, mouse_again, remembered_again, dictionary) != written) std::abort();
    return 0;
}
