// Argon2id through libsodium's crypto_pwhash_str.
#include "school/auth/Passwords.h"

#include <sodium.h>

#include <stdexcept>

namespace school {
namespace {

void InitSodium() {
    // The static is initialised once even when threads arrive together. sodium_init returns 1 when
    // the library is already set up, so only a negative result is a failure.
    static const int status = sodium_init();
    if (status < 0) throw std::runtime_error("libsodium could not be initialised");
}

}  // namespace

PasswordCost PasswordCost::TestOnlyMinimum() {
    return PasswordCost{crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

PasswordHasher::PasswordHasher(PasswordCost cost) : _cost(cost) {
    InitSodium();
    // Checked before the decoy is made, since Hash below already runs at this cost.
    if (_cost.Passes < crypto_pwhash_OPSLIMIT_MIN || _cost.MemoryBytes < crypto_pwhash_MEMLIMIT_MIN) {
        throw std::invalid_argument("password cost below what Argon2id allows");
    }
    // The decoy is a hash of a random password nobody knows, made at the same cost as real ones.
    char secret[33];
    // 16 bytes become 32 hex digits, and the terminating zero fills the 33rd place of the text
    // buffer.
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    sodium_bin2hex(secret, sizeof secret, bytes, sizeof bytes);
    _decoy = Hash(secret);
    sodium_memzero(secret, sizeof secret);
}

std::string PasswordHasher::Hash(const std::string& password) const {
    char encoded[crypto_pwhash_STRBYTES];
    // libsodium draws a fresh salt on each call, so equal passwords give different strings. The
    // length is passed along, so a zero byte inside a password counts.
    if (crypto_pwhash_str_alg(encoded, password.data(), password.size(), _cost.Passes, _cost.MemoryBytes,
                              crypto_pwhash_ALG_ARGON2ID13) != 0) {
        throw std::runtime_error("out of memory while hashing a password");
    }
    return encoded;
}

bool PasswordHasher::Verify(const std::string& encodedHash, const std::string& password) const {
    // A genuine encoding fits in crypto_pwhash_STRBYTES together with its terminating zero, so a
    // longer string cannot match.
    if (encodedHash.size() >= crypto_pwhash_STRBYTES) return false;
    // The cost is read from the encoded string and not from _cost, so hashes made at another cost
    // still verify.
    return crypto_pwhash_str_verify(encodedHash.c_str(), password.data(), password.size()) == 0;
}

void PasswordHasher::VerifyNothing(const std::string& password) const {
    (void)Verify(_decoy, password);
}

bool PasswordHasher::NeedsRehash(const std::string& encodedHash) const {
    // The call also returns non-zero for a string it cannot parse, so a malformed hash counts as
    // needing a new one.
    return crypto_pwhash_str_needs_rehash(encodedHash.c_str(), _cost.Passes, _cost.MemoryBytes) != 0;
}

std::string NewPassword() {
    InitSodium();
    static constexpr char Alphabet[] = "abcdefghijkmnpqrstuvwxyz23456789";  // 32 letters and digits
    std::string password;
    // sizeof counts the terminating zero, hence the - 1: the index runs from 0 to 31, each equally
    // likely.
    for (int i = 0; i < 10; ++i) password += Alphabet[randombytes_uniform(sizeof Alphabet - 1)];
    return password;
}

}  // namespace school
