// A rectangle in its object's local XY plane that touch picking and 2D ray casts can hit.
#pragma once

#include <optional>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class BoxCollider2D : public ComponentOf<BoxCollider2D> {
public:
    /// Width and height in local units, before the transform's scale.
    Vec2 Size{1.0f, 1.0f};
    /// Centre of the box in local units.
    Vec2 Offset;
    /// A disabled collider is never hit.
    bool Enabled = true;

    /// True when the world point lies inside the box as seen along the z axis (the box is
    /// projected onto the XY plane through the object's full transform, rotation included).
    bool OverlapPoint(Vec2 world) const;
    /// Distance along the unit `direction` from `origin` to the box's projected outline, or
    /// nothing when the ray misses it within `maxDistance`. An origin inside gives 0.
    std::optional<float> IntersectRay(Vec2 origin, Vec2 direction, float maxDistance) const;

protected:
    /// Listed under its type: a ray cast reads the scenes' lists, not their hierarchies.
    void OnAttached() override;
};

} // namespace engine
