// The profile service's secrets, all through libsodium: Argon2id hashes of account
// secrets, tickets from the secure random source and their stored digests, and
// the constant-time check of the shared key the game server presents.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vesko {

class PerfilCrypto {
  public:
    // Starts libsodium; false when it cannot start (the service must not run then).
    static bool init();

    // `fast` lowers the Argon2id cost for tests; the service default is the interactive limits.
    explicit PerfilCrypto(bool fast = false);

    // Argon2id hash string of `secret`; nothing when hashing fails (out of memory).
    std::optional<std::string> hash_secret(std::string_view secret) const;
    // True when `secret` matches `hash`; an empty hash is checked against a dummy so that
    // an unknown user costs the same time as a wrong secret.
    bool verify_secret(const std::string& hash, std::string_view secret) const;

    // 16 random bytes as 32 lowercase hexadecimal digits.
    static std::string new_ticket();
    // 32 random bytes as 64 lowercase hexadecimal digits (the shared key).
    static std::string new_key();
    // Keyless BLAKE2b digest of `text`, 64 hexadecimal digits: how tickets are stored.
    static std::string digest(std::string_view text);
    // Constant-time equality of two texts of the same length; false for different lengths.
    static bool same(std::string_view a, std::string_view b);

  private:
    unsigned long long _ops;
    size_t _mem;
    std::string _dummy;
};

}  // namespace vesko
