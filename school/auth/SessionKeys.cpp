// Session keys from libsodium.
#include "school/auth/SessionKeys.h"

#include <sodium.h>

#include <stdexcept>

namespace school {

std::string NewSessionKey() {
    // Calling sodium_init again is harmless: it returns 1 once the library is set up, and only a
    // negative value means failure.
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    char hex[33];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return hex;
}

// No salt goes in, so the same key gives the same text each time. The 32-byte digest becomes 64
// hex digits plus a terminating zero.
std::string SessionKeyHash(const std::string& key) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(key.data()), key.size());
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

}  // namespace school
