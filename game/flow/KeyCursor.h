// The keyboard cursor's sprite stands over the brick it is on, placed after the frame's tweens have
// moved that brick, so it never trails a falling or rising brick by a frame.
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ObjRef.h"

namespace KeloPuzzle {

class KeyCursor : public engine::ComponentOf<KeyCursor, engine::Behaviour> {
public:
    /// Stands over `target` from now on (null: stays where it is). A target that goes or is
    /// recycled is let go.
    void Follow(engine::GameObject* target);
    void LateUpdate() override;

private:
    engine::ObjRef<> m_Target;
};

} // namespace KeloPuzzle
