// Spawn positions and directions of the emitter shapes.
#include "engine/particles/ParticleShape.h"

#include <cmath>

namespace engine {
namespace {

// Infinity and NaN both give way to the fallback, so a bad setting cannot spread into positions.
float Finite(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

Vec3 PlanarDirection(detail::ParticleRandom& rng) {
    const float a = rng.Range(0.0f, 2.0f * Pi);
    return {std::cos(a), std::sin(a), 0.0f};
}

Vec3 SphereDirection(detail::ParticleRandom& rng) {
    // Uniform on the sphere: z uniform in [-1, 1], angle uniform around it.
    const float z = rng.Range(-1.0f, 1.0f);
    const float a = rng.Range(0.0f, 2.0f * Pi);
    // The max keeps rounding near the poles from handing sqrt a negative number, which would yield
    // NaN.
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

} // namespace

// Draws come from the caller's generator, so changing their number or order here alters every
// later particle of a seeded run.
void SampleShape(const ParticleShape& shape, detail::ParticleRandom& rng, Vec3& position, Vec3& direction) {
    // A negative or non-finite radius becomes 0, which collapses the shape to its centre.
    const float radius = std::max(0.0f, Finite(shape.Radius, 0.0f));
    switch (shape.Type) {
    case ParticleShapeType::Point:
        position = {};
        direction = PlanarDirection(rng);
        break;
    case ParticleShapeType::Circle: {
        direction = PlanarDirection(rng);
        // sqrt keeps the density even over the disc's area.
        const float r = shape.EmitFromEdge ? radius : radius * std::sqrt(rng.Unit());
        position = direction * r;
        break;
    }
    case ParticleShapeType::Sphere: {
        direction = SphereDirection(rng);
        // Volume grows with the cube of the radius, hence the cube root: a draw of 0.125 lands at
        // half the radius.
        const float r = shape.EmitFromEdge ? radius : radius * std::cbrt(rng.Unit());
        position = direction * r;
        break;
    }
    case ParticleShapeType::Box: {
        // The sign is dropped: a BoxSize.x of -4 gives a half extent of 2, so x spans -2 to 2.
        const Vec3 half{std::fabs(Finite(shape.BoxSize.x, 0.0f)) * 0.5f,
                        std::fabs(Finite(shape.BoxSize.y, 0.0f)) * 0.5f,
                        std::fabs(Finite(shape.BoxSize.z, 0.0f)) * 0.5f};
        position = {rng.Range(-half.x, half.x), rng.Range(-half.y, half.y), rng.Range(-half.z, half.z)};
        direction = {0.0f, 1.0f, 0.0f};
        break;
    }
    case ParticleShapeType::Cone: {
        const float angle = std::clamp(Finite(shape.ConeAngle, 0.0f), 0.0f, 90.0f) * Deg2Rad;
        // Measured from +Y, so 0 points straight up and sine goes to x.
        const float a = rng.Range(-angle, angle);
        position = {rng.Range(-radius, radius), 0.0f, 0.0f};
        direction = {std::sin(a), std::cos(a), 0.0f};
        break;
    }
    }
    // Runs after the switch, so the position still follows the shape's own direction.
    if (shape.RandomDirection) {
        direction = PlanarDirection(rng);
    }
    const Vec3 offset{Finite(shape.Offset.x, 0.0f), Finite(shape.Offset.y, 0.0f), Finite(shape.Offset.z, 0.0f)};
    position += offset;
}

} // namespace engine
