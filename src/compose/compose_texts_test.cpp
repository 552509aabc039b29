/*
 * Decodes the label's raw Shift-JIS bytes and compares them with the same text typed as UTF-8, so
 * a mistyped escape fails.
 */
#include "compose/compose_texts.h"

#include <gtest/gtest.h>

#include "dos/cp932.h"

namespace kobiran {
namespace {

TEST(ComposeTexts, ShiftJisBytesReadAsTheirText) {
    struct Case {
        std::string_view sjis;
        const char* utf8;
    };
    const Case cases[] = {
        {INPUT_LINE_LABEL, "文字入力："},
    };
    for (const Case& c : cases) EXPECT_EQ(cp932_to_utf8(c.sjis), c.utf8);
}

}  // namespace
}  // namespace kobiran
