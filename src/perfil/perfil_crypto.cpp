/*
 * Wraps libsodium so that the rest of the service handles secrets, tickets and keys only as text:
 * hexadecimal digits or an Argon2id hash string. init has to succeed before an object is built,
 * because the constructor already draws random bytes and hashes them.
 */
#include "perfil/perfil_crypto.h"

#include <sodium.h>

#include <vector>

namespace vesko {

namespace {

// sodium_bin2hex also writes a terminating NUL, so the buffer is one longer and that byte is
// dropped: 32 bytes need 65 characters and return 64.
std::string to_hex(const unsigned char* data, size_t size) {
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), data, size);
    out.pop_back();
    return out;
}

std::string random_hex(size_t bytes) {
    std::vector<unsigned char> buf(bytes);
    randombytes_buf(buf.data(), buf.size());
    std::string out = to_hex(buf.data(), buf.size());
    sodium_memzero(buf.data(), buf.size());
    return out;
}

}  // namespace

bool PerfilCrypto::init() {
    return sodium_init() >= 0;
}

PerfilCrypto::PerfilCrypto(bool fast)
    : _ops(fast ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE),
      _mem(fast ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE) {
    // Hashed with the same limits as real secrets, so checking against it costs the same.
    _dummy = hash_secret(random_hex(32)).value_or("");
}

std::optional<std::string> PerfilCrypto::hash_secret(std::string_view secret) const {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, secret.data(), secret.size(), _ops, _mem, crypto_pwhash_ALG_ARGON2ID13) !=
        0)
        return std::nullopt;
    return std::string(out);
}

bool PerfilCrypto::verify_secret(const std::string& hash, std::string_view secret) const {
    const std::string& h = hash.empty() ? _dummy : hash;
    if (h.empty()) return false;
    const bool match = crypto_pwhash_str_verify(h.c_str(), secret.data(), secret.size()) == 0;
    // A match against the dummy never counts as success.
    return match && !hash.empty();
}

std::string PerfilCrypto::new_ticket() {
    return random_hex(16);
}

std::string PerfilCrypto::new_key() {
    return random_hex(32);
}

std::string PerfilCrypto::digest(std::string_view text) {
    unsigned char out[crypto_generichash_BYTES];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                       nullptr, 0);
    return to_hex(out, sizeof out);
}

bool PerfilCrypto::same(std::string_view a, std::string_view b) {
    // The sizes are compared first because sodium_memcmp reads a.size() bytes from both.
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace vesko
