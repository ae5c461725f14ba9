// A 3D rigid body moved by gravity, forces and torques on the fixed step (no collisions).
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

enum class ForceMode {
    Force,          ///< newtons: changes velocity by F * dt / mass over the next step
    Acceleration,   ///< m/s²: changes velocity by a * dt, whatever the mass
    Impulse,        ///< N·s: changes velocity by J / mass at once (at the next step)
    VelocityChange, ///< m/s: changes velocity by v at once, whatever the mass
};

/// The body's state is its object's transform: moving the transform moves the body. Forces and
/// torques added between two fixed steps are applied at the next one and then cleared. The body
/// joins the engine's PhysicsSystem when it is created (a body made without a running engine is
/// never simulated); bodies on inactive or destroyed objects are skipped.
class Rigidbody : public ComponentOf<Rigidbody> {
public:
    Rigidbody();
    Rigidbody(const Rigidbody& other);
    Rigidbody& operator=(const Rigidbody&) = delete;
    ~Rigidbody() override;

    /// Kilograms; values below 1e-7 (or not a number) count as 1e-7.
    float Mass = 1.0f;
    /// A kinematic body is not moved by forces, torques, gravity or its velocities; forces
    /// added while kinematic are dropped.
    bool IsKinematic = false;
    bool UseGravity = true;
    /// World-space velocity, m/s.
    Vec3 Velocity;
    /// World-space angular velocity in radians per second (axis times rate).
    Vec3 AngularVelocity;
    /// Linear damping per second: each step velocity is scaled by max(0, 1 - Drag * dt).
    float Drag = 0.0f;
    /// Angular damping per second, as Drag.
    float AngularDrag = 0.05f;
    /// Cap on the angular speed, rad/s.
    float MaxAngularVelocity = 7.0f;
    /// Diagonal inertia tensor in the body's local axes, kg·m². Zero (the default) means a solid
    /// unit cube of the body's mass (Mass / 6 on every axis).
    Vec3 InertiaTensor;

    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    /// A force given in the body's local axes.
    void AddRelativeForce(Vec3 force, ForceMode mode = ForceMode::Force);
    /// World-space torque; Force/Impulse are divided by the inertia, the other modes are not.
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

    /// Sets the inertia tensor of a solid box of this size and the current mass.
    void SetInertiaFromBox(Vec3 size);

    /// World position and rotation (those of the transform).
    Vec3 Position() const;
    void SetPosition(Vec3 world);
    Quat Rotation() const;
    void SetRotation(Quat world);

    /// No velocity, no spin and nothing added since the last step (gravity aside).
    bool IsAtRest() const;

    /// One fixed step of `dt` seconds with gravity `gravity`. The PhysicsSystem calls this.
    void Integrate(float dt, Vec3 gravity);

private:
    float EffectiveMass() const;
    Vec3 EffectiveInertia() const;

    // Accumulated since the last step: per-dt terms (force, acceleration) and one-off velocity
    // changes (impulse, velocity change), linear and angular.
    Vec3 m_Force;
    Vec3 m_Acceleration;
    Vec3 m_Impulse;
    Vec3 m_DeltaVelocity;
    Vec3 m_Torque;
    Vec3 m_AngularAcceleration;
    Vec3 m_AngularImpulse;
    Vec3 m_DeltaAngularVelocity;
};

} // namespace engine
