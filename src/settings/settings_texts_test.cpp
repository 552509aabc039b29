/*
 * Decodes the Shift-JIS constants of the settings row and status line and compares them with
 * readable UTF-8 text. The constants are written as hex escapes, where a wrong byte is hard to see
 * by eye. One table pairs each constant with its expected text, and a single loop checks them.
 */
#include "settings/settings_texts.h"

#include <gtest/gtest.h>

#include "dos/cp932.h"

namespace kobiran {
namespace {

// Format strings are compared unexpanded, so their % conversions must match too.
struct Text {
    const char* sjis;
    const char* readable;
};

// Trailing blanks count: "半角ｶﾅ  " is padded to the eight bytes of "全角カナ", so either label covers
// the other when the mode is switched. Array elements are listed by index, so a label added to an
// array needs its own row here.
TEST(SettingsTexts, EveryShiftJisTextReadsAsWritten) {
    namespace t = settings_text;
    const Text texts[] = {
        {t::EXIT_MARK, "》"},
        {t::ANGLE, "角度=%+4d "},
        {t::KANA_HALF, "半角ｶﾅ  "},
        {t::KANA_WIDE, "全角カナ"},
        {t::ALPHA_HALF, "半角AB  "},
        {t::ALPHA_WIDE, "全角ＡＢ"},
        {t::DIGIT_HALF, "半角89  "},
        {t::DIGIT_WIDE, "全角８９"},
        {t::CHAR_TYPE_CURRENT_LABEL, "文字種:ｶﾚﾝﾄ"},
        {t::CHAR_TYPE, "文字種:%-2d  "},
        {t::LAYER_CURRENT_LABEL, "ﾚｲﾔ:ｶﾚﾝﾄ "},
        {t::LAYER, "レイヤ:%x "},
        {t::LINE_SPACING, "行間=%-4.1fmm"},
        {t::LEADER_LABELS[0], "引出:点  "},
        {t::LEADER_LABELS[1], "引出:矢印"},
        {t::LEADER_LABELS[2], "引出:点ﾅｼ"},
        {t::POINT_TYPE, "点種:%d "},
        {t::LINE_TYPE, "線種:%d "},
        {t::LINE_COLOR, "線色:%d"},
        {t::PLACEMENT_LABELS[0], " .ﾖｺ文字 基点左下 "},
        {t::PLACEMENT_LABELS[1], " .ﾀﾃ文字 基点左下 "},
        {t::PLACEMENT_LABELS[2], " ﾖ.ｺ文字 基点中下 "},
        {t::PLACEMENT_LABELS[3], " ﾀ.ﾃ文字 基点中下 "},
        {t::PLACEMENT_LABELS[4], " ･ﾖｺ文字 基点左中 "},
        {t::PLACEMENT_LABELS[5], " ･ﾀﾃ文字 基点左中 "},
        {t::PLACEMENT_LABELS[6], " ﾖ･ｺ文字 基点中中 "},
        {t::PLACEMENT_LABELS[7], " ﾀ･ﾃ文字 基点中中 "},
        {t::STATUS_FORMAT, "▲ %4d° (%s)  %s  cn:%s ly:%s  d:%-4.1f  (%s)  pn:%d  lt:%d  lc:%d"},
        {t::STATUS_KANA_HALF, "ｱ "},
        {t::STATUS_KANA_WIDE, "ア"},
        {t::STATUS_ALPHA_HALF, "A "},
        {t::STATUS_ALPHA_WIDE, "Ａ"},
        {t::STATUS_DIGIT_HALF, "8 "},
        {t::STATUS_DIGIT_WIDE, "８"},
        {t::STATUS_PLACEMENTS[0], ".ﾖｺ"},
        {t::STATUS_PLACEMENTS[1], ".ﾀﾃ"},
        {t::STATUS_PLACEMENTS[2], "ﾖ.ｺ"},
        {t::STATUS_PLACEMENTS[3], "ﾀ.ﾃ"},
        {t::STATUS_PLACEMENTS[4], "･ﾖｺ"},
        {t::STATUS_PLACEMENTS[5], "･ﾀﾃ"},
        {t::STATUS_PLACEMENTS[6], "ﾖ･ｺ"},
        {t::STATUS_PLACEMENTS[7], "ﾀ･ﾃ"},
        {t::STATUS_LEADERS[0], "・"},
        {t::STATUS_LEADERS[1], "←"},
        {t::STATUS_LEADERS[2], "xx"},
    };
    // EXPECT rather than ASSERT lets the loop go on, so one run reports every text that differs,
    // each named by its readable form.
    for (const auto& text : texts) EXPECT_EQ(cp932_to_utf8(text.sjis), text.readable) << text.readable;
}

}  // namespace
}  // namespace kobiran
