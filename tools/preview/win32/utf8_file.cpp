/*
 * Converts UTF-8 names to UTF-16 for Windows' wide-character file API, giving either an open
 * stream or a native path.
 */
#include "preview/utf8_file.h"

#include <string>

#include "dos/unicode.h"

namespace kobiran {

std::FILE* open_utf8_file(const std::string& utf8_path, const char* mode) {
    const std::u16string path = utf8_to_utf16(utf8_path);
    // Widens the mode byte by byte, which is enough for ASCII modes such as "rb".
    const std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
    return ::_wfopen(reinterpret_cast<const wchar_t*>(path.c_str()), wide_mode.c_str());
}

std::filesystem::path utf8_file_path(const std::string& utf8_path) {
    const std::u16string path = utf8_to_utf16(utf8_path);
    return std::wstring(path.begin(), path.end());
}

}  // namespace kobiran
