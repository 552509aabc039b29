#include "dos/native_path.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <string>

#include "dos/unicode.h"

namespace kobiran {
namespace {

constexpr UINT CP_SHIFT_JIS = 932;

// The errno of a system error, as fopen would set it.
int errno_of(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
            return ENOENT;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            return EACCES;
        default:
            return EIO;
    }
}

}  // namespace

std::filesystem::path native_path(std::string_view sjis_path) {
    // The whole path at once: a Shift-JIS second byte may be 0x5C, which is
    // no backslash, and the code page conversion knows it.
    if (sjis_path.empty()) return {};
    const int size = static_cast<int>(sjis_path.size());
    const int n = ::MultiByteToWideChar(CP_SHIFT_JIS, 0, sjis_path.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) ::MultiByteToWideChar(CP_SHIFT_JIS, 0, sjis_path.data(), size, wide.data(), n);
    return std::filesystem::path(wide);
}

std::string name_as_found(std::string_view sjis_path) { return std::string(sjis_path); }

std::filesystem::path native_file_name(std::string_view sjis_name) {
    return native_path(sjis_name);
}

FileSizeLimitAsError::FileSizeLimitAsError() = default;
FileSizeLimitAsError::~FileSizeLimitAsError() = default;

std::string native_path_string(std::string_view sjis_path) {
    const std::wstring wide = native_path(sjis_path).wstring();
    return utf16_to_utf8(
        std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

std::FILE* open_native_file(std::string_view sjis_path, const char* mode) {
    // Opened as POSIX opens files: others may still read, write, delete or
    // rename over the file (an editor saving a dictionary), and this stream
    // reads on in what it opened.
    const std::string_view m(mode);
    const bool writing = m.find('w') != std::string_view::npos;
    const bool update = m.find('+') != std::string_view::npos;
    const bool exclusive = m.find('x') != std::string_view::npos;
    const DWORD access = writing || update ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    const HANDLE handle =
        ::CreateFileW(native_path(sjis_path).c_str(), access,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      writing ? (exclusive ? CREATE_NEW : CREATE_ALWAYS) : OPEN_EXISTING,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = errno_of(::GetLastError());
        return nullptr;
    }
    const int flags = (writing || update ? 0 : _O_RDONLY) | _O_BINARY;
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
    if (fd < 0) {
        ::CloseHandle(handle);
        return nullptr;
    }
    std::wstring stdio_mode;
    for (const char c : m)
        if (c != 'x') stdio_mode.push_back(static_cast<wchar_t>(c));
    std::FILE* file = ::_wfdopen(fd, stdio_mode.c_str());
    if (file == nullptr) ::_close(fd);
    return file;
}

bool seek_native_file(std::FILE* file, std::int64_t offset) {
    return ::_fseeki64(file, offset, SEEK_SET) == 0;
}

bool sync_native_file(std::FILE* file) {
    if (std::fflush(file) != 0) return false;
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)));
    return handle != INVALID_HANDLE_VALUE && ::FlushFileBuffers(handle) != 0;
}

}  // namespace kobiran
