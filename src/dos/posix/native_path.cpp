#include "dos/native_path.h"

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

#include "dos/cp932.h"
#include "dos/posix/name_case.h"

namespace kobiran {
namespace {

// The directory that Wine maps the DOS drives into.
std::string wine_dosdevices() {
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix != nullptr && *prefix != '\0') {
        std::string dir = prefix;
        if (dir.back() != '/') dir += '/';
        return dir + "dosdevices/";
    }
    const char* home = std::getenv("HOME");
    std::string dir = home != nullptr ? home : "";
    if (!dir.empty() && dir.back() == '/') dir.pop_back();
    return dir + "/.wine/dosdevices/";
}

}  // namespace

std::filesystem::path native_path(FileEnvironment& files, std::string_view sjis_path) {
    // Convert first: a Shift-JIS second byte may be 0x5C, which is no
    // backslash; after the conversion every "\\" is a real separator.
    std::string utf8 = cp932_to_utf8(sjis_path);
    for (char& c : utf8) {
        if (c == '\\') c = '/';
    }
    const bool has_drive = utf8.size() >= 2 && utf8[1] == ':' &&
                           std::isalpha(static_cast<unsigned char>(utf8[0])) != 0;
    // The names of a DOS path are found as DOS finds them, whatever their
    // case (name_case.h); a path of this system's own is taken as written.
    if (!has_drive) return utf8.starts_with('/') ? utf8 : match_name_case(files, utf8);
    const char drive = static_cast<char>(std::tolower(static_cast<unsigned char>(utf8[0])));
    std::string rest = utf8.substr(2);
    if (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
    std::string native = wine_dosdevices() + drive + ":/";
    const std::size_t drive_length = native.size();
    return match_name_case(files, native + rest, drive_length);
}

std::string name_as_found(FileEnvironment& files, std::string_view sjis_path) {
    // Where the last name starts: after the last separator that is no
    // second byte of a two-byte character.
    std::size_t start = 0;
    for (std::size_t i = 0; i < sjis_path.size();) {
        const auto byte = static_cast<unsigned char>(sjis_path[i]);
        if (is_sjis_lead(byte) && i + 1 < sjis_path.size()) {
            i += 2;
            continue;
        }
        ++i;
        if (byte == '\\' || byte == '/' || byte == ':') start = i;
    }
    const std::string found = utf8_to_cp932(native_path(files, sjis_path).filename().string());
    if (found.empty()) return std::string(sjis_path);
    return std::string(sjis_path.substr(0, start)) + found;
}

std::filesystem::path native_file_name(std::string_view sjis_name) {
    return cp932_to_utf8(sjis_name);
}

namespace {
// How many FileSizeLimitAsError are alive, and the disposition of SIGXFSZ
// before the first of them.
int size_limit_guards = 0;
struct sigaction size_limit_previous {};
}  // namespace

FileSizeLimitAsError::FileSizeLimitAsError() {
    if (size_limit_guards++ > 0) return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &size_limit_previous);
}

FileSizeLimitAsError::~FileSizeLimitAsError() {
    if (--size_limit_guards > 0) return;
    ::sigaction(SIGXFSZ, &size_limit_previous, nullptr);
}

std::string native_path_string(FileEnvironment& files, std::string_view sjis_path) {
    return native_path(files, sjis_path).string();
}

}  // namespace kobiran
