// Login throttling on a hand-driven clock.
#include "school/auth/LoginThrottle.h"

#include <gtest/gtest.h>

namespace school {
namespace {

class LoginThrottleTest : public ::testing::Test {
protected:
    void FailTimes(int count, const std::string& id = "kim", const std::string& address = "10.0.0.1") {
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(_throttle.Allowed(id, address)) << "failure " << i;
            _throttle.Failed(id, address);
        }
    }

    // Seconds the login id stays locked from now, found by stepping the clock.
    int64_t LockedFor(const std::string& id = "kim", const std::string& address = "10.0.0.1") {
        int64_t waited = 0;
        while (!_throttle.Allowed(id, address)) {
            _clock.Advance(1);
            ++waited;
        }
        return waited;
    }

    ManualClock _clock;
    LoginThrottle _throttle{_clock};
};

TEST_F(LoginThrottleTest, FiveFailuresInARowLockForADelayThatDoublesUpToFifteenMinutes) {
    FailTimes(4);
    EXPECT_TRUE(_throttle.Allowed("kim", "10.0.0.1"));
    _throttle.Failed("kim", "10.0.0.1");
    std::vector<int64_t> delays;
    for (int i = 0; i < 12; ++i) {
        delays.push_back(LockedFor());
        _throttle.Failed("kim", "10.0.0.1");
    }
    EXPECT_EQ(delays, (std::vector<int64_t>{1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 900, 900}));
}

TEST_F(LoginThrottleTest, ALockedIdIsRefusedFromAnyAddressAndOthersAreNot) {
    FailTimes(5);
    EXPECT_FALSE(_throttle.Allowed("kim", "10.0.0.1"));
    EXPECT_FALSE(_throttle.Allowed("kim", "10.0.0.2"));
    EXPECT_TRUE(_throttle.Allowed("lee", "10.0.0.2"));
}

TEST_F(LoginThrottleTest, ASuccessEndsTheRun) {
    FailTimes(5);
    LockedFor();
    _throttle.Succeeded("kim", "10.0.0.1");
    FailTimes(4);
    EXPECT_TRUE(_throttle.Allowed("kim", "10.0.0.1"));
}

TEST_F(LoginThrottleTest, TwentyFailuresFromOneAddressLockItForEveryId) {
    for (int i = 0; i < 20; ++i) FailTimes(1, "id" + std::to_string(i));
    EXPECT_FALSE(_throttle.Allowed("someone-else", "10.0.0.1"));
    EXPECT_TRUE(_throttle.Allowed("someone-else", "10.0.0.9"));
    EXPECT_EQ(LockedFor("someone-else"), 1);
    _throttle.Failed("id20", "10.0.0.1");
    EXPECT_EQ(LockedFor("someone-else"), 2);
}

TEST_F(LoginThrottleTest, AnAccountTakesAtMostAHundredFailuresAnHour) {
    // Failures spread out so that the doubling never locks: 5 in a row, then a good login.
    int failures = 0;
    while (failures < 100) {
        for (int i = 0; i < 4 && failures < 100; ++i, ++failures) {
            ASSERT_TRUE(_throttle.Allowed("kim", "10.0.0." + std::to_string(failures % 200)));
            _throttle.Failed("kim", "10.0.0." + std::to_string(failures % 200));
            _clock.Advance(1);
        }
        _throttle.Succeeded("kim", "10.0.1.1");
    }
    EXPECT_FALSE(_throttle.Allowed("kim", "10.0.1.1"));
    // Open again once the first failure of the hour has left the hour.
    EXPECT_EQ(LockedFor("kim", "10.0.1.1"), 3600 - 100);
}

TEST_F(LoginThrottleTest, ManyMadeUpIdsDoNotGrowWithoutEnd) {
    for (int i = 0; i < 12000; ++i) {
        _throttle.Failed("made-up-" + std::to_string(i),
                         "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250));
    }
    _clock.Advance(7200);
    _throttle.Failed("one-more", "10.9.9.9");
    // Pruned entries lock nothing: every old id is free again.
    EXPECT_TRUE(_throttle.Allowed("made-up-1", "10.0.0.1"));
}

}  // namespace
}  // namespace school
