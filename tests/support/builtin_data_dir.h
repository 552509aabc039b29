#pragma once
// The program's built-in data directory "c:\jwc\kbrdat\" as a test may fill
// it: moved into the test's temporary directory where the platform lets it.
#include <filesystem>
#include <memory>

#include "temp_dir.h"

namespace kobiran {

class ScopedEnvironment;

/// For the life of the object "c:\jwc\kbrdat\" means path(). On POSIX the
/// Wine prefix (WINEPREFIX) is <dir>/wine, so it is a directory inside the
/// test's own. On Windows it is the drive C: itself: usable() only under
/// Wine (whose drive C: lies in the test run's own prefix) and only when no
/// "c:\jwc" was there before; the destructor removes what the test made.
class BuiltInDataDirectory {
  public:
    explicit BuiltInDataDirectory(const TempDir& dir);
    ~BuiltInDataDirectory();
    BuiltInDataDirectory(const BuiltInDataDirectory&) = delete;
    BuiltInDataDirectory& operator=(const BuiltInDataDirectory&) = delete;

    /// The native directory that "c:\jwc\kbrdat\" names.
    const std::filesystem::path& path() const { return path_; }
    /// True when a test may create and fill path().
    bool usable() const { return usable_; }

  private:
    std::filesystem::path path_;
    std::filesystem::path owned_;  // removed at the end (empty: nothing)
    bool usable_ = false;
    std::unique_ptr<ScopedEnvironment> prefix_;
};

}  // namespace kobiran
