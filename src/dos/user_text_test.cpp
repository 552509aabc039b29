/*
 * Checks that UTF-8 written to a captured stream arrives unchanged and in order, with an empty
 * write adding nothing.
 */
#include "dos/user_text.h"

#include <gtest/gtest.h>

#include "captured_stream.h"

namespace kobiran {
namespace {

TEST(UserText, AFileOrAPipeGetsTheUtf8BytesAsTheyAre) {
    CapturedStream out;
    write_utf8(out.stream(), "室名.TWD: 1 section\n");
    write_utf8(out.stream(), "");
    write_utf8(out.stream(), "①\n");
    EXPECT_EQ(out.text(), "室名.TWD: 1 section\n①\n");
}

}  // namespace
}  // namespace kobiran
