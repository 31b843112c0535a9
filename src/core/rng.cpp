/*
 * Implements the seeded generator, with range() and real() each built on one raw() step. Adding,
 * dropping or reordering draws changes every later result for a seed.
 */
#include "core/rng.h"

#include <cassert>

namespace vesko {

namespace {

// Advances x through the reference, which is why two calls in a row differ.
uint64_t splitmix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

constexpr uint32_t rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

}  // namespace

Rng::Rng(int64_t seed) {
    uint64_t x = static_cast<uint64_t>(seed);
    const uint64_t a = splitmix64(x);
    const uint64_t b = splitmix64(x);
    _s = {uint32_t(a), uint32_t(a >> 32), uint32_t(b), uint32_t(b >> 32)};
    if (_s[0] == 0 && _s[1] == 0 && _s[2] == 0 && _s[3] == 0) _s[0] = 1;  // xoshiro needs a non-zero state
}

uint32_t Rng::raw() {
    const uint32_t result = rotl(_s[1] * 5, 7) * 9;
    // Must be taken before _s[1] is mixed below.
    const uint32_t t = _s[1] << 9;
    _s[2] ^= _s[0];
    _s[3] ^= _s[1];
    _s[1] ^= _s[2];
    _s[0] ^= _s[3];
    _s[2] ^= t;
    _s[3] = rotl(_s[3], 11);
    return result;
}

int64_t Rng::range(int64_t a, int64_t b) {
    assert(a <= b && uint64_t(b - a) <= 0xFFFFFFFFULL);
    const uint64_t span = uint64_t(b - a) + 1;
    // For range(1, 6), a raw value of 2^31 gives 6 * 2^31 >> 32 = 3, hence 4.
    return a + int64_t((uint64_t(raw()) * span) >> 32);
}

double Rng::real() {
    return double(raw()) * (1.0 / 4294967296.0);
}

}  // namespace vesko
