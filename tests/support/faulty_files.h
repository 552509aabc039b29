#pragma once
// A file layer with faults, for the tests: the system's files, except that
// the reading of a chosen file fails once it reaches a chosen byte (an I/O
// error in the middle of the file, a network drive that goes away), as the
// storage libraries test what they make of a failing disk.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dos/readable_file.h"

namespace kobiran {

class FaultyFiles final : public FileLayer {
  public:
    /// Every file whose Shift-JIS path ends with `name` (a whole name: after
    /// a "\\" or "/", or the whole path) reads its bytes before `byte`; the
    /// read that would reach `byte` fails, and so does every later one until
    /// the file is sought back before it. With `from_open` above 1 the
    /// openings of the file before that one read without faults (a file
    /// that fails only when it is read again).
    void fail_reads(std::string name, std::int64_t byte, int from_open = 1);
    /// Every open of a file whose path ends with `name` (as above) is
    /// refused as the system refuses one, errno set to `error` (EACCES: the
    /// tests run as root, whom the system lets read any file).
    void refuse_opens(std::string name, int error);
    /// No faults any more.
    void clear();
    /// How many times a file of that name was opened for reading.
    int opens_of(std::string_view name) const;
    /// How many reads of that name failed.
    int failures_of(std::string_view name) const;

    OpenedFile open_for_reading(std::string_view sjis_path) override;
    OpenedFile open_single_for_reading(std::string_view sjis_path) override;

  private:
    OpenedFile open_with_faults(std::string_view sjis_path, bool single);

    struct Fault {
        std::string name;
        std::int64_t byte = 0;
        std::shared_ptr<int> failures;
        int from_open = 1;
    };
    struct Count {
        std::string name;
        int opens = 0;
    };
    struct Refusal {
        std::string name;
        int error = 0;
    };
    std::vector<Fault> faults_;
    std::vector<Refusal> refusals_;
    std::vector<Count> counts_;
};

/// True when the Shift-JIS path names the file `name`: it is the path, or
/// the path ends with "\\" or "/" and the name.
bool path_names(std::string_view sjis_path, std::string_view name);

}  // namespace kobiran
