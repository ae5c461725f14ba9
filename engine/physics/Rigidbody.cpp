// Rigid-body integration: semi-implicit Euler on position and rotation, with damping.
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/loop/Engine.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {

bool Finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Equals the inverse only for a unit quaternion; Integrate uses it to turn world vectors into body
// axes.
Quat Conjugated(Quat q) {
    return {-q.x, -q.y, -q.z, q.w};
}

Vec3 Divide(Vec3 a, Vec3 b) {
    return {a.x / b.x, a.y / b.y, a.z / b.z};
}

// Share of the velocity kept over one step: drag 2 at dt 0.02 keeps 0.96. The floor at 0 stops a
// large drag from reversing the motion, and a negative or NaN drag damps nothing.
float Damping(float drag, float dt) {
    if (!(drag > 0.0f)) {
        return 1.0f;
    }
    return std::max(0.0f, 1.0f - drag * dt);
}

} // namespace

Rigidbody::Rigidbody() {
    if (Engine* e = Engine::TryGet()) {
        e->System<PhysicsSystem>().Add(this);
    }
}

// A clone copies the settings and velocities; pending forces belong to the original.
Rigidbody::Rigidbody(const Rigidbody& other)
    : ComponentOf<Rigidbody>(other), Mass(other.Mass), IsKinematic(other.IsKinematic), UseGravity(other.UseGravity),
      Velocity(other.Velocity), AngularVelocity(other.AngularVelocity), Drag(other.Drag),
      AngularDrag(other.AngularDrag), MaxAngularVelocity(other.MaxAngularVelocity), InertiaTensor(other.InertiaTensor) {
    // The system holds addresses, so the copy must join by itself; the original's entry doesn't
    // cover it.
    if (Engine* e = Engine::TryGet()) {
        e->System<PhysicsSystem>().Add(this);
    }
}

Rigidbody::~Rigidbody() {
    if (Engine* e = Engine::TryGet()) {
        // Looks the system up without bringing one in during teardown. Leaving the list matters
        // because the system keeps raw pointers and would otherwise step a destroyed body.
        if (auto* system = e->FindSystem<PhysicsSystem>()) {
            system->Remove(this);
        }
    }
}

// The floor keeps divisions by mass finite for zero or negative values, and the comparison also
// sends NaN to it.
float Rigidbody::EffectiveMass() const {
    return Mass >= 1e-7f ? Mass : 1e-7f;
}

// Each axis falls back on its own to the inertia of a solid unit cube, mass / 6, when its tensor
// component is tiny, negative or not finite. The result is therefore never zero to divide by.
Vec3 Rigidbody::EffectiveInertia() const {
    Vec3 cube = Vec3::One() * (EffectiveMass() / 6.0f);
    auto pick = [](float given, float fallback) { return given > 1e-9f && std::isfinite(given) ? given : fallback; };
    return {pick(InertiaTensor.x, cube.x), pick(InertiaTensor.y, cube.y), pick(InertiaTensor.z, cube.z)};
}

// Solid box formula: mass 12 and size (1, 2, 3) give (13, 10, 5). It uses the mass at the time of
// the call; a later change of Mass leaves the tensor as it was.
void Rigidbody::SetInertiaFromBox(Vec3 size) {
    float m = EffectiveMass();
    Vec3 s2 = Scale(size, size);
    InertiaTensor = Vec3{s2.y + s2.z, s2.x + s2.z, s2.x + s2.y} * (m / 12.0f);
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    // Kinematic bodies ignore forces; a bad number must not poison the body for good.
    if (IsKinematic || !Finite(force)) {
        return;
    }
    // Only sums are kept here; Velocity changes in the next Integrate. The modes stay apart
    // because each scales differently: with mass 2 and dt 0.02, a value of 10 adds 0.1 as Force,
    // 0.2 as Acceleration, 5 as Impulse and 10 as VelocityChange.
    switch (mode) {
    case ForceMode::Force:
        m_Force += force;
        break;
    case ForceMode::Acceleration:
        m_Acceleration += force;
        break;
    case ForceMode::Impulse:
        m_Impulse += force;
        break;
    case ForceMode::VelocityChange:
        m_DeltaVelocity += force;
        break;
    }
}

// Torques are in world axes and wait for Integrate like forces, but inertia takes the place of
// mass.
void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
    if (IsKinematic || !Finite(torque)) {
        return;
    }
    switch (mode) {
    case ForceMode::Force:
        m_Torque += torque;
        break;
    case ForceMode::Acceleration:
        m_AngularAcceleration += torque;
        break;
    case ForceMode::Impulse:
        m_AngularImpulse += torque;
        break;
    case ForceMode::VelocityChange:
        m_DeltaAngularVelocity += torque;
        break;
    }
}

// The direction is fixed with the rotation at the time of the call; turning the body before the
// next step doesn't redirect it.
void Rigidbody::AddRelativeForce(Vec3 force, ForceMode mode) {
    AddForce(Rotation().Rotate(force), mode);
}

void Rigidbody::AddRelativeTorque(Vec3 torque, ForceMode mode) {
    AddTorque(Rotation().Rotate(torque), mode);
}

Vec3 Rigidbody::Position() const {
    return GetTransform().Position();
}
void Rigidbody::SetPosition(Vec3 world) {
    GetTransform().SetPosition(world);
}
Quat Rigidbody::Rotation() const {
    return GetTransform().Rotation();
}
void Rigidbody::SetRotation(Quat world) {
    GetTransform().SetRotation(world);
}

// Compares exactly, with no threshold, so a body creeping under drag still counts as moving.
// Pending pushes count too, which lets HasMovingBodies notice a body pushed but not yet stepped.
// Gravity is left to that caller.
bool Rigidbody::IsAtRest() const {
    const Vec3 zero{};
    return Velocity == zero && AngularVelocity == zero && m_Force == zero && m_Acceleration == zero &&
           m_Impulse == zero && m_DeltaVelocity == zero && m_Torque == zero && m_AngularAcceleration == zero &&
           m_AngularImpulse == zero && m_DeltaAngularVelocity == zero;
}

void Rigidbody::Integrate(float dt, Vec3 gravity) {
    Vec3 force = m_Force, accel = m_Acceleration, impulse = m_Impulse, deltaV = m_DeltaVelocity;
    Vec3 torque = m_Torque, angAccel = m_AngularAcceleration, angImpulse = m_AngularImpulse,
         deltaW = m_DeltaAngularVelocity;
    // Cleared before the early return, so pushes left from before a body became kinematic can't
    // burst out when it is released.
    m_Force = m_Acceleration = m_Impulse = m_DeltaVelocity = Vec3{};
    m_Torque = m_AngularAcceleration = m_AngularImpulse = m_DeltaAngularVelocity = Vec3{};
    if (IsKinematic || !(dt > 0.0f)) {
        return;
    }

    // Linear: velocity first, then position with the new velocity (semi-implicit Euler).
    float mass = EffectiveMass();
    // Gravity joins as an acceleration, so mass doesn't affect the fall.
    Vec3 a = force / mass + accel + (UseGravity ? gravity : Vec3{});
    // Damping also covers what this step added. From rest under -9.81 with dt 0.02 and no drag, y
    // velocity becomes -0.1962 and the body drops 0.003924 in the same step.
    Velocity = (Velocity + a * dt + impulse / mass + deltaV) * Damping(Drag, dt);

    // Angular: torques act through the inertia, taken along the body's own axes.
    Transform& t = GetTransform();
    Quat q = t.Rotation();
    Vec3 inertia = EffectiveInertia();
    // Turns the torque into body axes, divides per axis, then turns the result back to world axes.
    // Angular accelerations and velocity changes bypass this.
    auto throughInertia = [&](Vec3 worldTorque) {
        return q.Rotate(Divide(Conjugated(q).Rotate(worldTorque), inertia));
    };
    AngularVelocity = (AngularVelocity + throughInertia(torque * dt + angImpulse) + angAccel * dt + deltaW) *
                      Damping(AngularDrag, dt);
    // A negative or NaN limit counts as 0 and stops all spin. Scaling by cap / w shortens the
    // vector but keeps its axis.
    float cap = MaxAngularVelocity >= 0.0f ? MaxAngularVelocity : 0.0f;
    if (float w = AngularVelocity.Length(); w > cap) {
        AngularVelocity = AngularVelocity * (cap / w);
    }

    // Keep a body that met a bad number (a huge mass ratio, say) still rather than lost.
    if (!Finite(Velocity)) {
        Velocity = Vec3{};
    }
    if (!Finite(AngularVelocity)) {
        AngularVelocity = Vec3{};
    }

    t.SetPosition(t.Position() + Velocity * dt);
    if (float w = AngularVelocity.Length(); w > 0.0f) {
        // AxisAngle takes degrees: 1 rad/s over 0.02 s is about 1.15. Multiplying on the left of q
        // turns about the world axis, and the check for w > 0 avoids an axis of zero length.
        t.SetRotation(Quat::AxisAngle(AngularVelocity, w * dt * Rad2Deg) * q);
    }
}

} // namespace engine
