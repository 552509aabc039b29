#include "cad/cad_child.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "dos/unicode.h"

namespace kobiran {
namespace {

std::wstring wide(std::string_view utf8) {
    const std::u16string units = utf8_to_utf16(utf8);
    return std::wstring(units.begin(), units.end());
}

std::string narrow(std::wstring_view units) {
    return utf16_to_utf8(std::u16string(units.begin(), units.end()));
}

// One word of a command line as the C runtime's parser (CommandLineToArgvW)
// splits it again: quoted when it holds a blank, a tab or a quote (or is
// empty), a quote escaped with a backslash, the backslashes before a quote
// and before the closing quote doubled.
std::wstring quoted_word(const std::wstring& word) {
    if (!word.empty() && word.find_first_of(L" \t\"") == std::wstring::npos) return word;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            out.append(backslashes * 2 + 1, L'\\');
        } else {
            out.append(backslashes, L'\\');
        }
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

// Ctrl+C and Ctrl+Break reach every program of the console: they are the
// child's, this program lets them pass. A closed window still ends it.
BOOL WINAPI let_interrupts_pass(DWORD event) {
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

std::string system_message(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                         FORMAT_MESSAGE_IGNORE_INSERTS,
                                     nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = n > 0 && text != nullptr ? std::wstring(text, n) : L"";
    if (text != nullptr) ::LocalFree(text);
    while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L'.'))
        message.pop_back();
    if (message.empty()) return "error " + std::to_string(error);
    return narrow(message);
}

}  // namespace

std::string kobiran_beside_this_program() {
    std::wstring self(32768, L'\0');
    const DWORD n = ::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
    if (n > 0 && n < self.size()) {
        self.resize(n);
        const std::size_t slash = self.find_last_of(L"\\/");
        if (slash != std::wstring::npos) {
            const std::wstring beside = self.substr(0, slash + 1) + L"kobiran.exe";
            const DWORD attributes = ::GetFileAttributesW(beside.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
                return narrow(beside);
        }
    }
    return "kobiran.exe";
}

ChildEnd run_and_wait(const std::vector<std::string>& command) {
    ChildEnd end;
    std::wstring line;
    for (const std::string& word : command) {
        if (!line.empty()) line += L' ';
        line += quoted_word(wide(word));
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ::SetConsoleCtrlHandler(let_interrupts_pass, TRUE);
    // No application name: the system finds the first word as a command
    // line's program is found (this program's directory, the current one,
    // the system's, the PATH; ".exe" added).
    if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                         &process) == 0) {
        end.error = system_message(::GetLastError());
        ::SetConsoleCtrlHandler(let_interrupts_pass, FALSE);
        return end;
    }
    ::CloseHandle(process.hThread);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    end.started = true;
    end.exited = true;
    end.code = ::GetExitCodeProcess(process.hProcess, &code) != 0 ? static_cast<int>(code) : -1;
    ::CloseHandle(process.hProcess);
    ::SetConsoleCtrlHandler(let_interrupts_pass, FALSE);
    return end;
}

std::string how_it_ended(const ChildEnd& end) {
    // The status of a program ended by the console's Ctrl+C (or one that
    // ends itself so, as KOBIRAN does on a cancel): STATUS_CONTROL_C_EXIT.
    const auto code = static_cast<DWORD>(end.code);
    if (code == 0xC000013AUL) return "KOBIRAN was ended by Ctrl+C (cancelled).";
    if (code >= 0xC0000000UL) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(code));
        return std::string("KOBIRAN ended with status ") + hex + ".";
    }
    return "KOBIRAN ended with status " + std::to_string(code) + ".";
}

}  // namespace kobiran
