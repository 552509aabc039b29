// A child for the command interpreter tests on Windows:
//   argument_file OUT ARG...   writes the arguments, as the program got them
//       (wide, taken apart by the system's own rules), in UTF-8 to the file OUT,
//       each followed by a line feed; exit status 0, or the number given as
//       the only ARG "exit=N".
#include <windows.h>
// shellapi.h needs windows.h before it.
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

int main() {
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argv == nullptr || argc < 2) return 2;
    if (argc == 3 && std::wcsncmp(argv[2], L"exit=", 5) == 0)
        return std::wcstol(argv[2] + 5, nullptr, 10);
    std::FILE* out = ::_wfopen(argv[1], L"wb");
    if (out == nullptr) return 3;
    for (int i = 2; i < argc; ++i) {
        const int n = ::WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
        std::string utf8(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
        if (n > 1) ::WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, utf8.data(), n, nullptr, nullptr);
        std::fputs(utf8.c_str(), out);
        std::fputc('\n', out);
    }
    std::fclose(out);
    return 0;
}
