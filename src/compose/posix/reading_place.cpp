
/*
 * Picks the directory that holds migemo-dict, from an environment variable or else the first match
 * in a fixed list, and leaves a notice when none does.
 */
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "compose/reading_dictionary.h"

namespace kobiran {

ReadingPlace find_reading_dictionary(FileEnvironment& files) {
    ReadingPlace place;
    // Once set, the variable decides alone: a wrong or empty value ends in the notice, without
    // trying the places below.
    if (const char* named = std::getenv(READING_DICTIONARY_VARIABLE); named != nullptr) {
        if (holds_reading_dictionary(files, named))
            place.directory = named;
        else
            place.notice = std::string("Reading search off: no migemo-dict in ") +
                           READING_DICTIONARY_VARIABLE;
        return place;
    }
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::vector<std::filesystem::path> places;
    // Relative to the executable: /opt/k/bin/app gives /opt/k/share/cmigemo/cp932. An unreadable
    // link only drops this place.
    if (!ec) places.push_back(self.parent_path().parent_path() / "share/cmigemo/cp932");
    places.emplace_back("/usr/local/share/cmigemo/cp932");
    places.emplace_back("/usr/share/cmigemo/cp932");
    for (const std::filesystem::path& directory : places) {
        if (holds_reading_dictionary(files, directory)) {
            place.directory = directory;
            return place;
        }
    }
    place.notice = "Reading search off: install cmigemo-common";
    return place;
}

// A POSIX path is already a byte string, so nothing is converted.
std::string c_library_path(const std::filesystem::path& path) { return path.string(); }

}  // namespace kobiran
