#pragma once
// The scratch directory of a bench's files.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kobiran {

/// A fresh directory named `stem`-XXXXXX, in /dev/shm where it can be
/// written (so that the disk does not time the run), else in the temporary
/// directory; the bench ends when none can be made. The caller removes it.
inline std::string bench_scratch_directory(const std::string& stem) {
    const std::string base = access("/dev/shm", W_OK) == 0
                                 ? std::string("/dev/shm")
                                 : std::filesystem::temp_directory_path().string();
    std::string pattern = base + "/" + stem + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
}

}  // namespace kobiran
