#include "dos/win32/process_signals.h"

#include <atomic>
#include <csignal>

namespace kobiran::win32 {
namespace {

// Signal flags: written by the control handler's thread, read by the program.
std::atomic<int> cancel_recorded{0};
std::atomic<HANDLE> cancel_event{nullptr};
std::atomic<bool> handler_installed{false};
std::atomic<bool> interrupts_left{false};

HANDLE make_event() {
    HANDLE current = cancel_event.load();
    if (current != nullptr) return current;
    HANDLE created = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!cancel_event.compare_exchange_strong(current, created)) {
        ::CloseHandle(created);
        return current;
    }
    return created;
}

BOOL WINAPI on_console_event(DWORD type) {
    switch (type) {
        case CTRL_C_EVENT:
            if (!interrupts_left) request_console_cancel(SIGINT);
            return TRUE;
        case CTRL_BREAK_EVENT:
            if (!interrupts_left) request_console_cancel(SIGBREAK);
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            // Returning would let the system end the process at once; the
            // program ends itself once the cancelled run is over (and the
            // system ends it after its grace period in any case).
            request_console_cancel(SIGTERM);
            ::Sleep(INFINITE);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

void catch_console_cancels() {
    make_event();
    if (handler_installed.exchange(true)) return;
    ::SetConsoleCtrlHandler(on_console_event, TRUE);
}

void leave_console_interrupts(bool on) {
    interrupts_left = on;
}

int console_cancel_signal() {
    return cancel_recorded.load();
}

void request_console_cancel(int sig) {
    int none = 0;
    cancel_recorded.compare_exchange_strong(none, sig);
    if (HANDLE event = make_event()) ::SetEvent(event);
}

HANDLE console_cancel_event() {
    return make_event();
}

}  // namespace kobiran::win32
