/*
 * Decodes the byte-escaped Shift-JIS names and the notice to UTF-8 and compares them with readable
 * literals, so that a mistyped byte or two swapped names make the test fail.
 */
#include "compose/dictionary_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "dos/cp932.h"

namespace kobiran {
namespace {

TEST(DictionaryTexts, EveryShiftJisTextReadsAsWritten) {
    const char* const names[INDEX_ENTRY_COUNT] = {"あ", "か", "さ", "た", "な",   "は",
                                                  "ま", "や", "ら", "わ", "室名", "図名"};
    for (int i = 0; i < INDEX_ENTRY_COUNT; ++i)
        EXPECT_EQ(cp932_to_utf8(INDEX_NAMES[static_cast<std::size_t>(i)]), names[i]) << i;
    EXPECT_EQ(cp932_to_utf8(NO_HEADER_NOTICE), "辞書に「/」で始まる項目行がありません");
}

}  // namespace
}  // namespace kobiran
