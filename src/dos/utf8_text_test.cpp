/*
 * Checks how UTF-8 text is told from Shift-JIS and how it is converted, with literal bytes for the
 * malformed forms. Detection runs on whole texts and again byte by byte. Conversion tests compare
 * the Shift-JIS result, mostly against utf8_to_cp932, together with the list of characters that
 * had no form there.
 */
#include "dos/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

#include "dos/cp932.h"

namespace kobiran {
namespace {

TEST(FileEncoding, UTF8OnlyWhenWellFormedWithAMultiByteCharacter) {
    const std::string sjis_japanese = utf8_to_cp932("/建具\r\n扉\r\n");
    // The malformed rows sit just past a limit: after E0 the second byte must be at least A0,
    // after ED at most 9F, after F4 at most 8F. A byte-order mark is itself a three-byte
    // character, so it makes ASCII text UTF-8, but after an "a" it is an ordinary character.
    struct Case {
        const char* name;
        std::string bytes;
        FileEncoding want;
    } const cases[] = {
        {"empty", "", FileEncoding::shift_jis},
        {"ASCII only", "/room\r\ndoor\r\n", FileEncoding::shift_jis},
        {"Shift-JIS Japanese", sjis_japanese, FileEncoding::shift_jis},
        {"half-width katakana in Shift-JIS", "\xb1\xb2\xb3", FileEncoding::shift_jis},
        {"UTF-8 Japanese", "/建具\n扉\n", FileEncoding::utf8},
        {"UTF-8 with a two-byte character", "caf\xc3\xa9", FileEncoding::utf8},
        {"UTF-8 with a four-byte character", "\xf0\x9f\x8d\xa3", FileEncoding::utf8},
        {"byte-order mark and Japanese", "\xef\xbb\xbf/建具\r\n",
         FileEncoding::utf8_with_byte_order_mark},
        {"byte-order mark and ASCII", "\xef\xbb\xbf/room\r\n",
         FileEncoding::utf8_with_byte_order_mark},
        {"the mark's bytes after the start", "a\xef\xbb\xbf", FileEncoding::utf8},
        {"over-long form", "/\xc0\xaf", FileEncoding::shift_jis},
        {"over-long three bytes", "\xe0\x80\xaf", FileEncoding::shift_jis},
        {"surrogate", "\xed\xa0\x80", FileEncoding::shift_jis},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", FileEncoding::shift_jis},
        {"character cut at the end", "扉\xe6\x89", FileEncoding::shift_jis},
        {"lone continuation byte", "扉\x80", FileEncoding::shift_jis},
        {"UTF-8 then a Shift-JIS character", "扉" + sjis_japanese, FileEncoding::shift_jis},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(detect_file_encoding(c.bytes), c.want) << c.name;
        // The same verdict when the text comes a byte at a time.
        Utf8Detector detector;
        // Splits every multi-byte character across calls, so the verdict depends on the bytes the
        // detector keeps between them.
        for (const char b : c.bytes) detector.feed(std::string_view(&b, 1));
        EXPECT_EQ(detector.encoding(), c.want) << c.name << ", byte by byte";
    }
}

TEST(Utf8Conversion, LinesStayThoseOfTheFile) {
    const Utf8Conversion plain = convert_utf8_to_sjis("/建具\n扉\n\nドア ～ ｱ");
    EXPECT_EQ(plain.sjis, utf8_to_cp932("/建具\n扉\n\nドア ～ ｱ"));
    EXPECT_TRUE(plain.unconverted.empty());
    // The byte-order mark and every CR go; a Ctrl-Z ends the text.
    const Utf8Conversion dos = convert_utf8_to_sjis("\xef\xbb\xbf/建具\r\n扉\r\n窓\r\x1a床\r\n");
    EXPECT_EQ(dos.sjis, utf8_to_cp932("/建具\n扉\n窓"));
    EXPECT_TRUE(dos.unconverted.empty());
}

TEST(Utf8Conversion, JisFormsOfCp932CharactersConvertOnEveryPlatform) {
    // As editors on Unix and macOS write them, and as code page 932 holds them.
    const Utf8Conversion c = convert_utf8_to_sjis("〜‖−¢£¬— ～∥－￠￡￢―");
    EXPECT_TRUE(c.unconverted.empty());
    // Written out as bytes, so the expectation does not lean on the converter. Both halves must
    // agree: U+301C is looked up as U+FF5E, and both give 81 60.
    const std::string sjis = "\x81\x60\x81\x61\x81\x7c\x81\x91\x81\x92\x81\xca\x81\x5c";
    EXPECT_EQ(c.sjis, sjis + " " + sjis);
}

TEST(Utf8Conversion, ACharacterWithoutAShiftJISFormIsOnePlaceholder) {
    const Utf8Conversion c = convert_utf8_to_sjis("\xef\xbb\xbf" "café\r\n🍣と寿司\nx\x80y\n〓\n");
    const std::string placeholder(NO_SJIS_PLACEHOLDER);
    // A real geta mark converts to the same two bytes as the placeholder, so the text shows four
    // of them while only three are listed as unconverted.
    EXPECT_EQ(c.sjis, "caf" + placeholder + "\n" + placeholder + utf8_to_cp932("と寿司") + "\nx" +
                          placeholder + "y\n" + utf8_to_cp932("〓") + "\n");
    // Columns count characters, not bytes, and the dropped byte-order mark takes none, which puts
    // "é" at column 4.
    struct Want {
        int line;
        int column;
        char32_t code_point;
        std::string utf8;
    } const want[] = {
        {1, 4, 0xE9, "é"},
        {2, 1, 0x1F363, "🍣"},
        {3, 2, 0xFFFD, "\x80"},
    };
    ASSERT_EQ(c.unconverted.size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        const UnconvertedCharacter& u = c.unconverted[i];
        EXPECT_EQ(u.line, want[i].line) << i;
        EXPECT_EQ(u.column, want[i].column) << i;
        EXPECT_EQ(u.code_point, want[i].code_point) << i;
        EXPECT_EQ(u.utf8, want[i].utf8) << i;
        // Offsets are bytes in the Shift-JIS result, here 3, 6 and 16, and not positions in the
        // UTF-8 text.
        EXPECT_EQ(c.sjis.substr(u.offset, placeholder.size()), placeholder) << i;
    }
}

}  // namespace
}  // namespace kobiran
