// Gradient noise: bounded, smooth, repeatable, 0.5 on whole coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Noise.h"

namespace {

using eng::mathf::perlinNoise;

TEST(NoiseTest, StaysWithinZeroAndOneAndChangesSmoothly) {
    float lo = 1, hi = 0;
    for (int i = 0; i < 4000; ++i) {
        // Walks a slanted line from x = -50 to about 98 and y = 0 to about 44, so negative
        // coordinates and many lattice cells are crossed.
        const float x = i * 0.037f - 50, y = i * 0.011f;
        const float n = perlinNoise(x, y);
        ASSERT_GE(n, 0) << x << ", " << y;
        ASSERT_LE(n, 1) << x << ", " << y;
        // The extremes start at the opposite ends, so the first sample replaces both. They guard
        // against noise that stays in range by hardly varying.
        lo = std::min(lo, n);
        hi = std::max(hi, n);
        // A small step moves the value a little.
        EXPECT_LT(std::fabs(perlinNoise(x + 0.001f, y) - n), 0.01f);
    }
    EXPECT_LT(lo, 0.3f) << "it varies";
    EXPECT_GT(hi, 0.7f);
}

TEST(NoiseTest, RepeatsForTheSameCoordinatesAndIsHalfOnTheLattice) {
    EXPECT_EQ(perlinNoise(12.34f, 0), perlinNoise(12.34f, 0));
    EXPECT_NE(perlinNoise(12.34f, 0), perlinNoise(12.84f, 0));
    for (float x : {0.0f, 3.0f, -7.0f, 1000.0f})
        for (float y : {0.0f, -2.0f}) EXPECT_FLOAT_EQ(perlinNoise(x, y), 0.5f) << x << ", " << y;
    // The pattern repeats every 256 units. Floats near 256 are about 0.00003 apart, so 256.3 has a
    // slightly different fraction from 0.3 and equality cannot be asked for.
    EXPECT_NEAR(perlinNoise(0.3f, 0.6f), perlinNoise(256.3f, 0.6f), 1e-4) << "one period on";
    EXPECT_NEAR(perlinNoise(-0.7f, 0), perlinNoise(255.3f, 0), 1e-4);
}

TEST(NoiseTest, HugeAndMissingCoordinatesGiveTheMiddle) {
    // Both values are beyond a 32-bit integer, so a plain cast to find the lattice cell would be
    // undefined. Here the range alone is checked.
    const float n = perlinNoise(3e9f, 1e20f);
    EXPECT_GE(n, 0);
    EXPECT_LE(n, 1);
    EXPECT_FLOAT_EQ(perlinNoise(std::numeric_limits<float>::quiet_NaN(), 0), 0.5f);
    EXPECT_FLOAT_EQ(perlinNoise(std::numeric_limits<float>::infinity(), 0), 0.5f);
}

}  // namespace
