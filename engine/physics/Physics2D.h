// 2D ray casts against the box colliders of the running scenes: touch picking and simple rays.
//
// Picking knows nothing of the UI. A touch that a UI element receives is filtered where the touch
// is read (the input/UI layer), so the world pick stays a pure query of the scene.
#pragma once

#include <limits>
#include <string>

#include "engine/core/Math.h"

namespace engine {

class BoxCollider2D;
class GameObject;

struct RaycastHit2D {
    /// The hit collider, or nullptr when nothing was hit.
    BoxCollider2D* Collider = nullptr;
    GameObject* Object = nullptr;
    /// The hit object's tag ("" on a miss).
    std::string Tag;
    /// Where the ray met the collider (the origin itself for a point query).
    Vec2 Point;
    /// Distance from the origin along the ray.
    float Distance = 0.0f;

    explicit operator bool() const { return Collider != nullptr; }
};

namespace Physics2D {

/// Casts a ray over the enabled colliders of active objects in the active and persistent scenes.
/// A zero direction asks what lies under `origin`: of the colliders containing it, the one drawn
/// on top wins (sorting layer, then sorting order of the object's SpriteRenderer, then the later
/// created object; an object without a renderer lies below every object with one). Otherwise the
/// nearest collider along the ray wins, ties broken the same way. Without an engine, a miss.
RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float maxDistance = std::numeric_limits<float>::infinity());

/// The top-most enabled collider containing the point (the same as a zero-direction ray cast).
RaycastHit2D OverlapPoint(Vec2 point);

} // namespace Physics2D
} // namespace engine
