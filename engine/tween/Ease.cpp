// Easing functions after Robert Penner's equations (the forms most engines ship).
#include "engine/tween/Ease.h"

#include <cmath>

#include "engine/core/Math.h"

namespace engine {
namespace {

// Turns linear progress from 0 to 1 into eased progress. Evaluate clamps its input and picks a
// formula by enum value, using the small power and bounce helpers for the families that share a
// shape. Out forms are In forms turned around, 1 - In(1 - t), and InOut forms join two half-size
// pieces at 0.5. EaseName is a separate switch over the same enum, so a new easing needs a case in
// both. Nothing here holds state.
constexpr float BackC1 = 1.70158f;
constexpr float BackC2 = BackC1 * 1.525f;
// One more than BackC1, so that InBack ends at exactly BackC3 - BackC1 = 1.
constexpr float BackC3 = BackC1 + 1.0f;
// With the factor 10 on t, this makes one full sine wave per 0.3 of progress.
constexpr float ElasticC4 = 2.0f * Pi / 3.0f;
constexpr float ElasticC5 = 2.0f * Pi / 4.5f;

// Repeated multiplication keeps the sign of a negative base, which OutBack's cube relies on; an
// `n` of 0 or less gives 1.
float Pow(float base, int n) {
    float r = 1.0f;
    for (int i = 0; i < n; ++i) {
        r *= base;
    }
    return r;
}

float InPow(float t, int n) {
    return Pow(t, n);
}
float OutPow(float t, int n) {
    return 1.0f - Pow(1.0f - t, n);
}
// The factor 2^(n-1) brings the first half to 0.5 at the midpoint: for n = 3, 4 * 0.125 = 0.5. The
// second half starts from the same 0.5, so the halves meet.
float InOutPow(float t, int n) {
    return t < 0.5f ? Pow(2.0f, n - 1) * Pow(t, n) : 1.0f - Pow(-2.0f * t + 2.0f, n) * 0.5f;
}

// Four parabolas of equal steepness. As n1 is d1 squared, the first reaches 1 at t = 1 / d1; each
// later one shifts t to its own lowest point and adds that point's height, so neighbours meet at
// 1. For t = 0.5 the second applies: the shifted t is about -0.04545, giving 0.015625 + 0.75 =
// 0.765625.
float OutBounce(float t) {
    constexpr float n1 = 7.5625f;
    constexpr float d1 = 2.75f;
    if (t < 1.0f / d1) {
        return n1 * t * t;
    }
    if (t < 2.0f / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
    }
    if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
    }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}

} // namespace

float Evaluate(Ease ease, float t) {
    // Keeps the square roots of the circular curves from getting negative arguments. Only the
    // input is limited: Back and Elastic results still go outside 0 to 1.
    t = Clamp01(t);
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return InPow(t, 2);
    case Ease::OutQuad:
        return OutPow(t, 2);
    case Ease::InOutQuad:
        return InOutPow(t, 2);
    case Ease::InCubic:
        return InPow(t, 3);
    case Ease::OutCubic:
        return OutPow(t, 3);
    case Ease::InOutCubic:
        return InOutPow(t, 3);
    case Ease::InQuart:
        return InPow(t, 4);
    case Ease::OutQuart:
        return OutPow(t, 4);
    case Ease::InOutQuart:
        return InOutPow(t, 4);
    case Ease::InQuint:
        return InPow(t, 5);
    case Ease::OutQuint:
        return OutPow(t, 5);
    case Ease::InOutQuint:
        return InOutPow(t, 5);
    case Ease::InSine:
        return 1.0f - std::cos(t * Pi * 0.5f);
    case Ease::OutSine:
        return std::sin(t * Pi * 0.5f);
    case Ease::InOutSine:
        return -(std::cos(Pi * t) - 1.0f) * 0.5f;
    // The exponential curves never quite reach their ends on their own; the end points are exact.
    case Ease::InExpo:
        return t == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * t - 10.0f);
    case Ease::OutExpo:
        return t == 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
        if (t == 0.0f || t == 1.0f) {
            return t;
        }
        // Both halves give 0.5 at the midpoint, where each power is 2^0 = 1.
        return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) * 0.5f : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) * 0.5f;
    case Ease::InCirc:
        return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc:
        return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    case Ease::InOutCirc:
        return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) * 0.5f
                        : (std::sqrt(1.0f - Pow(-2.0f * t + 2.0f, 2)) + 1.0f) * 0.5f;
    case Ease::InBack:
        // Dips below zero before rising: t = 0.5 gives about 0.3377 - 0.4254 = -0.0877. OutBack
        // mirrors this and overshoots to about 1.0877 there.
        return BackC3 * t * t * t - BackC1 * t * t;
    case Ease::OutBack:
        return 1.0f + BackC3 * Pow(t - 1.0f, 3) + BackC1 * Pow(t - 1.0f, 2);
    case Ease::InOutBack:
        return t < 0.5f ? (Pow(2.0f * t, 2) * ((BackC2 + 1.0f) * 2.0f * t - BackC2)) * 0.5f
                        : (Pow(2.0f * t - 2.0f, 2) * ((BackC2 + 1.0f) * (t * 2.0f - 2.0f) + BackC2) + 2.0f) * 0.5f;
    case Ease::InElastic:
        // Without this test, t = 0 would give about -0.0005 instead of 0.
        if (t == 0.0f || t == 1.0f) {
            return t;
        }
        return -std::pow(2.0f, 10.0f * t - 10.0f) * std::sin((t * 10.0f - 10.75f) * ElasticC4);
    case Ease::OutElastic:
        if (t == 0.0f || t == 1.0f) {
            return t;
        }
        return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * ElasticC4) + 1.0f;
    case Ease::InOutElastic:
        if (t == 0.0f || t == 1.0f) {
            return t;
        }
        // The offset 11.125 puts the sine at -1 at the midpoint, so both halves give 0.5 there.
        return t < 0.5f
                   ? -(std::pow(2.0f, 20.0f * t - 10.0f) * std::sin((20.0f * t - 11.125f) * ElasticC5)) * 0.5f
                   : (std::pow(2.0f, -20.0f * t + 10.0f) * std::sin((20.0f * t - 11.125f) * ElasticC5)) * 0.5f + 1.0f;
    case Ease::InBounce:
        return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce:
        return OutBounce(t);
    case Ease::InOutBounce:
        // Each half runs a whole bounce at double speed and half height: t = 0.25 gives (1 -
        // 0.765625) * 0.5, about 0.117.
        return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) * 0.5f : (1.0f + OutBounce(2.0f * t - 1.0f)) * 0.5f;
    }
    // A value without a case above eases linearly.
    return t;
}

// Returns string literals, so the pointer stays valid for the whole run and the caller must not
// free it; a value without a case gives "Unknown", not null.
const char* EaseName(Ease ease) {
    switch (ease) {
    case Ease::Linear:
        return "Linear";
    case Ease::InQuad:
        return "InQuad";
    case Ease::OutQuad:
        return "OutQuad";
    case Ease::InOutQuad:
        return "InOutQuad";
    case Ease::InCubic:
        return "InCubic";
    case Ease::OutCubic:
        return "OutCubic";
    case Ease::InOutCubic:
        return "InOutCubic";
    case Ease::InQuart:
        return "InQuart";
    case Ease::OutQuart:
        return "OutQuart";
    case Ease::InOutQuart:
        return "InOutQuart";
    case Ease::InQuint:
        return "InQuint";
    case Ease::OutQuint:
        return "OutQuint";
    case Ease::InOutQuint:
        return "InOutQuint";
    case Ease::InSine:
        return "InSine";
    case Ease::OutSine:
        return "OutSine";
    case Ease::InOutSine:
        return "InOutSine";
    case Ease::InExpo:
        return "InExpo";
    case Ease::OutExpo:
        return "OutExpo";
    case Ease::InOutExpo:
        return "InOutExpo";
    case Ease::InCirc:
        return "InCirc";
    case Ease::OutCirc:
        return "OutCirc";
    case Ease::InOutCirc:
        return "InOutCirc";
    case Ease::InBack:
        return "InBack";
    case Ease::OutBack:
        return "OutBack";
    case Ease::InOutBack:
        return "InOutBack";
    case Ease::InElastic:
        return "InElastic";
    case Ease::OutElastic:
        return "OutElastic";
    case Ease::InOutElastic:
        return "InOutElastic";
    case Ease::InBounce:
        return "InBounce";
    case Ease::OutBounce:
        return "OutBounce";
    case Ease::InOutBounce:
        return "InOutBounce";
    }
    return "Unknown";
}

} // namespace engine
