// The cursor follows its brick's object, checked by id and incarnation every frame.
#include "game/flow/KeyCursor.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace KeloPuzzle {

void KeyCursor::Follow(engine::GameObject* target) {
    m_TargetId = target != nullptr ? target->InstanceId() : 0;
    m_Incarnation = target != nullptr ? target->Incarnation() : 0;
    LateUpdate();
}

void KeyCursor::LateUpdate() {
    engine::GameObject* target = m_TargetId != 0 ? engine::GameObject::FindById(m_TargetId) : nullptr;
    if (target == nullptr || target->Incarnation() != m_Incarnation) {
        m_TargetId = 0;
        return;
    }
    const engine::Vec3 p = target->GetTransform().Position();
    engine::Transform& t = GetTransform();
    if (t.Position() != engine::Vec3{p.x, p.y, 0.0f}) {
        t.SetPosition({p.x, p.y, 0.0f});
    }
}

} // namespace KeloPuzzle
