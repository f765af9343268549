/*
 * Draws from a seeded Random and samples PerlinNoise to check their ranges and spread.
 */
#include "engine/random.h"

#include <gmock/gmock.h>

#include <set>

namespace kestrun {
namespace {

TEST(Randomness, IntegerRangesIncludeBothEndsInEitherOrder) {
    Random random(1);
    std::set<int> seen;
    // With 200 draws a missing value among five is very unlikely, and the fixed seed repeats them.
    for (int i = 0; i < 200; ++i) seen.insert(random.RangeInt(3, -1));
    EXPECT_THAT(seen, testing::ElementsAre(-1, 0, 1, 2, 3));
}

TEST(Randomness, PerlinNoiseIsSmoothAndSpreadAroundAHalf) {
    std::vector<float> values;
    for (int i = -5000; i < 5000; ++i) values.push_back(PerlinNoise(17.3, i * 0.02));

    for (std::size_t i = 1; i < values.size(); ++i) ASSERT_NEAR(values[i], values[i - 1], 0.04);
    std::ranges::sort(values);
    // Allows 0 to 0.3 here, and 0.7 to 1 for the largest.
    EXPECT_NEAR(values.front(), 0.15, 0.15);
    EXPECT_NEAR(values[values.size() / 2], 0.5, 0.05);
    EXPECT_NEAR(values.back(), 0.85, 0.15);
}

}  // namespace
}  // namespace kestrun
