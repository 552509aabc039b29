#pragma once
// The console layer's own Shift-JIS texts, each beside its readable form.
#include <string_view>

namespace kobiran {

/// "◆": the ornament of the title banner (two columns wide).
inline constexpr std::string_view BANNER_ORNAMENT = "\x81\x9f";

}  // namespace kobiran
