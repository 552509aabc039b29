#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "compose/reading_dictionary.h"

namespace kobiran {

ReadingPlace find_reading_dictionary() {
    ReadingPlace place;
    if (const char* named = std::getenv(READING_DICTIONARY_VARIABLE); named != nullptr) {
        if (holds_reading_dictionary(named))
            place.directory = named;
        else
            place.notice = std::string("Reading search off: no migemo-dict in ") +
                           READING_DICTIONARY_VARIABLE;
        return place;
    }
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::vector<std::filesystem::path> places;
    if (!ec) places.push_back(self.parent_path().parent_path() / "share/cmigemo/cp932");
    places.emplace_back("/usr/local/share/cmigemo/cp932");
    places.emplace_back("/usr/share/cmigemo/cp932");
    for (const std::filesystem::path& directory : places) {
        if (holds_reading_dictionary(directory)) {
            place.directory = directory;
            return place;
        }
    }
    place.notice = "Reading search off: install cmigemo-common";
    return place;
}

std::string c_library_path(const std::filesystem::path& path) { return path.string(); }

std::filesystem::path write_temporary_file(std::string_view bytes) {
    std::error_code ec;
    std::filesystem::path directory = std::filesystem::temp_directory_path(ec);
    if (ec) directory = "/tmp";
    std::string name = (directory / "kobiran-readings-XXXXXX").string();
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return {};
    std::size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) ok = false;
    if (!ok) {
        ::unlink(name.c_str());
        return {};
    }
    return name;
}

}  // namespace kobiran
