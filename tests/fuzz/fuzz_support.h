#pragma once
// What the libFuzzer targets share: the work directory a target writes its
// files into, and the check of the console bytes every input decoder hands on.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "console/terminal/key_decoder.h"

namespace kobiran::fuzz {

/// A directory of its own for the target's files: on a tmpfs where one is
/// mounted, so that flushing to disk costs nothing. Made once per process (the
/// first time it is asked for) and removed with what is in it when the
/// process ends, so that a campaign in fork mode leaves no directory per job.
class WorkDirectory {
  public:
    WorkDirectory() {
        std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm/kobiran-fuzz-XXXXXX"
                                                            : "/tmp/kobiran-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern + "/";
    }
    ~WorkDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    WorkDirectory(const WorkDirectory&) = delete;
    WorkDirectory& operator=(const WorkDirectory&) = delete;
    /// The directory with a trailing "/".
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

/// The work directory of this process, with a trailing "/".
inline const std::string& work_directory() {
    static const WorkDirectory directory;
    return directory.path();
}

/// Traps unless every console-byte event is what the console input relies
/// on: one or two bytes, no NUL delivered, a redefined key always 0xFF and a
/// code byte.
inline void check_console_bytes(const std::vector<InputEvent>& events) {
    for (const InputEvent& e : events) {
        if (e.kind != InputEvent::Kind::console_bytes) continue;
        if (e.length < 1 || e.length > 2) __builtin_trap();
        if (e.bytes[0] == 0) __builtin_trap();
        if (e.length == 2 && e.bytes[1] == 0 && e.bytes[0] != 0xFF) __builtin_trap();
        if (e.bytes[0] == 0xFF && e.length != 2) __builtin_trap();
    }
}

}  // namespace kobiran::fuzz
