#pragma once
// The Shift-JIS texts of the settings row and the status line, each with its
// readable form beside it. settings_texts_test.cpp converts every one back.
#include <array>
#include <cstdint>

namespace kobiran::settings_text {

// --- settings-row labels, printed in red over the status line ---------------
inline constexpr const char* EXIT_MARK = "\x81\x74";                          // 》
inline constexpr const char* ANGLE = "\x8a\x70\x93\x78=%+4d ";               // 角度=%+4d
inline constexpr const char* KANA_HALF = "\x94\xbc\x8a\x70\xb6\xc5  ";       // 半角ｶﾅ
inline constexpr const char* KANA_WIDE = "\x91\x53\x8a\x70\x83\x4a\x83\x69";  // 全角カナ
inline constexpr const char* ALPHA_HALF = "\x94\xbc\x8a\x70" "AB  ";         // 半角AB
inline constexpr const char* ALPHA_WIDE = "\x91\x53\x8a\x70\x82\x60\x82\x61";  // 全角ＡＢ
inline constexpr const char* DIGIT_HALF = "\x94\xbc\x8a\x70" "89  ";          // 半角89
inline constexpr const char* DIGIT_WIDE = "\x91\x53\x8a\x70\x82\x57\x82\x58";  // 全角８９
inline constexpr const char* CHAR_TYPE_CURRENT_LABEL =
    "\x95\xb6\x8e\x9a\x8e\xed:\xb6\xda\xdd\xc4";                              // 文字種:ｶﾚﾝﾄ
inline constexpr const char* CHAR_TYPE = "\x95\xb6\x8e\x9a\x8e\xed:%-2d  ";  // 文字種:%-2d
inline constexpr const char* LAYER_CURRENT_LABEL = "\xda\xb2\xd4:\xb6\xda\xdd\xc4 ";  // ﾚｲﾔ:ｶﾚﾝﾄ
inline constexpr const char* LAYER = "\x83\x8c\x83\x43\x83\x84:%x ";         // レイヤ:%x
inline constexpr const char* LINE_SPACING = "\x8d\x73\x8a\xd4=%-4.1fmm";     // 行間=%-4.1fmm
inline constexpr std::array<const char*, 3> LEADER_LABELS = {
    "\x88\xf8\x8f\x6f:\x93\x5f  ",          // 引出:点
    "\x88\xf8\x8f\x6f:\x96\xee\x88\xf3",    // 引出:矢印
    "\x88\xf8\x8f\x6f:\x93\x5f\xc5\xbc",    // 引出:点ﾅｼ
};
inline constexpr const char* POINT_TYPE = "\x93\x5f\x8e\xed:%d ";  // 点種:%d
inline constexpr const char* LINE_TYPE = "\x90\xfc\x8e\xed:%d ";   // 線種:%d
inline constexpr const char* LINE_COLOR = "\x90\xfc\x90\x46:%d";   // 線色:%d
inline constexpr std::array<const char*, 8> PLACEMENT_LABELS = {
    " .\xd6\xba\x95\xb6\x8e\x9a \x8a\xee\x93\x5f\x8d\xb6\x89\xba ",  //  .ﾖｺ文字 基点左下
    " .\xc0\xc3\x95\xb6\x8e\x9a \x8a\xee\x93\x5f\x8d\xb6\x89\xba ",  //  .ﾀﾃ文字 基点左下
    " \xd6.\xba\x95\xb6\x8e\x9a \x8a\xee\x93\x5f\x92\x86\x89\xba ",  //  ﾖ.ｺ文字 基点中下
    " \xc0.\xc3\x95\xb6\x8e\x9a \x8a\xee\x93\x5f\x92\x86\x89\xba ",  //  ﾀ.ﾃ文字 基点中下
    " \xa5\xd6\xba\x95\xb6\x8e\x9a \x8a\xee\x93\x5f\x8d\xb6\x92\x86 ",  //  ･ﾖｺ文字 基点左中
    " \xa5\xc0\xc3\x95\xb6\x8e\x9a \x8a\xee\x93\x5f\x8d\xb6\x92\x86 ",  //  ･ﾀﾃ文字 基点左中
    " \xd6\xa5\xba\x95\xb6\x8e\x9a \x8a\xee\x93\x5f\x92\x86\x92\x86 ",  //  ﾖ･ｺ文字 基点中中
    " \xc0\xa5\xc3\x95\xb6\x8e\x9a \x8a\xee\x93\x5f\x92\x86\x92\x86 ",  //  ﾀ･ﾃ文字 基点中中
};

// --- the status line --------------------------------------------------------
// ▲ %4d° (%s)  %s  cn:%s ly:%s  d:%-4.1f  (%s)  pn:%d  lt:%d  lc:%d
inline constexpr const char* STATUS_FORMAT =
    "\x81\xa3 %4d\x81\x8b (%s)  %s  cn:%s ly:%s  d:%-4.1f  (%s)  pn:%d  lt:%d  lc:%d";
inline constexpr const char* STATUS_KANA_HALF = "\xb1 ";      // ｱ
inline constexpr const char* STATUS_KANA_WIDE = "\x83\x41";   // ア
inline constexpr const char* STATUS_ALPHA_HALF = "A ";
inline constexpr const char* STATUS_ALPHA_WIDE = "\x82\x60";  // Ａ
inline constexpr const char* STATUS_DIGIT_HALF = "8 ";
inline constexpr const char* STATUS_DIGIT_WIDE = "\x82\x57";  // ８
inline constexpr std::array<const char*, 8> STATUS_PLACEMENTS = {
    ".\xd6\xba",  // .ﾖｺ
    ".\xc0\xc3",  // .ﾀﾃ
    "\xd6.\xba",  // ﾖ.ｺ
    "\xc0.\xc3",  // ﾀ.ﾃ
    "\xa5\xd6\xba",  // ･ﾖｺ
    "\xa5\xc0\xc3",  // ･ﾀﾃ
    "\xd6\xa5\xba",  // ﾖ･ｺ
    "\xc0\xa5\xc3",  // ﾀ･ﾃ
};
inline constexpr std::array<const char*, 3> STATUS_LEADERS = {
    "\x81\x45",  // ・
    "\x81\xa9",  // ←
    "xx",
};

/// The number a layer is shown with by "%x": its 16-bit pattern, so that a
/// negative value from an edited history file stays within four digits
/// ("fffe" for -2) as on the 16-bit machine.
inline unsigned layer_hex_value(std::int16_t layer) { return static_cast<std::uint16_t>(layer); }

}  // namespace kobiran::settings_text
