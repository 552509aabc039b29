#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "compose/reading_dictionary.h"

namespace kobiran {
namespace {

/// The directory of the program's own file.
std::filesystem::path program_directory() {
    std::wstring self(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
        if (n == 0) return {};
        if (n < self.size()) {
            self.resize(n);
            return std::filesystem::path(self).parent_path();
        }
        self.resize(self.size() * 2);
    }
}

/// The value of an environment variable, or nothing when it is not set.
bool environment_value(const wchar_t* name, std::wstring& value) {
    const DWORD n = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (n == 0) return ::GetLastError() != ERROR_ENVVAR_NOT_FOUND;
    value.assign(n, L'\0');
    const DWORD got = ::GetEnvironmentVariableW(name, value.data(), n);
    value.resize(got);
    return true;
}

/// The ANSI code page form of a wide path; false when a character of it is
/// not in that code page.
bool ansi_form(const std::wstring& wide, std::string& out) {
    if (wide.empty()) return false;
    BOOL used_default = FALSE;
    const int n = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, nullptr, 0,
                                        nullptr, &used_default);
    if (n <= 0 || used_default) return false;
    out.assign(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, out.data(), n, nullptr,
                          &used_default);
    out.resize(static_cast<std::size_t>(n - 1));
    return !used_default;
}

}  // namespace

ReadingPlace find_reading_dictionary(FileEnvironment& files) {
    ReadingPlace place;
    std::wstring named;
    if (environment_value(L"KOBIRAN_MIGEMO_DICT", named)) {
        if (holds_reading_dictionary(files, named))
            place.directory = named;
        else
            place.notice = std::string("Reading search off: no migemo-dict in ") +
                           READING_DICTIONARY_VARIABLE;
        return place;
    }
    const std::filesystem::path beside = program_directory() / L"cmigemo";
    if (holds_reading_dictionary(files, beside))
        place.directory = beside;
    else
        place.notice = "Reading search off: no cmigemo folder";
    return place;
}

std::string c_library_path(const std::filesystem::path& path) {
    std::string out;
    if (ansi_form(path.wstring(), out)) return out;
    // A name outside the code page: its short form, where the volume keeps one.
    const DWORD n = ::GetShortPathNameW(path.c_str(), nullptr, 0);
    if (n == 0) return {};
    std::wstring short_name(n, L'\0');
    const DWORD got = ::GetShortPathNameW(path.c_str(), short_name.data(), n);
    if (got == 0 || got >= n) return {};
    short_name.resize(got);
    return ansi_form(short_name, out) ? out : std::string();
}

}  // namespace kobiran
