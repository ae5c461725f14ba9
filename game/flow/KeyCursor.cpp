// The cursor follows its brick's object, checked every frame.
#include "game/flow/KeyCursor.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace KeloPuzzle {

void KeyCursor::Follow(engine::GameObject* target) {
    m_Target.Set(target);
    // Moves the sprite at once, without waiting for the next late update.
    LateUpdate();
}

void KeyCursor::LateUpdate() {
    engine::GameObject* target = m_Target.Get();
    if (target == nullptr) {
        m_Target.Reset();
        return;
    }
    const engine::Vec3 p = target->GetTransform().Position();
    engine::Transform& t = GetTransform();
    // The brick's depth is dropped: one at (2, 3, 5) puts the cursor at (2, 3, 0). A cursor
    // already there is not written again.
    if (t.Position() != engine::Vec3{p.x, p.y, 0.0f}) {
        t.SetPosition({p.x, p.y, 0.0f});
    }
}

} // namespace KeloPuzzle
