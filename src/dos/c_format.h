#pragma once
// printf and sscanf with the C conventions whatever the user's locale: a "."
// decimal point and no digit grouping. Every number written to or read from a
// file or the screen goes through these, so a user whose locale writes 0,8
// still gets and reads 0.8.
#include <string>

namespace kobiran {

/// vsnprintf in the "C" locale; returns the formatted text.
[[gnu::format(printf, 1, 2)]] std::string c_format(const char* format, ...);

/// vsscanf in the "C" locale; returns what sscanf returns (the number of
/// values assigned, or EOF). Values that do not convert are left unchanged.
[[gnu::format(scanf, 2, 3)]] int c_scan(const char* text, const char* format, ...);

}  // namespace kobiran
