/*
 * Checks the in-place conversion to half width: each table pair alone and in a run, the effect of
 * the modes, the caret's new index, and bytes that form no convertible pair. Cases are written in
 * UTF-8 and turned into code page 932 before the call, except for the raw byte cases, which are
 * given as they are.
 */
#include "compose/half_width.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "dos/cp932.h"

namespace kobiran {
namespace {

// The bytes are copied without a bounds check or a terminator, so the input must fit
// compose_buffer with one byte to spare; the caret keeps its default.
ComposedText text_of(std::string_view sjis) {
    ComposedText text;
    std::memcpy(text.compose_buffer.data(), sjis.data(), sjis.size());
    text.compose_length = static_cast<std::int16_t>(sjis.size());
    return text;
}

std::string converted(std::string_view sjis, const TextSettings& settings) {
    ComposedText text = text_of(sjis);
    convert_to_half_width(text, settings);
    // The text may have shrunk, so the terminator has to stand at the new length. An ASSERT form
    // would not compile here, as it returns without a value.
    EXPECT_EQ(text.compose_buffer[static_cast<std::size_t>(text.compose_length)], '\0');
    return std::string(text.compose_buffer.data(), static_cast<std::size_t>(text.compose_length));
}

// For letters and digits 0 converts and 1 keeps; for katakana only the KANA_KEEP_WIDE bit counts,
// so 2 converts as 0 does.
TextSettings modes(int kana, int alpha, int digit) {
    TextSettings s;
    s.kana_mode = static_cast<std::int16_t>(kana);
    s.alpha_mode = static_cast<std::int16_t>(alpha);
    s.digit_mode = static_cast<std::int16_t>(digit);
    return s;
}

// The readable lists of full-width characters with what each becomes; each
// full-width character is two Shift-JIS bytes and each replacement is
// `replacement_bytes` bytes.
struct TableGroup {
    const char* wide;
    const char* narrow;
    std::size_t replacement_bytes;
    // The group's own mode is 0 and the other two are 1, so a pair converted under the wrong mode
    // fails.
    int kana, alpha, digit;
};

TEST(HalfWidth, EveryPairOfTheTablesConverts) {
    const TableGroup groups[] = {
        {"ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン",
         "ｦｧｨｩｪｫｬｭｮｯｰｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝ", 1, 0, 1, 1},
        {"ガギグゲゴザジズゼゾダヂヅデドバビブベボヴ",
         "ｶﾞｷﾞｸﾞｹﾞｺﾞｻﾞｼﾞｽﾞｾﾞｿﾞﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞﾊﾞﾋﾞﾌﾞﾍﾞﾎﾞｳﾞ", 2, 0, 1, 1},
        {"パピプペポ", "ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ", 2, 0, 1, 1},
        {"・", "･", 1, 0, 1, 1},
        {"１２３４５６７８９０－＋，．＝／＊％", "1234567890-+,.=/*%", 1, 1, 1, 0},
        {"ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 1, 1, 0, 1},
        {"ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ", "abcdefghijklmnopqrstuvwxyz", 1, 1, 0, 1},
    };
    std::size_t kana_pairs = 0;
    std::size_t digit_pairs = 0;
    for (const auto& g : groups) {
        const std::string wide = utf8_to_cp932(g.wide);
        const std::string narrow = utf8_to_cp932(g.narrow);
        // The substr calls below walk both strings in step, so a list of the wrong length stops
        // the test here. The 21 voiced letters take 42 bytes on each side.
        ASSERT_EQ(wide.size() / 2 * g.replacement_bytes, narrow.size()) << g.wide;
        const TextSettings settings = modes(g.kana, g.alpha, g.digit);
        for (std::size_t i = 0; i < wide.size() / 2; ++i) {
            const std::string one = wide.substr(2 * i, 2);
            const std::string expected = narrow.substr(i * g.replacement_bytes, g.replacement_bytes);
            EXPECT_EQ(converted(one, settings), expected) << cp932_to_utf8(one);
            // With the mode that keeps full width, nothing happens.
            EXPECT_EQ(converted(one, modes(1, 1, 1)), one) << cp932_to_utf8(one);
        }
        // The whole run at once exercises the writer falling behind the reader in the shared
        // buffer, which a single character cannot show.
        EXPECT_EQ(converted(wide, settings), narrow) << g.wide;
        if (g.kana == 0) kana_pairs += wide.size() / 2;
        if (g.digit == 0) digit_pairs += wide.size() / 2;
    }
    // The lists have to cover the tables completely: 56 + 21 + 5 + 1 katakana pairs, and ten
    // digits with eight symbols.
    EXPECT_EQ(kana_pairs, 83u);
    EXPECT_EQ(digit_pairs, 18u);
}

struct ModeCase {
    const char* name;
    int kana, alpha, digit;
    const char* input;     // UTF-8
    const char* expected;  // UTF-8
};

TEST(HalfWidth, ModesDecideWhatIsConverted) {
    const ModeCase cases[] = {
        {"all modes 0", 0, 0, 0, "ガＡＢ１２", "ｶﾞAB12"},
        {"katakana kept", 1, 0, 0, "ガＡＢ１２ア", "ガAB12ア"},
        {"startup bit alone still converts katakana", 2, 0, 0, "ア", "ｱ"},
        {"letters kept", 0, 1, 0, "Ａｚ３カ", "Ａｚ3ｶ"},
        {"digits kept", 0, 0, 1, "１％Ａ", "１％A"},
        {"percent shrinks, the rest stays in place", 0, 0, 0, "５％増し", "5%増し"},
        {"hiragana, kanji and brackets never change", 0, 0, 0, "「あいう」漢字、。", "「あいう」漢字、。"},
        {"katakana outside the table stay", 0, 0, 0, "ヮヰヱヵヶ", "ヮヰヱヵヶ"},
        {"nothing to convert", 0, 0, 0, "abc ｱｲｳ 123", "abc ｱｲｳ 123"},
        {"empty text", 0, 0, 0, "", ""},
        {"mixed", 0, 0, 0, "木製ドア　Ｗ９００", "木製ﾄﾞｱ　W900"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp932_to_utf8(converted(utf8_to_cp932(c.input), modes(c.kana, c.alpha, c.digit))),
                  c.expected)
            << c.name;
    }
}

TEST(HalfWidth, TheCaretKeepsStandingBeforeTheSameCharacter) {
    struct CaretCase {
        const char* name;
        std::string input;  // UTF-8
        // Both are byte offsets in Shift-JIS, not counts of characters: in ドア１木製 the 6 bytes
        // before 木 become 2 + 1 + 1 = 4.
        int caret;
        int expected;
    };
    // A caret inside a character is placed at the next character the reader reaches, or at the end
    // of the output when there is none: offset 3 in アア becomes 2.
    const CaretCase cases[] = {
        {"at the end stays at the end", "アイ", -1, -1},
        {"at the start stays at the start", "アイ", 0, 0},
        {"behind a converted katakana", "ア木", 2, 1},
        {"behind a voiced katakana, which stays two bytes", "ガ木", 2, 2},
        {"behind several conversions", "ドア１木製", 6, 4},
        {"before text that is not converted", "木ア製", 2, 2},
        {"behind the last character, as an index", "アイ", 4, 2},
        {"inside a character: behind it", "木ア", 1, 2},
        {"inside a converted character: behind it", "アア", 3, 2},
    };
    for (const auto& c : cases) {
        ComposedText text = text_of(utf8_to_cp932(c.input));
        text.caret_index = static_cast<std::int16_t>(c.caret);
        convert_to_half_width(text, modes(0, 0, 0));
        EXPECT_EQ(text.caret_index, c.expected) << c.name;
    }
}

TEST(HalfWidth, BytesOutsideTheLeadRangeAndBrokenPairs) {
    struct RawCase {
        const char* name;
        std::string input;
        std::string expected;
    };
    // Some literals are split before A or 1 because a hex escape takes in every hex digit that
    // follows it.
    const RawCase cases[] = {
        // 0xE0 takes the next byte with it, so 0x82 0x60 (Ａ) is not seen here.
        {"lead 0xE0 and above copies its pair", "\xe0\x82\x60", "\xe0\x82\x60"},
        {"a half-width kana byte is one character", "\xb1\x82\x60", "\xb1" "A"},
        {"a lead byte alone at the end stays", std::string("a\x82", 2), std::string("a\x82", 2)},
        {"an unknown pair stays", "\x85\x40\x82\x50", "\x85\x40" "1"},
    };
    for (const auto& c : cases) EXPECT_EQ(converted(c.input, modes(0, 0, 0)), c.expected) << c.name;
}

}  // namespace
}  // namespace kobiran
