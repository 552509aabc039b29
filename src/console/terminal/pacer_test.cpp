#include "console/terminal/pacer.h"

#include <gtest/gtest.h>

namespace kobiran {
namespace {

TEST(Pacer, LetsOneHappeningThroughPerPeriod) {
    struct Step {
        std::int64_t now_ms;
        bool due;
        bool happens;  // the caller lets it happen when due
    };
    const Step steps[] = {
        {1000, true, true},                         // the first time
        {1000, false, true},                        // at once again: not yet
        {1015, false, true},  {1016, true, true},   // a whole period later
        {1020, false, false}, {1040, true, false},  // due, but nothing happened: still due
        {1041, true, true},   {1000, true, true},   // the clock went back: never stuck
    };
    Pacer pacer(16);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.now_ms);
        EXPECT_EQ(pacer.due(step.now_ms), step.due);
        if (step.due && step.happens) pacer.happened(step.now_ms);
    }
}

}  // namespace
}  // namespace kobiran
