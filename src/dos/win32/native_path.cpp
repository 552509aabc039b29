#include "dos/native_path.h"

#include <windows.h>

#include <cerrno>
#include <string>

#include "dos/unicode.h"

namespace kobiran {
namespace {

constexpr UINT CP_SHIFT_JIS = 932;

// The path converted; the names of the wide-character file API know no case,
// so nothing is looked for.
std::filesystem::path converted(std::string_view sjis_path) {
    // The whole path at once: a Shift-JIS second byte may be 0x5C, which is
    // no backslash, and the code page conversion knows it.
    if (sjis_path.empty()) return {};
    const int size = static_cast<int>(sjis_path.size());
    const int n = ::MultiByteToWideChar(CP_SHIFT_JIS, 0, sjis_path.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) ::MultiByteToWideChar(CP_SHIFT_JIS, 0, sjis_path.data(), size, wide.data(), n);
    return std::filesystem::path(wide);
}

}  // namespace

std::filesystem::path native_path(FileEnvironment&, std::string_view sjis_path) {
    return converted(sjis_path);
}

std::string name_as_found(FileEnvironment&, std::string_view sjis_path) {
    return std::string(sjis_path);
}

std::filesystem::path native_file_name(std::string_view sjis_name) { return converted(sjis_name); }

FileSizeLimitAsError::FileSizeLimitAsError() = default;
FileSizeLimitAsError::~FileSizeLimitAsError() = default;

std::string native_path_string(FileEnvironment&, std::string_view sjis_path) {
    const std::wstring wide = converted(sjis_path).wstring();
    return utf16_to_utf8(
        std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

}  // namespace kobiran
