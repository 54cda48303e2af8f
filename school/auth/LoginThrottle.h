// Login throttling: failures in a row lock an account (or a client address) for a delay that
// doubles with each further failure, and an account takes at most so many failures an hour.
//
// A refused attempt is answered at once, before any password is hashed, so a locked account
// costs an attacker's requests nothing and costs the service nothing either. Unknown login ids
// are throttled exactly like real ones: the answer never tells which ids exist.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

#include "school/auth/Clock.h"

namespace school {

struct ThrottleLimits {
    int32_t AccountRun = 5;      // failures in a row for one login id before it locks
    int32_t AddressRun = 20;     // failures in a row from one client address before it locks
    int64_t FirstDelay = 1;      // seconds; doubles with every further failure
    int64_t MaxDelay = 15 * 60;  // the delay never grows past this
    int32_t AccountFailuresPerHour = 100;
};

class LoginThrottle {
public:
    explicit LoginThrottle(const Clock& clock, ThrottleLimits limits = {});

    // False while either the login id or the address is locked: refuse without checking.
    bool Allowed(const std::string& loginId, const std::string& address);
    void Failed(const std::string& loginId, const std::string& address);
    // A good password ends the runs of failures of the login id and of the address: a school's
    // pupils share one address behind its router, and one pupil's typos must not lock them all.
    // The hourly count of the login id stays.
    void Succeeded(const std::string& loginId, const std::string& address);

private:
    struct Entry {
        int32_t Run = 0;
        int64_t LockedUntil = 0;
        int64_t LastFailure = 0;
        std::deque<int64_t> HourFailures;  // accounts only
    };

    void Fail(Entry& entry, int32_t threshold, int64_t now) const;
    void Prune(int64_t now);

    const Clock& _clock;
    ThrottleLimits _limits;
    std::mutex _mutex;
    std::unordered_map<std::string, Entry> _accounts;
    std::unordered_map<std::string, Entry> _addresses;
    int64_t _lastPrune = 0;  // pruning walks every entry: at most once a minute
};

}  // namespace school
