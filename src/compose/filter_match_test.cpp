#include "compose/filter_match.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/cp932.h"
#include "compose/half_width.h"

namespace kobiran {
namespace {

TEST(FilterMatch, WidthKanaCaseAndCharacterBoundaries) {
    struct Case {
        const char* line;  // UTF-8
        const char* text;  // UTF-8
        bool holds;
    };
    const Case cases[] = {
        // Width: full-width and half-width letters, digits, signs, katakana.
        {"EVﾎｰﾙ", "EVホール", true},
        {"ＥＶホール", "EVﾎｰﾙ", true},
        {"会議室１２", "室12", true},
        {"S=1/50", "Ｓ＝１／５０", true},
        {"W900xH2000", "ｗ９００", true},
        {"｢玄関｣､ﾛﾋﾞｰ｡", "「玄関」、ロビー。", true},
        {"ｱｲ･ｳｴ", "アイ・ウエ", true},
        {"１ ２", "1　2", true},  // a full-width blank is a blank
        {"価格￥100", "\\100", true},
        // Kana: hiragana are katakana; voiced and semi-voiced marks.
        {"カイギ", "ｶｲｷﾞ", true},
        {"カイギ", "かいぎ", true},
        {"ｶｲｷﾞ", "かいぎ", true},
        {"パネル", "ﾊﾟﾈﾙ", true},
        {"ヴィラ", "ｳﾞｨﾗ", true},
        {"ぱ", "バ", false},        // semi-voiced is not voiced
        {"カイギ", "ｶｲｷ", false},   // ｷ alone is キ, not ギ
        {"ｶｲｷﾞ", "カイキ", false},  // ｷﾞ is one character, ギ
        {"ガ", "ﾞ", false},         // a mark alone is ゛, which ガ does not hold
        {"ﾞ", "゛", true},
        {"゛", "ﾞ", true},
        {"ﾟ", "゜", true},
        {"゜", "ﾟ", true},
        // Every voiced and semi-voiced row, both ways.
        {"ガギグゲゴザジズゼゾダヂヅデド", "ｶﾞｷﾞｸﾞｹﾞｺﾞｻﾞｼﾞｽﾞｾﾞｿﾞﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞ", true},
        {"ｶﾞｷﾞｸﾞｹﾞｺﾞｻﾞｼﾞｽﾞｾﾞｿﾞﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞ", "ガギグゲゴザジズゼゾダヂヅデド", true},
        {"バビブベボ", "ﾊﾞﾋﾞﾌﾞﾍﾞﾎﾞ", true},
        {"ﾊﾞﾋﾞﾌﾞﾍﾞﾎﾞ", "バビブベボ", true},
        {"パピプペポ", "ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ", true},
        {"ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ", "パピプペポ", true},
        {"ｳﾞ", "ヴ", true},
        {"ゞ", "ヾ", true},
        {"ヮ", "ゎ", true},
        {"ミム", "みむ", true},  // across the gap of the katakana codes
        // Case: ASCII letters and full-width letters.
        {"Edit Memo", "edit", true},
        {"ｅｄｉｔ", "EDIT", true},
        {"Ｅｄｉｔ", "eDiT", true},
        // Nothing else is folded: kanji, other full-width signs, Greek.
        {"会議室", "会議", true},
        {"会議室", "議会", false},
        {"αβ", "ΑΒ", false},
        {"※注", "*注", false},
        // A two-byte character is never matched from its second byte: ソ
        // is 0x83 0x5C, 表 0x95 0x5C, ー 0x81 0x5B.
        {"ソ", "\\", false},
        {"表", "\\", false},
        {"ソ\\", "\\", true},
        {"ー", "[", false},
        // Empty text: held by every line.
        {"何でも", "", true},
        {"", "", true},
        {"", "a", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(filter_matches(utf8_to_cp932(c.line), utf8_to_cp932(c.text)), c.holds)
            << c.line << " / " << c.text;
    }
    // A first byte alone is a character of its own: ア (0x83 0x41) does not
    // hold it, a line that ends in it does.
    EXPECT_FALSE(filter_matches(utf8_to_cp932("アイ"), "\x83"));
    EXPECT_TRUE(filter_matches("ab\x83", "b\x83"));
    EXPECT_FALSE(filter_matches("ab\x83",
                                "\x83"
                                "A"));
}

TEST(FilterMatch, ALineHoldsWhatTheHalfWidthConversionMadeOfIt) {
    // Whatever the width modes made of a line, the typed form finds it.
    const char* texts[] = {"ＥＶホール３Ｆ", "会議室Ａ－１", "パネルヒーター１２．５％",
                           "ヴィラ・ガーデン"};
    for (int modes = 0; modes < 8; ++modes) {
        TextSettings settings;
        settings.kana_mode = static_cast<std::int16_t>(modes & 1);
        settings.alpha_mode = static_cast<std::int16_t>((modes >> 1) & 1);
        settings.digit_mode = static_cast<std::int16_t>((modes >> 2) & 1);
        for (const char* utf8 : texts) {
            const std::string wide = utf8_to_cp932(utf8);
            ComposedText converted;
            std::copy(wide.begin(), wide.end(), converted.compose_buffer.begin());
            converted.compose_length = static_cast<std::int16_t>(wide.size());
            convert_to_half_width(converted, settings);
            EXPECT_TRUE(filter_matches(converted.compose_buffer.data(), wide))
                << utf8 << " " << modes;
            EXPECT_TRUE(filter_matches(wide, converted.compose_buffer.data()))
                << utf8 << " " << modes;
        }
    }
}

TEST(FilterMatch, FoldedUnitsNeverBeginInsideAnotherAndReadBackAsTheirCode) {
    // Every byte and two-byte code folded: a unit begins with a byte below
    // 0x80 or 0xC0..0xFF and goes on with bytes 0x80..0xBF only, one after a
    // lead byte below 0xF8 and two after one from 0xF8 on; read back, it is
    // the folded code.
    const auto check = [](std::string_view bytes, int code) {
        const std::string folded = fold_for_filter(bytes);
        ASSERT_FALSE(folded.empty()) << code;
        const auto first = static_cast<unsigned char>(folded[0]);
        const std::size_t expected_size = first < 0x80 ? 1 : first < 0xC0 ? 0 : first < 0xF8 ? 2 : 3;
        EXPECT_EQ(folded.size(), expected_size) << code;
        for (std::size_t k = 1; k < folded.size(); ++k) {
            const auto b = static_cast<unsigned char>(folded[k]);
            EXPECT_TRUE(b >= 0x80 && b <= 0xBF) << code;
        }
        std::size_t k = 0;
        EXPECT_EQ(next_folded_unit(folded, k), fold_character(static_cast<std::uint16_t>(code)))
            << code;
        EXPECT_EQ(k, folded.size()) << code;
        std::string written;
        append_folded_unit(written, fold_character(static_cast<std::uint16_t>(code)));
        EXPECT_EQ(written, folded) << code;
    };
    for (int b = 1; b <= 0xFF; ++b) {
        if (is_sjis_lead(static_cast<unsigned char>(b))) continue;
        const char bytes[] = {static_cast<char>(b)};
        check(std::string_view(bytes, 1), b);
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead > 0x9F && lead < 0xE0) continue;
        for (int second = 0x40; second <= 0xFC; ++second) {
            const char bytes[] = {static_cast<char>(lead), static_cast<char>(second)};
            check(std::string_view(bytes, 2), lead << 8 | second);
        }
    }
}

TEST(FilterMatch, EveryTextIsToldBackFromItsFoldedFormAndVariants) {
    // Every byte, every two-byte code and every half-width katakana with
    // each mark after it, alone and between others.
    std::vector<std::string> texts;
    for (int b = 1; b <= 0xFF; ++b) texts.emplace_back(1, static_cast<char>(b));
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead > 0x9F && lead < 0xE0) continue;
        for (int second = 0x01; second <= 0xFF; ++second)
            texts.push_back(std::string{static_cast<char>(lead), static_cast<char>(second)});
    }
    for (int kana = 0xA1; kana <= 0xDF; ++kana)
        for (const char mark : {'\xde', '\xdf'}) texts.push_back(std::string{static_cast<char>(kana), mark});
    const std::size_t singles = texts.size();
    for (std::size_t k = 0; k < singles; k += 7) texts.push_back("A" + texts[k] + "\x82\xa0" + texts[k] + "z");
    std::string long_text;
    for (int k = 0; k < 100; ++k) long_text += k % 9 == 0 ? "\x82\xa0" : "x";  // あ now and then
    texts.push_back(long_text);
    // Runs of every length after every number of characters of form 0:
    // x, then あ (hiragana), then A (upper case), then ｱ (half-width).
    for (int zeros = 0; zeros <= 40; ++zeros)
        for (int run = 1; run <= 9; ++run)
            texts.push_back(std::string(static_cast<std::size_t>(zeros), 'x') +
                            [&] {
                                std::string r;
                                for (int k = 0; k < run; ++k) r += "\x82\xa0";
                                return r;
                            }() +
                            std::string(static_cast<std::size_t>(run), 'A') + "\xb1y");
    for (const std::string& text : texts) {
        std::string folded;
        std::string variants;
        ASSERT_TRUE(fold_with_variants(text, folded, variants)) << cp932_to_utf8(text);
        EXPECT_EQ(folded, fold_for_filter(text));
        EXPECT_EQ(unfold_text(folded, variants), text) << cp932_to_utf8(text);
    }
    // A NUL ends the folding: such a text cannot be told back.
    std::string folded;
    std::string variants = "v";
    EXPECT_FALSE(fold_with_variants(std::string_view("a\0b", 3), folded, variants));
    EXPECT_EQ(variants, "v");
}

TEST(FilterMatch, TheCommonCharactersFoldIntoAsManyBytesAsTheyHave) {
    // The folded texts are held for every item: the characters most texts
    // are made of take no more room folded than they do in the text.
    struct Case {
        const char* text;  // UTF-8
        std::size_t folded_bytes;
    };
    const Case cases[] = {
        {"窓", 2},  {"会議室", 6}, {"腕", 2},         {"亜", 2},   {"アイ", 4}, {"あい", 4},
        {"ｱｲ", 4},  {"ガ", 2},     {"ｶﾞ", 2},         {"※", 2},   {"φ", 2},   {"①㎡", 4},
        {"ＡＢ", 2}, {"W900", 4},  {"弌", 3},  // the second level of kanji, 0x989F on
        {"丼", 3},  {"髙", 3},  // 0xFB the IBM kanji
        {"ж", 3},   // Cyrillic
    };
    for (const Case& c : cases)
        EXPECT_EQ(fold_for_filter(utf8_to_cp932(c.text)).size(), c.folded_bytes) << c.text;
}

}  // namespace
}  // namespace kobiran
