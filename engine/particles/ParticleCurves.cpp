// Evaluation of gradients and curves: clamped, linear between neighbouring keys.
#include "engine/particles/ParticleCurves.h"

#include <cmath>

namespace engine {
namespace {

// Shared by both key types: index of the segment holding t and the blend inside it.
template <class Key, class Value> Value EvaluateKeys(const std::vector<Key>& keys, float t, Value fallback) {
    if (keys.empty()) {
        return fallback;
    }
    if (!std::isfinite(t)) {
        t = 0.0f;
    }
    if (t <= keys.front().Time) {
        return keys.front().Value;
    }
    for (size_t i = 1; i < keys.size(); ++i) {
        const Key& a = keys[i - 1];
        const Key& b = keys[i];
        if (t <= b.Time) {
            const float span = b.Time - a.Time;
            // Keys at the same time make a step; NaN times fall through to the next key.
            const float f = span > 0.0f ? Clamp01((t - a.Time) / span) : 1.0f;
            return Lerp(a.Value, b.Value, f);
        }
    }
    return keys.back().Value;
}

} // namespace

Color Gradient::Evaluate(float t) const {
    return EvaluateKeys(Keys, t, Color::White());
}

Gradient Gradient::Fade(Color from, Color to) {
    return Gradient{{{0.0f, from}, {1.0f, to}}};
}

float Curve::Evaluate(float t) const {
    return EvaluateKeys(Keys, t, 1.0f);
}

Curve Curve::Linear(float start, float end) {
    return Curve{{{0.0f, start}, {1.0f, end}}};
}

} // namespace engine
