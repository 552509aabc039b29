/*
 * Checks by table that cmd_quoted_value doubles a run of backslashes at the end of a name, while
 * inner backslashes, spaces, &, ^ and % come through unchanged.
 */
#include "dos/command_interpreter.h"

#include <gtest/gtest.h>

namespace kobiran {
namespace {

TEST(CmdQuotedValue, TrailingBackslashesAreDoubledForTheClosingQuote) {
    struct Case {
        const char* name;
        const char* value;
    } const cases[] = {
        {"C:\\Program Files\\a & b\\x^y.TWD", "C:\\Program Files\\a & b\\x^y.TWD"},
        {"C:\\dir\\", "C:\\dir\\\\"},
        {"\\\\", "\\\\\\\\"},
        {"100%PATH%", "100%PATH%"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(cmd_quoted_value(c.name), c.value) << c.name;
}

}  // namespace
}  // namespace kobiran
