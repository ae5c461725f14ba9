// Keyframed curves: Hermite segments, clamping outside the keys, steps, and rejected keys.
#include "engine/tween/AnimationCurve.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace engine;

TEST(AnimationCurveTest, EvaluatesHermiteSegmentsAndClampsOutsideTheKeys) {
    // Up and back down with flat tangents, like a slide out and home again.
    const AnimationCurve bump({{0.0f, 0.0f, 0.0f, 0.0f}, {0.5f, 1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}});
    const AnimationCurve line = AnimationCurve::Linear(0.0f, 2.0f, 2.0f, 6.0f);
    // Sloped keys: the curve leaves and enters each key along its tangent.
    const AnimationCurve sloped({{0.0f, 0.0f, 0.0f, 2.0f}, {1.0f, 1.0f, -1.0f, 0.0f}});

    struct Case {
        const AnimationCurve* curve;
        float t;
        float expected;
    };
    const Case cases[] = {
        {&bump, -1.0f, 0.0f},
        {&bump, 0.0f, 0.0f},
        {&bump, 0.25f, 0.5f},
        {&bump, 0.125f, 0.15625f},
        {&bump, 0.5f, 1.0f},
        {&bump, 0.75f, 0.5f},
        {&bump, 1.0f, 0.0f},
        {&bump, 3.0f, 0.0f},
        {&line, 1.0f, 4.0f},
        {&line, 0.5f, 3.0f},
        {&line, 9.0f, 6.0f},
        // h00*0 + h10*2 + h01*1 + h11*(-1) at s = 0.5: 0.125*2 + 0.5 + 0.125 = 0.875.
        {&sloped, 0.5f, 0.875f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.curve->Evaluate(c.t), c.expected, 1e-5f) << "t=" << c.t;
    }
}

TEST(AnimationCurveTest, KeysAreSortedAndBadKeysRefused) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    AnimationCurve c;
    EXPECT_EQ(c.Evaluate(0.3f), 0.0f) << "an empty curve is 0";
    EXPECT_TRUE(c.AddKey({1.0f, 10.0f}));
    EXPECT_EQ(c.Evaluate(-5.0f), 10.0f) << "one key is a constant";
    EXPECT_TRUE(c.AddKey({0.0f, 0.0f}));
    EXPECT_FALSE(c.AddKey({nan, 1.0f}));
    EXPECT_FALSE(c.AddKey({0.5f, inf}));
    ASSERT_EQ(c.Length(), 2);
    EXPECT_EQ(c.Keys()[0].Time, 0.0f);
    EXPECT_EQ(c.EndTime(), 1.0f);
    EXPECT_NEAR(c.Evaluate(0.5f), 5.0f, 1e-5f);
    EXPECT_EQ(c.Evaluate(nan), 0.0f);

    // An infinite tangent holds the earlier key's value until the next key: a step.
    const AnimationCurve step({{0.0f, 1.0f, 0.0f, inf}, {1.0f, 3.0f, 0.0f, 0.0f}});
    EXPECT_EQ(step.Evaluate(0.99f), 1.0f);
    EXPECT_EQ(step.Evaluate(1.0f), 3.0f);
}
