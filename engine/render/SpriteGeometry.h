// The quad a sprite draws as: corners in its object's local space and the matching texture coordinates.
// Shared by sprite renderers, particles and UI images so they all cut and flip sprites the same way.
#pragma once

#include "engine/core/Math.h"
#include "engine/render/Sprite.h"

namespace engine {

struct SpriteQuad {
    /// Lower-left, lower-right, upper-right, upper-left (before flips), in local units.
    Vec3 Corners[4];
    Vec2 Uvs[4];
};

/// The sprite's quad around its pivot, `size` world units large (zero: the sprite's own size),
/// mirrored through the pivot by the flips. False when there is nothing to draw (no texture,
/// an empty or degenerate rectangle).
bool BuildSpriteQuad(const Sprite& sprite, Vec2 size, bool flipX, bool flipY, SpriteQuad& out);

/// Screen bounds of four points.
Rect BoundsOf(const Vec2 (&points)[4]);

} // namespace engine
