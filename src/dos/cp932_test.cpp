#include "dos/cp932.h"

#include <gtest/gtest.h>

namespace kobiran {
namespace {

struct RoundTrip {
    const char* sjis;
    const char* utf8;
};

TEST(Cp932, ConvertsBothWaysIncludingNecSpecialsAndHalfWidthKana) {
    const RoundTrip cases[] = {
        {"abc", "abc"},
        {"\x95\xb6\x8e\x9a\x93\xfc\x97\xcd\x81\x46", "文字入力："},
        {"\x87\x40", "①"},        // NEC row 13
        {"\xb1\xb2", "ｱｲ"},        // half-width katakana, one byte each
        {"\x81\x9f", "◆"},
        {"\x81\x40", "\u3000"},    // full-width space
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp932_to_utf8(c.sjis), c.utf8) << c.utf8;
        EXPECT_EQ(utf8_to_cp932(c.utf8), c.sjis) << c.utf8;
    }
}

TEST(Cp932, UnmappedBytesKeepTheirWidthAsPlaceholders) {
    // 0x85 0x40 is an unassigned pair; a lone lead byte at the end is broken.
    EXPECT_EQ(cp932_to_utf8("a\x85\x40z"), "a??z");
    EXPECT_EQ(cp932_to_utf8("a\x82", "#"), "a#");
}

TEST(Cp932, CharactersCp932CannotHoldAreDroppedAndCounted) {
    int dropped = 0;
    EXPECT_EQ(utf8_to_cp932("a\U0001F600b\u00e9c", &dropped), "abc");
    EXPECT_EQ(dropped, 2);
}

TEST(Cp932, LeadBytes) {
    EXPECT_FALSE(is_sjis_lead(0x7F));
    EXPECT_TRUE(is_sjis_lead(0x80));
    EXPECT_TRUE(is_sjis_lead(0x9F));
    EXPECT_FALSE(is_sjis_lead(0xA1));
    EXPECT_FALSE(is_sjis_lead(0xDF));
    EXPECT_TRUE(is_sjis_lead(0xE0));
    EXPECT_TRUE(is_sjis_lead(0xFF));
}

}  // namespace
}  // namespace kobiran
