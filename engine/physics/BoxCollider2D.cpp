// Point and ray tests of a box collider, done in the box's own 2D coordinates.
#include "engine/physics/BoxCollider2D.h"

#include <cmath>
#include <limits>

#include "engine/scene/GameObject.h"

namespace engine {

void BoxCollider2D::OnAttached() {
    Object().RegisterTyped(this);
}

namespace {

// The box plane seen along z: world xy = Origin + u * AxisU + v * AxisV. Picking looks straight
// down the z axis, so any 3D rotation of the object shows here as a skewed parallelogram.
struct PlaneFrame {
    Vec2 Origin;
    Vec2 AxisU;
    Vec2 AxisV;
    float Det = 0.0f;
    float AreaScale = 0.0f; // |u axis| * |v axis| in 3D, before projection

    static PlaneFrame Of(const Transform& t) {
        Mat4 m = t.LocalToWorld();
        PlaneFrame f;
        f.Origin = m.TransformPoint({0, 0, 0}).XY();
        Vec3 u = m.TransformVector({1, 0, 0});
        Vec3 v = m.TransformVector({0, 1, 0});
        f.AxisU = u.XY();
        f.AxisV = v.XY();
        f.AreaScale = u.Length() * v.Length();
        f.Det = f.AxisU.x * f.AxisV.y - f.AxisU.y * f.AxisV.x;
        return f;
    }
    // A box seen edge-on, or scaled to nothing, covers no area and can't be hit. The bound is
    // relative (how much of the box's own area survives the projection) so tiny boxes still work.
    bool Degenerate() const { return !(std::fabs(Det) > 1e-5f * AreaScale); }
    Vec2 ToLocalVector(Vec2 w) const {
        return {(w.x * AxisV.y - w.y * AxisV.x) / Det, (AxisU.x * w.y - AxisU.y * w.x) / Det};
    }
    Vec2 ToLocalPoint(Vec2 w) const { return ToLocalVector(w - Origin); }
};

} // namespace

bool BoxCollider2D::OverlapPoint(Vec2 world) const {
    PlaneFrame f = PlaneFrame::Of(GetTransform());
    if (f.Degenerate()) {
        return false;
    }
    Vec2 p = f.ToLocalPoint(world) - Offset;
    // Written so that a NaN anywhere means "outside".
    return std::fabs(p.x) <= std::fabs(Size.x) * 0.5f && std::fabs(p.y) <= std::fabs(Size.y) * 0.5f;
}

std::optional<float> BoxCollider2D::IntersectRay(Vec2 origin, Vec2 direction, float maxDistance) const {
    PlaneFrame f = PlaneFrame::Of(GetTransform());
    if (f.Degenerate()) {
        return std::nullopt;
    }
    // An affine map keeps the ray parameter, so the slab test runs in local units and its t is
    // still the world distance along the unit direction.
    Vec2 o = f.ToLocalPoint(origin) - Offset;
    Vec2 d = f.ToLocalVector(direction);
    float lo = 0.0f;
    float hi = maxDistance;
    const float oc[2] = {o.x, o.y};
    const float dc[2] = {d.x, d.y};
    const float half[2] = {std::fabs(Size.x) * 0.5f, std::fabs(Size.y) * 0.5f};
    for (int axis = 0; axis < 2; ++axis) {
        if (std::fabs(dc[axis]) < 1e-12f) {
            if (!(std::fabs(oc[axis]) <= half[axis])) {
                return std::nullopt;
            }
            continue;
        }
        float t0 = (-half[axis] - oc[axis]) / dc[axis];
        float t1 = (half[axis] - oc[axis]) / dc[axis];
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
        if (!(lo <= hi)) {
            return std::nullopt;
        }
    }
    return lo;
}

} // namespace engine
