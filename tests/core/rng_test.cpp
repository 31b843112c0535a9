/*
 * Exercises the generator through replay: two instances from the same seed are driven by different
 * calls and then compared, so equality proves that both consumed the same amount of raw output.
 * Other tests compare raw output with constants and sample the bounded draws for limits and
 * spread.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "core/rng.h"

using vesko::Rng;

// Pins the algorithm: a change of generator changes every match and every replay.
TEST(Rng, FirstOutputsOfAFixedSeedArePinned) {
    Rng r(42);
    const std::vector<uint32_t> expected = {1776835114u, 4165204688u, 17111135u,   2317295270u,
                                            2792088233u, 2554630222u, 2940343271u, 2244566231u};
    std::vector<uint32_t> got;
    for (std::size_t i = 0; i < expected.size(); ++i) got.push_back(r.raw());
    EXPECT_EQ(got, expected);

    Rng z(0), neg(-1);
    EXPECT_EQ(z.raw(), 3737715805u);
    EXPECT_EQ(neg.raw(), 477689756u);
}

TEST(Rng, EachDrawTakesExactlyOneRawNumber) {
    Rng a(7), b(7);
    a.range(0, 36);
    a.real();
    a.index(5);
    for (int i = 0; i < 3; ++i) b.raw();
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.raw(), b.raw());
}

TEST(Rng, RangeAndRealStayInBounds) {
    Rng r(123);
    std::vector<int> seen(7, 0);
    for (int i = 0; i < 20000; ++i) {
        const auto v = r.range(-3, 3);
        ASSERT_GE(v, -3);
        ASSERT_LE(v, 3);
        ++seen[v + 3];
        const double x = r.real();
        ASSERT_GE(x, 0.0);
        ASSERT_LT(x, 1.0);
    }
    // 20000 draws over seven values average about 2857 each, so the floor of 2500 leaves room for
    // chance.
    for (int k : seen) EXPECT_GT(k, 2500);  // every value comes up, roughly evenly
    EXPECT_EQ(r.range(5, 5), 5);
    EXPECT_EQ(Rng(1).range(0, 0xFFFFFFFFLL), Rng(1).raw());  // the full 32-bit span maps raw to itself
}

TEST(Rng, ShuffleIsFisherYatesFromTheEnd) {
    std::vector<int> v(10);
    std::iota(v.begin(), v.end(), 0);
    Rng r(9), manual(9);
    r.shuffle(v);
    std::vector<int> w(10);
    std::iota(w.begin(), w.end(), 0);
    // The upper bound i is included, so an element may stay where it is, and stopping at 1 gives
    // nine draws for ten elements.
    for (std::size_t i = w.size() - 1; i >= 1; --i) std::swap(w[i], w[manual.range(0, int64_t(i))]);
    EXPECT_EQ(v, w);
    EXPECT_EQ(r, manual);

    std::vector<int> one = {1}, none;
    Rng q(3), untouched(3);
    q.shuffle(one);
    q.shuffle(none);
    EXPECT_EQ(q, untouched);  // one or no element draws nothing
}
