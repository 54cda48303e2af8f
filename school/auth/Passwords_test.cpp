// Argon2id hashes, decoy checks, session keys and new passwords.
#include "school/auth/Passwords.h"

#include <gtest/gtest.h>

#include <set>

#include "school/auth/SessionKeys.h"

namespace school {
namespace {

TEST(PasswordHasherTest, TheDefaultCostIsArgon2idWithNineteenMebibytesAndTwoPasses) {
    const PasswordHasher hasher;
    const std::string hash = hasher.Hash("비밀번호 1234");
    // The m field is in KiB: 19 MiB is 19 * 1024 = 19456. Only the prefix is compared, because the
    // salt and hash after it differ on each run.
    EXPECT_TRUE(hash.starts_with("$argon2id$v=19$m=19456,t=2,p=1$")) << hash;
    EXPECT_TRUE(hasher.Verify(hash, "비밀번호 1234"));
    EXPECT_FALSE(hasher.Verify(hash, "비밀번호 1235"));
    EXPECT_FALSE(hasher.NeedsRehash(hash));
}

TEST(PasswordHasherTest, HashesAreSaltedAndBrokenHashesNeverMatch) {
    const PasswordHasher hasher(PasswordCost::TestOnlyMinimum());
    const std::string a = hasher.Hash("same");
    const std::string b = hasher.Hash("same");
    // Each Hash draws its own salt, so equal strings here would mean that the salt is missing or
    // fixed.
    EXPECT_NE(a, b);
    EXPECT_TRUE(hasher.Verify(b, "same"));
    // An empty string, the plain password itself, a hash cut short and one longer than any
    // encoding. The last is turned away by the length check before libsodium sees it.
    for (const std::string& broken :
         {std::string(), std::string("same"), a.substr(0, a.size() - 4), std::string(200, '$')}) {
        EXPECT_FALSE(hasher.Verify(broken, "same")) << broken;
    }
    // The fifth byte is a zero. It must count as part of the password, which would fail if the
    // text were treated as a C string.
    EXPECT_FALSE(hasher.Verify(a, std::string("same\0", 5)));
}

TEST(PasswordHasherTest, AHashOfAnotherCostAsksToBeRedone) {
    const PasswordHasher cheap(PasswordCost::TestOnlyMinimum());
    const PasswordHasher served;
    // The hash carries the minimum cost while this hasher uses the default, so the two differ.
    EXPECT_TRUE(served.NeedsRehash(cheap.Hash("pw")));
    // Both values lie below libsodium's minimum, and the constructor throws before it hashes
    // anything.
    EXPECT_THROW(PasswordHasher(PasswordCost{0, 1024}), std::invalid_argument);
}

TEST(PasswordHasherTest, TheDecoyCheckRunsAndAcceptsNothing) {
    const PasswordHasher hasher(PasswordCost::TestOnlyMinimum());
    EXPECT_NO_THROW(hasher.VerifyNothing("anything"));
}

TEST(SessionKeysTest, KeysAre128RandomBitsAndStoredOnlyAsTheirHash) {
    std::set<std::string> keys;
    for (int i = 0; i < 200; ++i) {
        const std::string key = NewSessionKey();
        // 16 random bytes written as two hex digits each.
        ASSERT_EQ(key.size(), 32u);
        ASSERT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
        keys.insert(key);
    }
    // A set drops duplicates, so a repeated key would leave fewer than 200.
    EXPECT_EQ(keys.size(), 200u);
    const std::string key = *keys.begin();
    EXPECT_EQ(SessionKeyHash(key), SessionKeyHash(key));
    EXPECT_EQ(SessionKeyHash(key).size(), 64u);
    EXPECT_EQ(SessionKeyHash(key).find(key), std::string::npos);
    // The set is sorted, so its first and last keys are two different ones.
    EXPECT_NE(SessionKeyHash(key), SessionKeyHash(*keys.rbegin()));
    // A known value pins the hash: SHA-256 of "abc".
    EXPECT_EQ(SessionKeyHash("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(NewPasswordTest, PasswordsAvoidLookAlikesAndDiffer) {
    std::set<std::string> passwords;
    for (int i = 0; i < 100; ++i) {
        const std::string password = NewPassword();
        ASSERT_EQ(password.size(), 10u);
        ASSERT_EQ(password.find_first_of("0O1lI"), std::string::npos) << password;
        passwords.insert(password);
    }
    // With 32^10 possible passwords, a repeat among 100 is so unlikely that one would point to a
    // broken random source.
    EXPECT_EQ(passwords.size(), 100u);
}

}  // namespace
}  // namespace school
