// Seedable random numbers: floats in a closed range, integers in a half-open range, and the same
// sequence for the same seed.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "platform/core/random.h"
#include "platform/core/services.h"
#include "support/engine_test_support.h"

namespace tf::test {
namespace {

struct FloatRange {
    float lo, hi;
    friend void PrintTo(const FloatRange& r, std::ostream* os) { *os << r.lo << " to " << r.hi; }
};

class EngineFloatRangeTest : public ::testing::TestWithParam<FloatRange> {};

TEST_P(EngineFloatRangeTest, FloatsStayWithinBothEnds) {
    const FloatRange r = GetParam();
    Random rnd(7);
    float lowest = r.hi, highest = r.lo;
    for (int i = 0; i < 200000; ++i) {
        const float v = rnd.range(r.lo, r.hi);
        ASSERT_GE(v, r.lo) << "draw " << i;
        ASSERT_LE(v, r.hi) << "draw " << i;
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    // The draws spread over the whole range.
    const float width = r.hi - r.lo;
    EXPECT_LE(lowest - r.lo, width * 0.001f);
    EXPECT_LE(r.hi - highest, width * 0.001f);
}

// Spawn heights, long-tile heights, a range across zero whose width is not exact in floats.
INSTANTIATE_TEST_SUITE_P(Ranges, EngineFloatRangeTest,
                         ::testing::Values(FloatRange{0, 1}, FloatRange{-5, 10}, FloatRange{1.75f, 3},
                                           FloatRange{-12.0759401f, 11.1355686f}, FloatRange{-0.1f, 0.7f}));

TEST(EngineRandomTest, BothEndsOfAFloatRangeAreDrawn) {
    // A range two floats wide: the ends and the one float between are all a draw can give.
    const float lo = 1;
    const float mid = std::nextafter(lo, 2.f);
    const float hi = std::nextafter(mid, 2.f);
    Random rnd(3);
    int seen[3] = {0, 0, 0};
    for (int i = 0; i < 1000; ++i) {
        const float v = rnd.range(lo, hi);
        ASSERT_TRUE(v == lo || v == mid || v == hi) << v;
        ++seen[v == lo ? 0 : v == mid ? 1 : 2];
    }
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[2], 0);
}

TEST(EngineRandomTest, AnEmptyFloatRangeGivesItsOnlyValue) {
    Random rnd(5);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(rnd.range(2.5f, 2.5f), 2.5f);
}

struct IntRange {
    int lo, hi;
    friend void PrintTo(const IntRange& r, std::ostream* os) { *os << r.lo << " to " << r.hi; }
};

class EngineIntRangeTest : public ::testing::TestWithParam<IntRange> {};

TEST_P(EngineIntRangeTest, IntegersCoverTheRangeAndNeverTheUpperEnd) {
    const IntRange r = GetParam();
    Random rnd(11);
    std::vector<int> seen(std::size_t(r.hi - r.lo), 0);
    for (int i = 0; i < 20000; ++i) {
        const int v = rnd.range(r.lo, r.hi);
        ASSERT_GE(v, r.lo);
        ASSERT_LT(v, r.hi);
        ++seen[std::size_t(v - r.lo)];
    }
    for (std::size_t k = 0; k < seen.size(); ++k) EXPECT_GT(seen[k], 0) << r.lo + int(k) << " never drawn";
}

INSTANTIATE_TEST_SUITE_P(Ranges, EngineIntRangeTest,
                         ::testing::Values(IntRange{0, 1}, IntRange{0, 2}, IntRange{0, 4}, IntRange{-3, 3},
                                           IntRange{5, 12}));

TEST(EngineRandomTest, AnIntegerRangeWithNothingInItGivesItsLowerEnd) {
    Random rnd(1);
    EXPECT_EQ(rnd.range(4, 4), 4);
    EXPECT_EQ(rnd.range(4, 2), 4);
}

TEST(EngineRandomTest, TheSameSeedGivesTheSameSequence) {
    auto draws = [](std::uint64_t seed) {
        Random rnd(seed);
        std::vector<float> out;
        for (int i = 0; i < 200; ++i) {
            out.push_back(rnd.range(-5.f, 10.f));
            out.push_back(float(rnd.range(0, 1000)));
        }
        return out;
    };
    EXPECT_EQ(draws(42), draws(42));
    EXPECT_NE(draws(42), draws(43));
    EXPECT_NE(draws(0), draws(1));

    Random reseeded(9);
    const auto first = reseeded.range(0, 1 << 30);
    reseeded.reseed(9);
    EXPECT_EQ(reseeded.range(0, 1 << 30), first);
}

// Two runs of the engine with the same seed draw the same game; particles draw from a generator
// of their own and leave the game's draws alone.
TEST(EngineRandomTest, TheEngineSeedDecidesTheGamesDraws) {
    auto run = [](std::uint32_t seed, int effectDrawsBetween) {
        Engine engine(EngineOptions{seed, false}, Prefs::inMemory(), nullptr);
        std::vector<int> out;
        for (int i = 0; i < 50; ++i) {
            for (int k = 0; k < effectDrawsBetween; ++k) engine.effectsRandom().range(0.f, 1.f);
            out.push_back(random().range(0, 1000));
        }
        return out;
    };
    EXPECT_EQ(run(5, 0), run(5, 0));
    EXPECT_EQ(run(5, 0), run(5, 3));
    EXPECT_NE(run(5, 0), run(6, 0));
}

}  // namespace
}  // namespace tf::test
