#include "dos/safe_replace.h"

#include <windows.h>

#include "dos/native_path.h"

namespace kobiran {
namespace {

// The system's own text for an error code, without its line end.
std::string error_text(DWORD code) {
    char* text = nullptr;
    const DWORD n = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = n > 0 && text != nullptr ? std::string(text, n) : "";
    if (text != nullptr) ::LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    if (message.empty()) message = "error " + std::to_string(code);
    return message;
}

}  // namespace

// MoveFileEx with MOVEFILE_REPLACE_EXISTING puts the new file under the old
// name in one step, so the name never goes missing; MOVEFILE_WRITE_THROUGH
// returns only once the move is on the disk. The temporary file's bytes are
// already there (DosTextWriter::commit flushes them with FlushFileBuffers).
bool replace_file(std::string_view sjis_temp_path, std::string_view sjis_target_path,
                  std::string* error) {
    const std::filesystem::path temp = native_path(sjis_temp_path);
    const std::filesystem::path target = native_path(sjis_target_path);
    if (::MoveFileExW(temp.c_str(), target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        if (error != nullptr) *error = error_text(::GetLastError());
        return false;
    }
    return true;
}

bool delete_file(std::string_view sjis_path) {
    return ::DeleteFileW(native_path(sjis_path).c_str()) != 0;
}

}  // namespace kobiran
