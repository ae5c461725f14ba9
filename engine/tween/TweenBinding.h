// What a tween animates: a binding reads the start value when the tween starts and writes the
// value for each eased progress. New tween kinds (UI rectangles, fill amounts...) are bindings.
#pragma once

#include <functional>
#include <utility>

#include "engine/core/Math.h"

namespace engine {

class TweenBinding {
public:
    virtual ~TweenBinding() = default;
    /// The tween starts (after its delay): read the start value. With `relative` the end given at
    /// creation is an offset from that start.
    virtual void Start(bool relative) = 0;
    /// Writes the value at eased progress `p`: 0 is the start, 1 the end; Back and Elastic eases
    /// go beyond both.
    virtual void Apply(float p) = 0;
};

namespace detail {
inline float AddValues(float a, float b) {
    return a + b;
}
inline Vec2 AddValues(Vec2 a, Vec2 b) {
    return a + b;
}
inline Vec3 AddValues(Vec3 a, Vec3 b) {
    return a + b;
}
inline Color AddValues(Color a, Color b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}
} // namespace detail

/// A value read and written through a getter and a setter: float, Vec2, Vec3 or Color.
/// The tween that owns the binding calls neither once its owner object is gone.
template <class T> class ValueBinding final : public TweenBinding {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(T)>;

    ValueBinding(Getter getter, Setter setter, T end)
        : m_Get(std::move(getter)), m_Set(std::move(setter)), m_Target(end), m_Start(end), m_End(end) {}

    void Start(bool relative) override {
        m_Start = m_Get ? m_Get() : T{};
        m_End = relative ? detail::AddValues(m_Start, m_Target) : m_Target;
    }

    void Apply(float p) override {
        if (!m_Set) {
            return;
        }
        // Exact end values: a lerp at 1 may miss the end by a rounding step.
        if (p == 1.0f) {
            m_Set(m_End);
        } else if (p == 0.0f) {
            m_Set(m_Start);
        } else {
            m_Set(Lerp(m_Start, m_End, p));
        }
    }

    T StartValue() const { return m_Start; }
    T EndValue() const { return m_End; }

private:
    Getter m_Get;
    Setter m_Set;
    T m_Target;
    T m_Start;
    T m_End;
};

} // namespace engine
