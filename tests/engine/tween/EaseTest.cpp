// Easing functions: exact end points for every ease, and known values in between.
#include "engine/tween/Ease.h"

#include <cmath>

#include <gtest/gtest.h>

using namespace engine;

// Checks the easing functions in three ways: the eases in AllEases at both ends and beyond them, a
// table of worked values in between, and the mirror rule between an In ease and its Out partner.
// The values come from Evaluate(ease, t), and SCOPED_TRACE adds the ease's name to a failure.
TEST(EaseTest, EveryEaseStartsAtZeroAndEndsAtOne) {
    for (Ease e : AllEases) {
        SCOPED_TRACE(EaseName(e));
        EXPECT_NEAR(Evaluate(e, 0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(Evaluate(e, 1.0f), 1.0f, 1e-6f);
        // Outside [0, 1] the time is clamped.
        EXPECT_EQ(Evaluate(e, -0.5f), Evaluate(e, 0.0f));
        EXPECT_EQ(Evaluate(e, 2.0f), Evaluate(e, 1.0f));
        EXPECT_STRNE(EaseName(e), "Unknown");
    }
}

TEST(EaseTest, KnownValuesBetweenTheEnds) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // The power eases can be worked by hand: InQuint at 0.5 is 0.5^5 = 0.03125, and InOutQuint at
    // 0.75 is 1 - 0.5^5 / 2 = 0.984375. Elastic values may leave [0, 1]: OutElastic at 0.1 is
    // 1.25, so InElastic at 0.9 is 1 - 1.25 = -0.25.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::InOutQuart, 0.25f, 0.03125f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InOutQuint, 0.75f, 0.984375f},
        {Ease::InSine, 0.5f, 1.0f - std::sqrt(0.5f)},
        {Ease::OutSine, 0.5f, std::sqrt(0.5f)},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InOutExpo, 0.25f, 0.015625f},
        {Ease::InCirc, 0.5f, 1.0f - std::sqrt(0.75f)},
        {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
        {Ease::InOutCirc, 0.5f, 0.5f},
        // Back dips below 0 and overshoots 1 by the classic 10 %.
        {Ease::InBack, 0.5f, 0.125f * 2.70158f - 0.25f * 1.70158f},
        {Ease::OutBack, 0.5f, 1.0f - 0.125f * 2.70158f + 0.25f * 1.70158f},
        {Ease::InOutBack, 0.5f, 0.5f},
        {Ease::OutElastic, 0.1f, 1.25f},
        {Ease::InElastic, 0.9f, -0.25f},
        {Ease::InOutElastic, 0.5f, 0.5f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::InOutBounce, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EaseName(c.ease));
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-4f);
    }
}

// An In ease at t must equal one minus its Out partner at 1 - t. For the quad pair at t = 0.25 the
// left side is 0.0625 and the right side is 1 - 0.9375, the same.
TEST(EaseTest, InAndOutMirrorEachOther) {
    const Ease pairs[][2] = {{Ease::InQuad, Ease::OutQuad},       {Ease::InCubic, Ease::OutCubic},
                             {Ease::InQuart, Ease::OutQuart},     {Ease::InQuint, Ease::OutQuint},
                             {Ease::InSine, Ease::OutSine},       {Ease::InExpo, Ease::OutExpo},
                             {Ease::InCirc, Ease::OutCirc},       {Ease::InBack, Ease::OutBack},
                             {Ease::InElastic, Ease::OutElastic}, {Ease::InBounce, Ease::OutBounce}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(EaseName(p[0]));
        // Samples run from 0.05 to about 0.95, which leaves the exact ends to the first test.
        for (float t = 0.05f; t < 1.0f; t += 0.1f) {
            EXPECT_NEAR(Evaluate(p[0], t), 1.0f - Evaluate(p[1], 1.0f - t), 1e-4f) << "t=" << t;
        }
    }
}
