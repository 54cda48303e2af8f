// The service's sense of time: the wall clock when serving, a hand-driven one in tests.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace school {

class Clock {
public:
    virtual ~Clock() = default;
    // Unix time in seconds.
    virtual int64_t Now() const = 0;
};

class SystemClock : public Clock {
public:
    int64_t Now() const override;
};

// Time that moves only when a test moves it.
class ManualClock : public Clock {
public:
    explicit ManualClock(int64_t start = 1'767'225'600) : _now(start) {}  // 2026-01-01 00:00 UTC
    int64_t Now() const override { return _now.load(); }
    void Advance(int64_t seconds) { _now += seconds; }

private:
    std::atomic<int64_t> _now;
};

// The local calendar day of a Unix time, as YYYY-MM-DD.
std::string LocalDay(int64_t unixTime);
// The local day `days` after (or before) the day of `unixTime`.
std::string LocalDayOffset(int64_t unixTime, int32_t days);
// Monday of the local week that holds `unixTime`, as YYYY-MM-DD.
std::string LocalWeekStart(int64_t unixTime);

}  // namespace school
