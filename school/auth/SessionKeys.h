// Session keys: 128 random bits handed to the game as hex, kept by the service only as a hash.
#pragma once

#include <string>

namespace school {

// 32 lower-case hex digits from libsodium's random source.
std::string NewSessionKey();
// SHA-256 of the key, hex: what the store keeps. A stolen database then opens no session.
std::string SessionKeyHash(const std::string& key);

}  // namespace school
