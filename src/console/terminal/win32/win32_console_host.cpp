#include "console/terminal/win32/win32_console_host.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <string>

#include "console/terminal/win32/console_input_records.h"
#include "dos/unicode.h"
#include "dos/win32/process_signals.h"

namespace kobiran::win32 {
namespace {

constexpr std::size_t MAX_RESTORE_UNITS = 64;
constexpr DWORD RECORDS_PER_READ = 64;
constexpr std::size_t UNITS_PER_WRITE = 8192;

// What puts the console back on every way out, recorded before the
// program's modes are set: the ways out (the end of the program, a crash)
// can reach no object. Written only while not armed.
struct RestoreRecord {
    HANDLE input = nullptr;
    HANDLE output = nullptr;
    DWORD input_mode = 0;
    DWORD output_mode = 0;
    CONSOLE_CURSOR_INFO cursor{};
    bool cursor_known = false;
    wchar_t bytes[MAX_RESTORE_UNITS] = {};
    DWORD length = 0;
};
RestoreRecord restore_record;
std::atomic<bool> restore_armed{false};
std::atomic<bool> hooks_installed{false};
LPTOP_LEVEL_EXCEPTION_FILTER previous_filter = nullptr;

void restore_now() {
    if (!restore_armed.exchange(false)) return;
    const RestoreRecord& r = restore_record;
    DWORD written = 0;
    ::WriteConsoleW(r.output, r.bytes, r.length, &written, nullptr);
    if (r.cursor_known) ::SetConsoleCursorInfo(r.output, &r.cursor);
    ::SetConsoleMode(r.output, r.output_mode);
    ::SetConsoleMode(r.input, r.input_mode);
}

void restore_at_exit() {
    restore_now();
}

LONG WINAPI restore_after_crash(EXCEPTION_POINTERS* info) {
    restore_now();
    return previous_filter != nullptr ? previous_filter(info) : EXCEPTION_CONTINUE_SEARCH;
}

void restore_on_abort(int sig) {
    restore_now();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void install_restore_hooks() {
    if (hooks_installed.exchange(true)) return;
    std::atexit(restore_at_exit);
    previous_filter = ::SetUnhandledExceptionFilter(restore_after_crash);
    std::signal(SIGABRT, restore_on_abort);
}

bool write_units(HANDLE output, const wchar_t* units, std::size_t count) {
    while (count > 0) {
        const auto chunk = static_cast<DWORD>(std::min(count, UNITS_PER_WRITE));
        DWORD written = 0;
        if (::WriteConsoleW(output, units, chunk, &written, nullptr) == 0 || written == 0)
            return false;  // the console has gone: nothing to show it on
        units += written;
        count -= written;
    }
    return true;
}

}  // namespace

Win32ConsoleHost::Win32ConsoleHost(HANDLE input, HANDLE output) : input_(input), output_(output) {
    catch_console_cancels();
}

Win32ConsoleHost::~Win32ConsoleHost() {
    restore_modes();
}

bool Win32ConsoleHost::enter_program_modes(std::string_view restore_bytes) {
    if (entered_) return true;
    DWORD input_mode = 0;
    DWORD output_mode = 0;
    if (::GetConsoleMode(input_, &input_mode) == 0 || ::GetConsoleMode(output_, &output_mode) == 0)
        return false;
    const std::u16string units = utf8_to_utf16(restore_bytes);
    if (units.size() > MAX_RESTORE_UNITS) return false;
    restore_record.input = input_;
    restore_record.output = output_;
    restore_record.input_mode = input_mode;
    restore_record.output_mode = output_mode;
    restore_record.cursor_known = ::GetConsoleCursorInfo(output_, &restore_record.cursor) != 0;
    cursor_ = restore_record.cursor;
    cursor_shown_ = -1;
    std::copy(units.begin(), units.end(), restore_record.bytes);
    restore_record.length = static_cast<DWORD>(units.size());
    install_restore_hooks();
    // Nothing of the program's modes is set unless their restore is armed.
    restore_armed = true;
    if (::SetConsoleMode(output_, PROGRAM_OUTPUT_MODE) == 0) {
        restore_armed = false;
        return false;
    }
    if (::SetConsoleMode(input_, PROGRAM_INPUT_MODE) == 0) {
        restore_armed = false;
        ::SetConsoleMode(output_, output_mode);
        return false;
    }
    ::FlushConsoleInputBuffer(input_);  // keys typed before the screen showed
    entered_ = true;
    return true;
}

void Win32ConsoleHost::restore_modes() {
    if (!entered_) return;
    entered_ = false;
    restore_now();
}

bool Win32ConsoleHost::read_input(HostInput& in) {
    INPUT_RECORD records[RECORDS_PER_READ];
    for (;;) {
        DWORD waiting = 0;
        if (::GetNumberOfConsoleInputEvents(input_, &waiting) == 0) return false;
        if (waiting == 0) return true;
        DWORD got = 0;
        if (::ReadConsoleInputW(input_, records, std::min(waiting, RECORDS_PER_READ), &got) == 0)
            return false;
        for (DWORD i = 0; i < got; ++i) in.records.push_back(to_console_record(records[i]));
        if (got == 0) return true;
    }
}

void Win32ConsoleHost::wait(int timeout_ms) {
    const HANDLE handles[2] = {input_, console_cancel_event()};
    const DWORD count = handles[1] != nullptr ? 2 : 1;
    const DWORD limit = timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms);
    if (::WaitForMultipleObjects(count, handles, FALSE, limit) == WAIT_FAILED)
        request_cancel(SIGTERM);  // the console has gone
}

bool Win32ConsoleHost::write(std::string_view utf8) {
    // One write for each line up to its carriage return: Wine's console
    // keeps what it is sent as its own text and draws it only at the end of
    // a write or a line, so text after a carriage return in the same write
    // would take the place of what stood before it, not yet drawn.
    const std::u16string units = utf8_to_utf16(utf8);
    std::size_t from = 0;
    while (from < units.size()) {
        const std::size_t to = std::min(units.find(u'\r', from), units.size() - 1) + 1;
        if (!write_units(output_, reinterpret_cast<const wchar_t*>(units.data()) + from, to - from))
            return false;
        from = to;
    }
    // The cursor shown or hidden as the bytes leave it, told to the console
    // itself too: Wine's console in a terminal does not take the sequence
    // and shows its own cursor after every write unless told.
    const std::size_t shown = utf8.rfind("\x1b[?25h");
    const std::size_t hidden = utf8.rfind("\x1b[?25l");
    if (shown != std::string_view::npos || hidden != std::string_view::npos) {
        const int visible = hidden == std::string_view::npos ||
                                    (shown != std::string_view::npos && shown > hidden)
                                ? 1
                                : 0;
        if (visible != cursor_shown_ && restore_record.cursor_known) {
            CONSOLE_CURSOR_INFO info = cursor_;
            info.bVisible = visible;
            ::SetConsoleCursorInfo(output_, &info);
            cursor_shown_ = visible;
        }
    }
    return true;
}

ConsoleWindowSize Win32ConsoleHost::window_size() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(output_, &info) == 0) return {0, 0};
    return {info.srWindow.Right - info.srWindow.Left + 1,
            info.srWindow.Bottom - info.srWindow.Top + 1};
}

int Win32ConsoleHost::cancel_signal() {
    return console_cancel_signal();
}

void Win32ConsoleHost::request_cancel(int sig) {
    request_console_cancel(sig);
}

std::int64_t Win32ConsoleHost::now_ms() {
    return static_cast<std::int64_t>(::GetTickCount64());
}

bool supports_virtual_terminal(HANDLE output) {
    DWORD mode = 0;
    if (::GetConsoleMode(output, &mode) == 0) return false;
    if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return true;
    if (::SetConsoleMode(output, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0) return false;
    ::SetConsoleMode(output, mode);
    return true;
}

}  // namespace kobiran::win32
