// Tween kinds for scene objects (moves, scales, turns, fades, tints, shakes, generic values),
// delayed calls and sequences, and shortcuts to the running engine's tween manager.
// Every kind ties the tween to the object it drives: it stops quietly when that object goes.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/core/Math.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenBinding.h"
#include "engine/tween/TweenManager.h"

namespace engine {

class GameObject;
class SpriteRenderer;
class Transform;

namespace Tweens {

/// The running engine's tween manager (made on first use). @warning an engine must exist.
TweenManager& Manager();

// [SECTION] Transforms (target: the transform)
/// World position.
Tween Move(Transform& transform, Vec3 to, float duration);
Tween MoveX(Transform& transform, float to, float duration);
Tween MoveY(Transform& transform, float to, float duration);
Tween MoveZ(Transform& transform, float to, float duration);
/// Position relative to the parent.
Tween MoveLocal(Transform& transform, Vec3 to, float duration);
Tween MoveLocalX(Transform& transform, float to, float duration);
Tween MoveLocalY(Transform& transform, float to, float duration);
Tween MoveLocalZ(Transform& transform, float to, float duration);
/// Local scale.
Tween Scale(Transform& transform, Vec3 to, float duration);
Tween Scale(Transform& transform, float uniform, float duration);
/// Turns by `degrees` (Euler, about the object's own axes) on top of the rotation it starts with.
Tween Rotate(Transform& transform, Vec3 degrees, float duration);
/// Shakes the local position around where it starts and returns there at the end. `vibrato`:
/// swings per second; `randomness` (0..180 degrees): how far each swing strays from straight back;
/// `snapping` rounds positions to whole units; `fadeOut` shrinks the swings towards the end.
/// Eased Linear unless set otherwise.
Tween ShakePosition(Transform& transform, float duration, Vec3 strength, int vibrato = 10, float randomness = 90.0f,
                    bool snapping = false, bool fadeOut = true);
Tween ShakePosition(Transform& transform, float duration, float strength = 1.0f, int vibrato = 10,
                    float randomness = 90.0f, bool snapping = false, bool fadeOut = true);

// [SECTION] Sprites (target: the renderer)
/// Alpha of the tint.
Tween Fade(SpriteRenderer& renderer, float alpha, float duration);
/// The whole tint, alpha included.
Tween Tint(SpriteRenderer& renderer, Color to, float duration);

// [SECTION] Generic values
/// Tweens a float, Vec2, Vec3 or Color read by `getter` and written by `setter`, from the value
/// the getter gives when the tween starts to `end`. With an `owner` (target: the owner) neither
/// is called once that object is destroyed or recycled; without one the caller keeps what they
/// touch alive.
template <class T>
Tween To(GameObject* owner, std::type_identity_t<std::function<T()>> getter,
         std::type_identity_t<std::function<void(T)>> setter, T end, float duration) {
    return Manager().Create(std::make_unique<ValueBinding<T>>(std::move(getter), std::move(setter), end), duration,
                            owner);
}

/// Calls `callback` after `delay` seconds of game time (real time with `realTime`).
Tween DelayedCall(float delay, TweenCallback callback, bool realTime = false);
/// An empty sequence; fill it in the frame it is made.
Sequence NewSequence();

// [SECTION] Control (see TweenManager)
int KillById(std::string_view id, bool complete = false);
int KillTarget(const void* target, bool complete = false);
int KillAll(bool complete = false);
int CompleteById(std::string_view id);
bool IsTweeningId(std::string_view id);
bool IsTweeningTarget(const void* target);

} // namespace Tweens
} // namespace engine
