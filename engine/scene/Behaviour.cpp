// Behaviour state changes and the routines they own.
#include "engine/scene/Behaviour.h"

#include "engine/loop/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {

// Turns changes of the enabled flag into lifecycle callbacks and hands routines to the engine's
// scheduler with this behaviour as their owner. The destructor and StopAllRoutines skip the
// scheduler when there is no engine.
Behaviour::~Behaviour() {
    if (Engine* e = Engine::TryGet()) {
        e->Routines().StopAllOwnedBy(this);
    }
}

void Behaviour::SetEnabled(bool enabled) {
    if (m_Enabled == enabled) {
        return;
    }
    // The flag is stored even when no callback can run now; GameObject::AwakeBehaviours reads it
    // once the object becomes active.
    m_Enabled = enabled;
    GameObject& obj = Object();
    if (!obj.GetScene().IsLive() || !obj.ActiveInHierarchy()) {
        return;
    }
    if (enabled) {
        // A behaviour disabled from the start may not have had Awake yet, and Awake must come
        // before OnEnable.
        if (!m_Awoken) {
            m_Awoken = true;
            Awake();
        }
        if (!m_EnabledCalled) {
            m_EnabledCalled = true;
            OnEnable();
        }
    } else if (m_EnabledCalled) {
        m_EnabledCalled = false;
        OnDisable();
    }
}

bool Behaviour::IsActiveAndEnabled() const {
    return m_Enabled && Object().ActiveInHierarchy();
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    return Engine::Get().Routines().Start(std::move(routine), this);
}

void Behaviour::StopRoutine(RoutineHandle handle) {
    Engine::Get().Routines().Stop(handle);
}

void Behaviour::StopAllRoutines() {
    if (Engine* e = Engine::TryGet()) {
        e->Routines().StopAllOwnedBy(this);
    }
}

} // namespace engine
