// The command interpreter on Windows: cmd.exe /d /v:off /s /c "<command
// line>", started with CreateProcessW in the program's console and waited
// for. A quoted name travels in a variable of the command's environment and
// stands in the line as "%KOBIRAN_NAME_n%": cmd.exe replaces it once and reads
// nothing in it as a command, a quote or another variable. The
// console's Ctrl+C and Ctrl+Break belong to the command while it runs: they
// do not cancel the run (closing the window still does).
#include "dos/command_interpreter.h"

#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "dos/text_encoding.h"
#include "dos/unicode.h"
#include "dos/win32/process_signals.h"

namespace kobiran {
namespace {

// cmd.exe's exit status for a name it finds no program for.
constexpr DWORD CMD_NOT_FOUND = 9009;
// The variables that carry the quoted names into cmd.exe.
constexpr const char* NAME_VARIABLE = "KOBIRAN_NAME_";

std::wstring wide(std::string_view utf8) {
    const std::u16string units = utf8_to_utf16(utf8);
    return std::wstring(units.begin(), units.end());
}

std::string narrow(std::wstring_view units) {
    return utf16_to_utf8(std::u16string(units.begin(), units.end()));
}

std::wstring variable(const wchar_t* name) {
    const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return L"";
    std::wstring value(size, L'\0');
    const DWORD got = ::GetEnvironmentVariableW(name, value.data(), size);
    value.resize(got < size ? got : 0);
    return value;
}

std::wstring system_cmd() {
    wchar_t directory[MAX_PATH];
    const UINT n = ::GetSystemDirectoryW(directory, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return L"cmd.exe";
    return std::wstring(directory, n) + L"\\cmd.exe";
}

bool is_file(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::vector<std::wstring> split(const std::wstring& list) {
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = list.find(L';', start);
        std::wstring part = list.substr(start, end == std::wstring::npos ? end : end - start);
        if (!part.empty()) parts.push_back(part);
        if (end == std::wstring::npos) return parts;
        start = end + 1;
    }
}

// Ctrl+C and Ctrl+Break go to the command while it runs.
class InterruptsToTheCommand {
  public:
    InterruptsToTheCommand() { win32::leave_console_interrupts(true); }
    ~InterruptsToTheCommand() { win32::leave_console_interrupts(false); }
    InterruptsToTheCommand(const InterruptsToTheCommand&) = delete;
    InterruptsToTheCommand& operator=(const InterruptsToTheCommand&) = delete;
};

class Win32CommandInterpreter final : public CommandInterpreter {
  public:
    std::string quote(std::string_view native_name) const override {
        names_.emplace_back(native_name);
        return "\"%" + variable_name(names_.size()) + "%\"";
    }

    bool program_on_path(std::string_view name) const override {
        if (name.empty() || name.find_first_of("\\\\/:") != std::string_view::npos) return false;
        const std::wstring program = wide(name);
        std::vector<std::wstring> extensions = {L""};
        std::wstring pathext = variable(L"PATHEXT");
        if (pathext.empty()) pathext = L".COM;.EXE;.BAT;.CMD";
        for (const std::wstring& extension : split(pathext)) extensions.push_back(extension);
        for (std::wstring directory : split(variable(L"PATH"))) {
            if (directory.size() >= 2 && directory.front() == L'"' && directory.back() == L'"')
                directory = directory.substr(1, directory.size() - 2);
            for (const std::wstring& extension : extensions) {
                if (is_file(directory + L"\\" + program + extension)) return true;
            }
        }
        return false;
    }

    std::string environment(std::string_view name) const override {
        return narrow(variable(wide(name).c_str()));
    }

    std::string system_editor() const override { return "notepad.exe"; }

    bool system_editor_takes_line() const override { return false; }

    bool utf8_text() const override {
        // Notepad and the editors of a Japanese Windows read Shift-JIS as
        // the system's own text; elsewhere they are handed UTF-8.
        return user_text_encoding() == TextEncoding::utf8;
    }

    CommandResult run(std::string_view native_command_line) override {
        // /d: no AutoRun commands; /v:off: "!" is plain; /s with the outer
        // quotes: cmd.exe takes the line between them as it stands.
        std::wstring command =
            L"\"" + system_cmd() + L"\" /d /v:off /s /c \"" + wide(native_command_line) + L"\"";
        std::wstring environment_block = block_with_names();
        names_.clear();
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        const InterruptsToTheCommand interrupts;
        if (::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE,
                             CREATE_UNICODE_ENVIRONMENT, environment_block.data(), nullptr,
                             &startup, &process) == 0)
            return {};
        ::CloseHandle(process.hThread);
        ::WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        const bool got = ::GetExitCodeProcess(process.hProcess, &code) != 0;
        ::CloseHandle(process.hProcess);
        if (!got) return {true, -1};
        return {code != CMD_NOT_FOUND, static_cast<int>(code)};
    }

  private:
    static std::string variable_name(std::size_t number) {
        return std::string(NAME_VARIABLE) + std::to_string(number);
    }

    // The process's environment without variables of the quoted names left
    // from before, and with those of the names quoted for this command.
    std::wstring block_with_names() const {
        std::wstring block;
        const std::wstring prefix = wide(NAME_VARIABLE);
        if (wchar_t* strings = ::GetEnvironmentStringsW()) {
            for (const wchar_t* entry = strings; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
                if (::_wcsnicmp(entry, prefix.c_str(), prefix.size()) == 0) continue;
                block += entry;
                block.push_back(L'\0');
            }
            ::FreeEnvironmentStringsW(strings);
        }
        for (std::size_t i = 0; i < names_.size(); ++i) {
            block += wide(variable_name(i + 1)) + L"=" + wide(cmd_quoted_value(names_[i]));
            block.push_back(L'\0');
        }
        block.push_back(L'\0');
        return block;
    }

    mutable std::vector<std::string> names_;  // quoted since the last run
};

}  // namespace

CommandInterpreter& system_command_interpreter() {
    static Win32CommandInterpreter interpreter;
    return interpreter;
}

}  // namespace kobiran
