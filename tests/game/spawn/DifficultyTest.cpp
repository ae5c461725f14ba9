// The difficulty curves and threshold walks of MathHelper, and the inclusive integer draw.
#include <gtest/gtest.h>

#include "engine/platform/Random.h"
#include "game/board/MathHelper.h"
#include "game/core/Data/DataRecords.h"
#include "game/core/RandomHelper.h"

using namespace KeloPuzzle;

// Pins the numbers that steer difficulty, using fixed levels and scores with no game scene.
// GetHard turns a level and score into a low and high bound, and RatioElectrobrick turns them into
// a chance that falls as the score rises. The remaining tests cover the distance helper and the
// random draw.
TEST(Difficulty, PatternWindowsByScore) {
    struct Case {
        int level, score, low, high;
    };
    // A threshold belongs to the step it opens: at level 1, score 49 gives 2 to 6 and 50 gives 2
    // to 12. Level 2 at 0, 50, 200 and 950 matches level 1 at 50, 200, 950 and 2100. Level 7 gets
    // the easiest window.
    const Case cases[] = {
        {1, 0, 2, 6},      {1, 49, 2, 6},    {1, 50, 2, 12},    {1, 199, 2, 12}, {1, 200, 2, 19},  {1, 949, 2, 19},
        {1, 950, 7, 19},   {1, 2099, 7, 19}, {1, 2100, 13, 19}, {0, 79, 2, 6},   {0, 80, 2, 12},   {0, 1050, 7, 19},
        {0, 3300, 13, 19}, {2, 0, 2, 12},    {2, 50, 2, 19},    {2, 200, 7, 19}, {2, 950, 13, 19}, {7, 0, 2, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level << " score " << c.score);
        const std::array<int, 2> w = MathHelper::GetHard(c.level, c.score);
        EXPECT_EQ(w[0], c.low);
        EXPECT_EQ(w[1], c.high);
    }
}

TEST(Difficulty, ElectroChance) {
    EXPECT_FLOAT_EQ(MathHelper::RatioElectrobrick(1, 0), 10.0f);
    EXPECT_FLOAT_EQ(MathHelper::RatioElectrobrick(1, 5400), 5.0f);
    EXPECT_FLOAT_EQ(MathHelper::RatioElectrobrick(1, 16400), 2.5f);
    EXPECT_FLOAT_EQ(MathHelper::RatioElectrobrick(0, 7099), 10.0f);
    EXPECT_FLOAT_EQ(MathHelper::RatioElectrobrick(0, 19400), 2.5f);
    EXPECT_FLOAT_EQ(MathHelper::RatioElectrobrick(2, 0), 5.0f);
    EXPECT_FLOAT_EQ(MathHelper::RatioElectrobrick(2, 8900), 2.5f);
    // A level of -1 keeps the starting chance even at a high score.
    EXPECT_FLOAT_EQ(MathHelper::RatioElectrobrick(-1, 99999), 10.0f);
}

TEST(Difficulty, DistanceIsHorizontalOnly) {
    EXPECT_FLOAT_EQ(MathHelper::GetDistance({1, 5}, {4, -2}), 3.0f);
    // Swapping the sides still gives 3, so the result carries no sign.
    EXPECT_FLOAT_EQ(MathHelper::GetDistance({4, 0}, {1, 100}), 3.0f);
}

TEST(Difficulty, InclusiveDrawReachesBothEnds) {
    // A fixed seed makes the draws repeat from run to run.
    engine::Random::Seed(11);
    bool seen[5] = {};
    for (int i = 0; i < 2000; ++i) {
        const int v = RandomHelper::GetRandom(2, 6);
        ASSERT_GE(v, 2);
        ASSERT_LE(v, 6);
        // The asserts above end the test on a value outside 2 to 6, which keeps this index within
        // 0 to 4.
        seen[v - 2] = true;
    }
    for (bool s : seen) {
        EXPECT_TRUE(s);
    }
}
