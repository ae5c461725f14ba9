// Keyframed curves: a value over time through keys with tangents, used as custom tween easing.
#pragma once

#include <vector>

namespace engine {

/// One key of a curve. Tangents are slopes (value per time unit) into and out of the key; an
/// infinite tangent makes the segment a step that holds the earlier key's value.
struct Keyframe {
    float Time = 0.0f;
    float Value = 0.0f;
    float InTangent = 0.0f;
    float OutTangent = 0.0f;

    constexpr bool operator==(const Keyframe&) const = default;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    /// Keys with a non-finite time or value are dropped; the rest are sorted by time.
    explicit AnimationCurve(std::vector<Keyframe> keys);

    /// Adds a key in time order (after keys of the same time). False, and nothing added, when its
    /// time or value is not finite.
    bool AddKey(Keyframe key);
    const std::vector<Keyframe>& Keys() const { return m_Keys; }
    int Length() const { return int(m_Keys.size()); }
    bool Empty() const { return m_Keys.empty(); }

    /// Cubic Hermite between the keys around `time`; outside the keys the nearest key's value.
    /// An empty curve is 0 everywhere.
    float Evaluate(float time) const;
    /// Time of the last key (0 for an empty curve): a tween eased by the curve spans [0, this].
    float EndTime() const { return m_Keys.empty() ? 0.0f : m_Keys.back().Time; }

    /// Straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    /// Smooth start and stop from (t0, v0) to (t1, v1) (flat tangents).
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

private:
    std::vector<Keyframe> m_Keys;
};

} // namespace engine
