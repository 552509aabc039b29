/*
 * Takes the command line in as UTF-8 and puts UTF-8 text out, using the wide Windows calls so that
 * no ANSI code page comes between.
 */
#include "dos/user_text.h"

#include <windows.h>
// shellapi.h needs windows.h before it.
#include <io.h>
#include <shellapi.h>

#include "dos/unicode.h"

namespace kobiran {

// The parameters are ignored and the wide command line is split afresh; when the split fails the
// result is empty.
std::vector<std::string> utf8_arguments(int, char**) {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) return arguments;
    // Entry 0 is the program name.
    for (int i = 1; i < count; ++i) {
        const std::wstring_view argument(wide[i]);
        arguments.push_back(utf16_to_utf8(std::u16string_view(
            reinterpret_cast<const char16_t*>(argument.data()), argument.size())));
    }
    ::LocalFree(wide);
    return arguments;
}

void write_utf8(std::FILE* stream, std::string_view text) {
    // WriteConsoleW bypasses the stream's buffer, so text still held there would otherwise appear
    // after this text.
    std::fflush(stream);
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
    DWORD mode = 0;
    // GetConsoleMode succeeds for a console only; a file or pipe gets the UTF-8 bytes unchanged.
    if (handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0) {
        const std::u16string units = utf8_to_utf16(text);
        DWORD written = 0;
        ::WriteConsoleW(handle, reinterpret_cast<const wchar_t*>(units.data()),
                        static_cast<DWORD>(units.size()), &written, nullptr);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

}  // namespace kobiran
