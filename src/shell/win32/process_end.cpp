#include "shell/process_end.h"

#include <windows.h>

#include <cstdio>

namespace kobiran {

void end_by_signal_action(int) {
    // The status the console gives a program that a Ctrl+C, a Ctrl+Break or
    // the closed window ends (cmd.exe shows it as errorlevel -1073741510).
    std::fflush(nullptr);
    ::ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

}  // namespace kobiran
