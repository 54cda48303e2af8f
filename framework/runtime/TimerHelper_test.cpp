// The interval ticker and the one-unit linear approach.
#include "framework/runtime/TimerHelper.h"

#include <gtest/gtest.h>

namespace K7v {
namespace {

// Feeds both helpers hand-picked steps and checks the state they carry from one call to the next.
TEST(TimerHelper, ReportsOnlyWhenTheSumPassesTheIntervalAndKeepsTheRemainder) {
    TimerHelper timer(1.0f);
    EXPECT_FALSE(timer.Update(0.5f));
    EXPECT_FALSE(timer.Update(0.5f)) << "exactly the interval is not enough";
    EXPECT_TRUE(timer.Update(0.25f));
    EXPECT_FALSE(timer.Update(0.5f));
    EXPECT_TRUE(timer.Update(0.5f)) << "0.25 was kept from the last interval";
    // 0.25 + 3.5 = 3.75 passes three intervals but reports a single tick, keeping 0.75.
    EXPECT_TRUE(timer.Update(3.5f));
    EXPECT_FALSE(timer.Update(0.2f)) << "a long step keeps only the remainder (0.75)";
    EXPECT_TRUE(timer.Update(0.1f));
}

TEST(LerpHelper, ApproachesTheTargetOverOneUnitAndStaysThere) {
    LerpHelper lerp;
    lerp.SetTarget(10.0f, 20.0f);
    EXPECT_FLOAT_EQ(lerp.Lerp(0.25f), 12.5f);
    EXPECT_FLOAT_EQ(lerp.Value, 12.5f);
    EXPECT_FLOAT_EQ(lerp.Lerp(0.5f), 17.5f);
    EXPECT_FLOAT_EQ(lerp.Lerp(5.0f), 20.0f);
    // Progress was clamped to 1 by the step of 5, so going back 0.5 lands halfway, at 15.
    EXPECT_FLOAT_EQ(lerp.Lerp(-0.5f), 15.0f);
    lerp.SetTarget(20.0f, 0.0f);
    // A new target restarts progress, so a zero step returns the start value.
    EXPECT_FLOAT_EQ(lerp.Lerp(0.0f), 20.0f);
    EXPECT_FLOAT_EQ(lerp.Lerp(1.0f), 0.0f);
}

}  // namespace
}  // namespace K7v
