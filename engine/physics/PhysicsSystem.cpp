// Drives the rigid bodies on the fixed step, in the order they were created.
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/loop/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {

PhysicsSystem::PhysicsSystem() {
    if (Engine* e = Engine::TryGet()) {
        // The probe lives in the engine that also owns this system.
        e->SetBusyProbe([this] { return HasMovingBodies(); });
    }
}

void PhysicsSystem::SetGravity(Vec3 gravity) {
    if (std::isfinite(gravity.x) && std::isfinite(gravity.y) && std::isfinite(gravity.z)) {
        m_Gravity = gravity;
    }
}

void PhysicsSystem::Add(Rigidbody* body) {
    if (body && std::find(m_Bodies.begin(), m_Bodies.end(), body) == m_Bodies.end()) {
        m_Bodies.push_back(body);
    }
}

void PhysicsSystem::Remove(Rigidbody* body) {
    std::erase(m_Bodies, body);
}

bool PhysicsSystem::Simulated(const Rigidbody& body) {
    if (!body.IsAttached()) {
        return false;
    }
    const GameObject& obj = body.Object();
    // Templates kept in a scene that is not running, pooled (inactive) and dying objects stay put.
    return !obj.IsDestroyed() && obj.GetScene().IsLive() && obj.ActiveInHierarchy();
}

void PhysicsSystem::FixedStep(float dt) {
    for (size_t i = 0; i < m_Bodies.size(); ++i) {
        Rigidbody* body = m_Bodies[i];
        if (Simulated(*body)) {
            body->Integrate(dt, m_Gravity);
        }
    }
}

bool PhysicsSystem::HasMovingBodies() const {
    bool falling = m_Gravity != Vec3{};
    return std::any_of(m_Bodies.begin(), m_Bodies.end(), [falling](const Rigidbody* b) {
        return !b->IsKinematic && Simulated(*b) && (!b->IsAtRest() || (falling && b->UseGravity));
    });
}

} // namespace engine
