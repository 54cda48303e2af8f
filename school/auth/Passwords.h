// Password hashing with Argon2id (libsodium) and fresh pupil passwords.
#pragma once

#include <cstdint>
#include <string>

namespace school {

// Argon2id's cost. The default is the least a served database may use: 19 MiB and 2 passes.
struct PasswordCost {
    uint64_t Passes = 2;
    size_t MemoryBytes = size_t{19} << 20;

    // The cheapest libsodium allows; for tests that sign in many times, never for a service.
    static PasswordCost TestOnlyMinimum();
};

class PasswordHasher {
public:
    explicit PasswordHasher(PasswordCost cost = {});

    // An encoded Argon2id string (algorithm, cost, salt and hash), safe to store.
    std::string Hash(const std::string& password) const;
    // Constant-time check of `password` against an encoded hash.
    bool Verify(const std::string& encodedHash, const std::string& password) const;
    // The same work as a Verify of a real account, for a login id that has none: a failed login
    // then takes as long whether or not the id exists.
    void VerifyNothing(const std::string& password) const;
    // True when a stored hash was made with a cost other than this hasher's, so that it can be
    // replaced after the next good login.
    bool NeedsRehash(const std::string& encodedHash) const;

    const PasswordCost& Cost() const { return _cost; }

private:
    PasswordCost _cost;
    std::string _decoy;
};

// A new password for a pupil: ten characters from an alphabet without look-alikes (no 0/O, 1/l/I),
// about 50 bits from libsodium's random source.
std::string NewPassword();

}  // namespace school
