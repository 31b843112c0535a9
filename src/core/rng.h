// The one random generator of the rules and the bots.
//
// Algorithm (fixed; matches replay only against this exact generator):
//   state:  xoshiro128** (four 32-bit words), seeded by running SplitMix64 on the
//           64-bit seed twice and splitting each output into low and high words.
//   raw():  one xoshiro128** step, a full 32-bit number (every bit usable).
//   range(a, b): a + floor(raw() * (b - a + 1) / 2^32), exactly one raw draw.
//   real(): raw() / 2^32, exactly one raw draw, in [0, 1).
//   shuffle: Fisher-Yates from the last index down to 1, j = range(0, i).
// No std distribution or std::shuffle is used: their results differ between
// standard libraries, and every client must replay what the server played.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace vesko {

class Rng {
  public:
    explicit Rng(int64_t seed = 0);

    // A raw unsigned 32-bit number.
    uint32_t raw();
    // A whole number in the closed range [a, b]; requires a <= b and b - a < 2^32.
    int64_t range(int64_t a, int64_t b);
    // A real in [0, 1).
    double real();
    // An index into a list of `size` elements (size > 0): range(0, size - 1).
    std::size_t index(std::size_t size) { return static_cast<std::size_t>(range(0, int64_t(size) - 1)); }

    // Fisher-Yates in place; a list of one or no element draws nothing.
    template <class T>
    void shuffle(std::vector<T>& list) {
        for (std::size_t i = list.size(); i-- > 1;) {
            const std::size_t j = static_cast<std::size_t>(range(0, int64_t(i)));
            std::swap(list[i], list[j]);
        }
    }

    bool operator==(const Rng&) const = default;

  private:
    std::array<uint32_t, 4> _s{};
};

}  // namespace vesko
