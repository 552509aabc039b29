/*
 * Builds the path of a data directory inside a Wine prefix under the test's directory and names
 * that same prefix in WINEPREFIX.
 */
#include "builtin_data_dir.h"
#include "environment.h"

namespace kobiran {

BuiltInDataDirectory::BuiltInDataDirectory(const TempDir& dir)
    : path_(dir.path() / "wine" / "dosdevices" / "c:" / "jwc" / "kbrdat"),
      usable_(true),
      prefix_(std::make_unique<ScopedEnvironment>("WINEPREFIX", dir.file("wine"))) {}

BuiltInDataDirectory::~BuiltInDataDirectory() = default;

}  // namespace kobiran
