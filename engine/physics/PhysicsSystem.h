// The engine subsystem that advances every rigid body on each fixed step.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/loop/EngineSystem.h"

namespace engine {

class Rigidbody;

/// Reach it with Engine::Get().System<PhysicsSystem>(); the first Rigidbody created brings it in.
class PhysicsSystem : public EngineSystem {
public:
    PhysicsSystem();

    Vec3 Gravity() const { return m_Gravity; }
    /// Non-finite components are ignored (the old value is kept).
    void SetGravity(Vec3 gravity);

    void FixedStep(float dt) override;
    /// Blocked while a body moves; bodies at rest keep still through passed frames.
    void QuietUntil(QuietHorizon& horizon) const override {
        if (HasMovingBodies()) {
            horizon.Block();
        }
    }

    /// True while some simulated body moves or will move (falls, spins, has forces pending).
    bool HasMovingBodies() const;
    size_t BodyCount() const { return m_Bodies.size(); }

    // Bodies join and leave on their own (constructor and destructor).
    void Add(Rigidbody* body);
    void Remove(Rigidbody* body);

private:
    static bool Simulated(const Rigidbody& body);

    std::vector<Rigidbody*> m_Bodies;
    Vec3 m_Gravity{0.0f, -9.81f, 0.0f};
};

} // namespace engine
