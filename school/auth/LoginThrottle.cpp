// Login throttling by login id and by client address.
#include "school/auth/LoginThrottle.h"

#include <algorithm>

namespace school {
namespace {

constexpr int64_t Hour = 3600;
// Past this many tracked ids or addresses, entries that lock nothing any more are dropped, so a
// flood of made-up ids cannot grow the tables without end.
constexpr size_t PruneAbove = 10000;

}  // namespace

LoginThrottle::LoginThrottle(const Clock& clock, ThrottleLimits limits) : _clock(clock), _limits(limits) {}

// Looks entries up with find, so asking about an unknown id or address adds nothing to the tables.
// A lock ends at LockedUntil itself: in that very second the attempt is allowed again.
bool LoginThrottle::Allowed(const std::string& loginId, const std::string& address) {
    const int64_t now = _clock.Now();
    std::lock_guard lock(_mutex);
    const auto account = _accounts.find(loginId);
    if (account != _accounts.end() && now < account->second.LockedUntil) return false;
    const auto from = _addresses.find(address);
    if (from != _addresses.end() && now < from->second.LockedUntil) return false;
    return true;
}

// Called with _mutex held. Counts one more failure in the run and, from the threshold on, sets the
// lock.
void LoginThrottle::Fail(Entry& entry, int32_t threshold, int64_t now) const {
    ++entry.Run;
    entry.LastFailure = now;
    if (entry.Run >= threshold) {
        // With the default limits, the 5th failure of an id gives 0 doublings and 1 second, the
        // 8th gives 8 seconds, and the 15th gives 1024, cut to 900. The cap of 30 keeps the shift
        // within 64 bits however long the run grows.
        const int32_t doublings = std::min(entry.Run - threshold, 30);
        const int64_t delay = std::min(_limits.FirstDelay << doublings, _limits.MaxDelay);
        // Never shortens a lock: one set by the hourly limit may reach further than this delay.
        entry.LockedUntil = std::max(entry.LockedUntil, now + delay);
    }
}

void LoginThrottle::Failed(const std::string& loginId, const std::string& address) {
    const int64_t now = _clock.Now();
    std::lock_guard lock(_mutex);
    // Runs before the reference to the account's entry is taken, since pruning could erase that
    // entry and leave the reference dangling.
    if ((_accounts.size() > PruneAbove || _addresses.size() > PruneAbove) && now >= _lastPrune + 60) Prune(now);

    Entry& account = _accounts[loginId];
    Fail(account, _limits.AccountRun, now);
    account.HourFailures.push_back(now);
    // Times are appended in order, so the oldest stand in front. A failure exactly 3600 seconds
    // old no longer counts.
    while (!account.HourFailures.empty() && account.HourFailures.front() <= now - Hour) {
        account.HourFailures.pop_front();
    }
    // With the default 100, failures at seconds 0 to 99 lock the id until second 3600.
    if (static_cast<int32_t>(account.HourFailures.size()) >= _limits.AccountFailuresPerHour) {
        // Locked until the oldest failure of the hour falls out of it.
        account.LockedUntil = std::max(account.LockedUntil, account.HourFailures.front() + Hour);
    }
    Fail(_addresses[address], _limits.AddressRun, now);
}

void LoginThrottle::Succeeded(const std::string& loginId, const std::string& address) {
    std::lock_guard lock(_mutex);
    if (const auto account = _accounts.find(loginId); account != _accounts.end()) {
        // Only the run restarts; the hourly failures stay, so good logins in between cannot reset
        // that limit.
        account->second.Run = 0;
        if (account->second.HourFailures.empty()) _accounts.erase(account);
    }
    _addresses.erase(address);
}

// Called with _mutex held. An entry goes only when its lock is over and its last failure is an
// hour old, so no failure that still counts towards the hourly limit is lost. Its run is forgotten
// with it.
void LoginThrottle::Prune(int64_t now) {
    _lastPrune = now;
    for (auto* table : {&_accounts, &_addresses}) {
        std::erase_if(*table, [now](const auto& item) {
            const Entry& entry = item.second;
            return now >= entry.LockedUntil && entry.LastFailure <= now - Hour;
        });
    }
}

}  // namespace school
