// Keyframed curves: key ordering and Hermite evaluation.
#include "engine/tween/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Keeps keyframes sorted by time and samples a smooth curve through them. The constructor and both
// factories pass keys through AddKey, so the finite times and the ordering that Evaluate's binary
// search needs hold for every key. Evaluate then blends the values and slopes of the two keys
// around a time.
AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    m_Keys.reserve(keys.size());
    for (const Keyframe& k : keys) {
        AddKey(k);
    }
}

bool AnimationCurve::AddKey(Keyframe key) {
    if (!std::isfinite(key.Time) || !std::isfinite(key.Value)) {
        return false;
    }
    // NaN tangents would poison every value of their segments; treat them as flat.
    if (std::isnan(key.InTangent)) {
        key.InTangent = 0.0f;
    }
    if (std::isnan(key.OutTangent)) {
        key.OutTangent = 0.0f;
    }
    // Two keys at one time make a jump: an inner pair gives the earlier-added value just before
    // that time and the later-added one at it.
    auto at =
        std::upper_bound(m_Keys.begin(), m_Keys.end(), key.Time, [](float t, const Keyframe& k) { return t < k.Time; });
    m_Keys.insert(at, key);
    return true;
}

float AnimationCurve::Evaluate(float time) const {
    if (m_Keys.empty()) {
        return 0.0f;
    }
    if (std::isnan(time) || time <= m_Keys.front().Time) {
        return m_Keys.front().Value;
    }
    if (time >= m_Keys.back().Time) {
        return m_Keys.back().Value;
    }
    // First key strictly after `time`; the segment is [before it, it].
    auto next =
        std::upper_bound(m_Keys.begin(), m_Keys.end(), time, [](float t, const Keyframe& k) { return t < k.Time; });
    // The early returns leave `time` strictly between the first and last keys, so `next` is
    // neither begin nor end.
    const Keyframe& k1 = *next;
    const Keyframe& k0 = *(next - 1);
    const float dt = k1.Time - k0.Time;
    if (!(dt > 0.0f)) {
        return k1.Value;
    }
    if (!std::isfinite(k0.OutTangent) || !std::isfinite(k1.InTangent)) {
        return k0.Value;
    }
    // Tangents are slopes per time unit, hence the `dt` factors below. With flat keys (0, 0) and
    // (2, 10), time 0.5 gives s = 0.25, h01 = 0.15625 and the result 1.5625.
    const float s = (time - k0.Time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    return h00 * k0.Value + h10 * dt * k0.OutTangent + h01 * k1.Value + h11 * dt * k1.InTangent;
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve({{t0, v0, 0.0f, slope}, {t1, v1, slope, 0.0f}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0.0f, 0.0f}, {t1, v1, 0.0f, 0.0f}});
}

} // namespace engine
