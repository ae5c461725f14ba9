// Where an emitter spawns its particles and which way they start moving, in its object's local space.
// The game is seen along z, so the flat shapes lie in the local XY plane and "forward" is local +Y.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/particles/detail/ParticleRandom.h"

namespace engine {

enum class ParticleShapeType : uint8_t {
    Point,  ///< at the origin, in a random direction of the XY plane
    Circle, ///< inside a disc of Radius in the XY plane (or on its rim), moving outwards
    Sphere, ///< inside a ball of Radius (or on its surface), moving outwards
    Box,    ///< inside a box of BoxSize centred on the origin, moving along +Y
    Cone,   ///< from a base segment of width 2 * Radius along X, fanning up to ConeAngle off +Y
};

struct ParticleShape {
    ParticleShapeType Type = ParticleShapeType::Point;
    float Radius = 0.5f;
    /// Circle and sphere: spawn on the rim or surface only.
    bool EmitFromEdge = false;
    Vec3 BoxSize{1.0f, 1.0f, 0.0f};
    /// Cone: the largest angle between a start direction and +Y, degrees (0..90).
    float ConeAngle = 25.0f;
    /// Every shape: a random direction in the XY plane instead of the shape's own.
    bool RandomDirection = false;
    /// Added to every spawn position.
    Vec3 Offset;
};

/// A spawn position and a unit start direction for one particle (local space).
void SampleShape(const ParticleShape& shape, detail::ParticleRandom& rng, Vec3& position, Vec3& direction);

} // namespace engine
