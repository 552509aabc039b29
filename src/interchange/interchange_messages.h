#pragma once
// The Japanese texts of the interchange records, as the Shift-JIS bytes the
// CAD reads; the readable text stands beside each.
namespace kobiran {

/// Message record for an interchange file with too many lines; "%u" is the limit.
/// "he  要素数オーバー    MAX=%u\n"
inline constexpr const char* MESSAGE_TOO_MANY_ELEMENTS =
    "he  \x97\x76\x91\x66\x90\x94\x83\x49\x81\x5b\x83\x6f\x81\x5b    MAX=%u\n";

}  // namespace kobiran
