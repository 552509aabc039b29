#pragma once
// The ConsoleHost of a real Windows console: the standard input and output
// handles of the program's console window.
#include <windows.h>

#include <string_view>

#include "console/terminal/console_host.h"

namespace kobiran::win32 {

/// Input mode of the program: records of keys (Ctrl+C among them: no
/// processed input), of the mouse and of the window size; no line editing,
/// no echo, no selection with the mouse (extended flags without quick edit).
inline constexpr DWORD PROGRAM_INPUT_MODE =
    ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT | ENABLE_EXTENDED_FLAGS;
/// Output mode of the program: virtual-terminal sequences. Every cell is
/// placed by its column, so the wrap at the end of a line never moves text;
/// it stays on, as the consoles with virtual-terminal processing wrap late
/// (the last cell of the last row scrolls nothing) and Wine's console loses
/// track of its screen without it.
inline constexpr DWORD PROGRAM_OUTPUT_MODE =
    ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;

/// The console at `input` and `output` (console handles). The saved modes
/// are put back by restore_modes, by the destructor, at exit and, as far as
/// possible, after a crash.
class Win32ConsoleHost final : public ConsoleHost {
  public:
    Win32ConsoleHost(HANDLE input, HANDLE output);
    ~Win32ConsoleHost() override;
    Win32ConsoleHost(const Win32ConsoleHost&) = delete;
    Win32ConsoleHost& operator=(const Win32ConsoleHost&) = delete;

    bool enter_program_modes(std::string_view restore_bytes) override;
    void restore_modes() override;
    bool read_input(HostInput& in) override;
    void wait(int timeout_ms) override;
    bool write(std::string_view utf8) override;
    ConsoleWindowSize window_size() override;
    int cancel_signal() override;
    void request_cancel(int sig) override;
    std::int64_t now_ms() override;

  private:
    HANDLE input_;
    HANDLE output_;
    bool entered_ = false;
    CONSOLE_CURSOR_INFO cursor_{};  // the console's cursor as the program found it
    int cursor_shown_ = -1;         // as last told to the console (-1: not told)
};

/// True when the console at `output` takes virtual-terminal sequences
/// (Windows 10 and later); its mode is left as it was.
bool supports_virtual_terminal(HANDLE output);

}  // namespace kobiran::win32
