#pragma once
// The CP932 <-> UTF-8 mapping of the build machine's iconv, as tables written
// at build time by gen/cp932_table_gen.cpp (see there): iconv stays the source
// of truth, and the program needs no converter module at run time.
#include <cstddef>
#include <cstdint>

namespace kobiran::cp932_table {

/// The code point of each single byte, 0xFFFF where the byte alone is no
/// character.
extern const std::uint16_t single_byte[256];

/// The code point of each lead/trail pair with lead in first_lead..last_lead
/// and trail in first_trail..last_trail, at
/// (lead - first_lead) * (last_trail - first_trail + 1) + (trail - first_trail);
/// 0 where the pair is no character. No other pair is one.
extern const int first_lead;
extern const int last_lead;
extern const int first_trail;
extern const int last_trail;
extern const std::uint16_t pair[];

/// Every code point iconv converts to CP932, ascending, and its CP932 form
/// beside it: one byte when below 0x100, NOTHING for the few characters iconv
/// takes and drops (the variation selectors), else the lead byte in the high
/// half.
constexpr std::uint16_t NOTHING = 0xFFFF;
extern const std::size_t from_unicode_count;
extern const char32_t from_unicode_point[];
extern const std::uint16_t from_unicode_code[];

}  // namespace kobiran::cp932_table
