#include <windows.h>

#include "builtin_data_dir.h"
#include "environment.h"

namespace kobiran {
namespace {

// Wine's ntdll has an export of its own that Windows' has not.
bool running_under_wine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace

BuiltInDataDirectory::BuiltInDataDirectory(const TempDir&) : path_("C:\\jwc\\kbrdat") {
    const std::filesystem::path top = "C:\\jwc";
    if (!running_under_wine() || std::filesystem::exists(top)) return;
    owned_ = top;
    usable_ = true;
}

BuiltInDataDirectory::~BuiltInDataDirectory() {
    if (owned_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(owned_, ignored);
}

}  // namespace kobiran
