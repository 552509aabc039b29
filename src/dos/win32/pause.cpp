#include "dos/pause.h"

#include <windows.h>

#include "dos/win32/process_signals.h"

namespace kobiran {
namespace {

bool is_modifier(WORD virtual_key) {
    switch (virtual_key) {
        case VK_SHIFT:
        case VK_CONTROL:
        case VK_MENU:
        case VK_CAPITAL:
        case VK_NUMLOCK:
        case VK_SCROLL:
        case VK_LWIN:
        case VK_RWIN:
            return true;
        default:
            return false;
    }
}

// Waits for a key going down (a modifier alone does not count), or a cancel.
void wait_for_key_record(HANDLE input) {
    const HANDLE handles[2] = {input, win32::console_cancel_event()};
    const DWORD count = handles[1] != nullptr ? 2 : 1;
    for (;;) {
        if (win32::console_cancel_signal() != 0) return;
        if (::WaitForMultipleObjects(count, handles, FALSE, INFINITE) != WAIT_OBJECT_0) return;
        INPUT_RECORD record;
        DWORD got = 0;
        DWORD waiting = 0;
        if (::GetNumberOfConsoleInputEvents(input, &waiting) == 0) return;
        if (waiting == 0) continue;
        if (::ReadConsoleInputW(input, &record, 1, &got) == 0) return;
        if (got == 1 && record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
            !is_modifier(record.Event.KeyEvent.wVirtualKeyCode))
            return;
    }
}

}  // namespace

void pause_for_key(std::FILE* out) {
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD saved = 0;
    const bool console = ::GetConsoleMode(input, &saved) != 0;
    if (console) {
        // Keys as records, Ctrl+C among them; keys typed before the prompt
        // do not count.
        ::SetConsoleMode(input, ENABLE_EXTENDED_FLAGS);
        ::FlushConsoleInputBuffer(input);
    }
    // Only now the prompt: a key pressed once it shows is never thrown away.
    std::fputs(PAUSE_PROMPT, out);
    std::fflush(out);
    if (console) {
        wait_for_key_record(input);
        ::SetConsoleMode(input, saved);
    } else {
        char byte = 0;
        DWORD got = 0;
        ::ReadFile(input, &byte, 1, &got, nullptr);  // one byte, or the end of the input
    }
    std::fputs("\n", out);
    std::fflush(out);
}

}  // namespace kobiran
