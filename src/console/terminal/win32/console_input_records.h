#pragma once
// The console's INPUT_RECORD as the record decoder takes it.
#include <windows.h>

#include "console/terminal/console_records.h"

namespace kobiran::win32 {

/// The fields of `record` the console uses; focus and menu records, and
/// any other kind, are ConsoleRecord::Kind::other.
ConsoleRecord to_console_record(const INPUT_RECORD& record);

}  // namespace kobiran::win32
