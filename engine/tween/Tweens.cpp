// Tween kinds: bindings onto transforms and sprite renderers, the shake path, delayed calls.
#include "engine/tween/Tweens.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/loop/Engine.h"
#include "engine/platform/Random.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"

namespace engine::Tweens {
namespace {

// Turns NaN and infinities into 0. ShakeBinding needs this because std::clamp lets NaN through,
// and rounding NaN to an integer gives no usable swing count.
float Finite(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

// The getter and setter hold a raw Transform pointer, so the transform's object is passed as
// owner: once it goes, playback stops calling them. The transform itself is the target that
// KillTarget matches.
template <class T>
Tween Bound(Transform& t, std::function<T()> get, std::function<void(T)> set, T end, float duration) {
    return Manager().Create(std::make_unique<ValueBinding<T>>(std::move(get), std::move(set), end), duration,
                            &t.Object(), &t);
}

// One axis of a position, leaving the others free for other tweens.
Tween MoveAxis(Transform& transform, int axis, float to, float duration, bool local) {
    Transform* t = &transform;
    // The reference points into the vector passed in, so callers hand it a local that outlives the
    // use. Any axis other than 0 or 1 means z.
    auto component = [axis](Vec3& v) -> float& { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); };
    std::function<float()> get = [t, local, component] {
        Vec3 p = local ? t->LocalPosition() : t->Position();
        return component(p);
    };
    std::function<void(float)> set = [t, local, component](float value) {
        // The position is read afresh on every write, so what other tweens wrote to the other two
        // axes since the last frame survives.
        Vec3 p = local ? t->LocalPosition() : t->Position();
        component(p) = value;
        if (local) {
            t->SetLocalPosition(p);
        } else {
            t->SetPosition(p);
        }
    };
    return Bound<float>(transform, std::move(get), std::move(set), to, duration);
}

// Scales the Euler angles by progress instead of blending two end rotations, so a 360 degree turn
// really goes round: at 0.5 it stands 180 degrees from the start. Blending would see equal ends
// and not move.
class RotateBinding final : public TweenBinding {
public:
    RotateBinding(Transform* t, Vec3 degrees) : m_Transform(t), m_Degrees(degrees) {}
    // The relative flag is ignored because the turn is already added to the starting rotation.
    void Start(bool) override { m_From = m_Transform->LocalRotation(); }
    void Apply(float p) override { m_Transform->SetLocalRotation(m_From * Quat::Euler(m_Degrees * p)); }

private:
    Transform* m_Transform;
    Vec3 m_Degrees;
    Quat m_From;
};

// A path of swings through random offsets, each swing eased out, from and back to the start.
class ShakeBinding final : public TweenBinding {
public:
    ShakeBinding(Transform* t, float duration, Vec3 strength, int vibrato, float randomness, bool snapping,
                 bool fadeOut)
        : m_Transform(t), m_Strength(Finite(strength.x), Finite(strength.y), Finite(strength.z)),
          m_Randomness(std::clamp(Finite(randomness), 0.0f, 180.0f)), m_Snapping(snapping), m_FadeOut(fadeOut) {
        // Vibrato 10 over 0.5 seconds gives 5 swings. The product is taken in double and clamped
        // before rounding, so it cannot overflow int. The lower bound of 2 leaves at least one
        // inner point to swing to.
        const double swings = double(std::max(0, vibrato)) * double(std::max(0.0f, Finite(duration)));
        // Bounded so a wild vibrato cannot ask for an absurd path.
        m_Swings = int(std::lround(std::clamp(swings, 2.0, 10000.0)));
    }

    // Builds the whole path once. The loop fills only the inner points; the first and last stay
    // zero, which is what makes the shake begin and end at m_From.
    void Start(bool) override {
        m_From = m_Transform->LocalPosition();
        m_Points.assign(size_t(m_Swings) + 1, Vec3{});
        float angle = Random::Range(0.0f, 360.0f);
        for (int i = 1; i < m_Swings; ++i) {
            if (i > 1) {
                // Each swing heads back the opposite way, give or take the randomness. With 0 the
                // angles alternate, such as 30, 210, 30; with 90 they stray up to a quarter turn.
                angle = std::fmod(angle + 180.0f + Random::Range(-m_Randomness, m_Randomness), 360.0f);
            }
            // With 5 swings the inner points shrink to 0.8, 0.6, 0.4 and 0.2 of the strength.
            const float fade = m_FadeOut ? 1.0f - float(i) / float(m_Swings) : 1.0f;
            const float rad = angle * Deg2Rad;
            // x and y share the angle, while z gets its own random draw and so does not follow the
            // back and forth.
            m_Points[size_t(i)] = Vec3(std::cos(rad) * m_Strength.x, std::sin(rad) * m_Strength.y,
                                       Random::Range(-1.0f, 1.0f) * m_Strength.z) *
                                  fade;
        }
    }

    void Apply(float p) override {
        // Both ends restore the exact start, unrounded even when snapping. This also catches eased
        // progress outside 0..1, which would index outside the points.
        if (p <= 0.0f || p >= 1.0f) {
            m_Transform->SetLocalPosition(m_From);
            return;
        }
        // With 5 swings, progress 0.3 gives 1.5: swing 1, halfway through, which the easing below
        // turns into 0.75 of the way from point 1 to point 2.
        const float s = p * float(m_Swings);
        // Float rounding can lift the product to m_Swings when progress is just under 1; the cap
        // keeps i + 1 on the last point.
        const int i = std::min(int(s), m_Swings - 1);
        float f = s - float(i);
        f = f * (2.0f - f);
        Vec3 pos = m_From + Lerp(m_Points[size_t(i)], m_Points[size_t(i) + 1], f);
        if (m_Snapping) {
            pos = {std::round(pos.x), std::round(pos.y), std::round(pos.z)};
        }
        m_Transform->SetLocalPosition(pos);
    }

private:
    Transform* m_Transform;
    Vec3 m_Strength;
    float m_Randomness;
    bool m_Snapping;
    bool m_FadeOut;
    int m_Swings = 2;
    Vec3 m_From;
    // Offsets from m_From, one more than there are swings. Empty until Start, so Apply relies on
    // Start having run.
    std::vector<Vec3> m_Points;
};

} // namespace

TweenManager& Manager() {
    return Engine::Get().System<TweenManager>();
}

// [SECTION] Transforms

Tween Move(Transform& transform, Vec3 to, float duration) {
    Transform* t = &transform;
    return Bound<Vec3>(
        transform, [t] { return t->Position(); }, [t](Vec3 v) { t->SetPosition(v); }, to, duration);
}

Tween MoveX(Transform& transform, float to, float duration) {
    return MoveAxis(transform, 0, to, duration, false);
}
Tween MoveY(Transform& transform, float to, float duration) {
    return MoveAxis(transform, 1, to, duration, false);
}
Tween MoveZ(Transform& transform, float to, float duration) {
    return MoveAxis(transform, 2, to, duration, false);
}

Tween MoveLocal(Transform& transform, Vec3 to, float duration) {
    Transform* t = &transform;
    return Bound<Vec3>(
        transform, [t] { return t->LocalPosition(); }, [t](Vec3 v) { t->SetLocalPosition(v); }, to, duration);
}

Tween MoveLocalX(Transform& transform, float to, float duration) {
    return MoveAxis(transform, 0, to, duration, true);
}
Tween MoveLocalY(Transform& transform, float to, float duration) {
    return MoveAxis(transform, 1, to, duration, true);
}
Tween MoveLocalZ(Transform& transform, float to, float duration) {
    return MoveAxis(transform, 2, to, duration, true);
}

Tween Scale(Transform& transform, Vec3 to, float duration) {
    Transform* t = &transform;
    return Bound<Vec3>(
        transform, [t] { return t->LocalScale(); }, [t](Vec3 v) { t->SetLocalScale(v); }, to, duration);
}

Tween Scale(Transform& transform, float uniform, float duration) {
    return Scale(transform, Vec3(uniform, uniform, uniform), duration);
}

Tween Rotate(Transform& transform, Vec3 degrees, float duration) {
    return Manager().Create(std::make_unique<RotateBinding>(&transform, degrees), duration, &transform.Object(),
                            &transform);
}

Tween ShakePosition(Transform& transform, float duration, Vec3 strength, int vibrato, float randomness, bool snapping,
                    bool fadeOut) {
    // The duration goes in twice: the binding uses it only to count swings, the manager to time
    // the tween. Linear replaces the default ease, which would crowd the swings unevenly; each
    // swing already eases itself.
    return Manager()
        .Create(std::make_unique<ShakeBinding>(&transform, duration, strength, vibrato, randomness, snapping, fadeOut),
                duration, &transform.Object(), &transform)
        .SetEase(Ease::Linear);
}

Tween ShakePosition(Transform& transform, float duration, float strength, int vibrato, float randomness, bool snapping,
                    bool fadeOut) {
    // Zero z strength keeps the shake in the x-y plane.
    return ShakePosition(transform, duration, Vec3(strength, strength, 0.0f), vibrato, randomness, snapping, fadeOut);
}

// [SECTION] Sprites

Tween Fade(SpriteRenderer& renderer, float alpha, float duration) {
    // Writes only alpha, leaving the colour channels to others. A Tint running on the same
    // renderer writes alpha too, so the later write in a frame wins.
    SpriteRenderer* r = &renderer;
    return Manager().Create(
        std::make_unique<ValueBinding<float>>([r] { return r->Tint.a; }, [r](float a) { r->Tint.a = a; }, alpha),
        duration, &renderer.Object(), &renderer);
}

Tween Tint(SpriteRenderer& renderer, Color to, float duration) {
    SpriteRenderer* r = &renderer;
    return Manager().Create(
        std::make_unique<ValueBinding<Color>>([r] { return r->Tint; }, [r](Color c) { r->Tint = c; }, to), duration,
        &renderer.Object(), &renderer);
}

// [SECTION] Timers and control

Tween DelayedCall(float delay, TweenCallback callback, bool realTime) {
    // Without a binding the tween only counts time, and the delay is its duration, so the callback
    // runs as its completion. It has no owner: whatever the callback touches must still exist by
    // then, or the caller must kill the tween.
    return Manager().Create(nullptr, delay).SetRealTime(realTime).OnComplete(std::move(callback));
}

Sequence NewSequence() {
    return Manager().CreateSequence();
}

int KillById(std::string_view id, bool complete) {
    return Manager().KillById(id, complete);
}
int KillTarget(const void* target, bool complete) {
    return Manager().KillTarget(target, complete);
}
int KillAll(bool complete) {
    return Manager().KillAll(complete);
}
int CompleteById(std::string_view id) {
    return Manager().CompleteById(id);
}
bool IsTweeningId(std::string_view id) {
    return Manager().IsTweeningId(id);
}
// Targets are compared by address: the transform for moves, scales, turns and shakes, the renderer
// for fades and tints.
bool IsTweeningTarget(const void* target) {
    return Manager().IsTweeningTarget(target);
}

} // namespace engine::Tweens
