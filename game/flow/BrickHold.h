// Holding a brick: the pick (under the pointer, or the keyboard cursor's brick), the drag after the
// pointer, the keyboard's one-column slides, the put-back, and the drop that hands the move on.
// Owns: interaction state (the translucent shadow at the brick's starting place, the pointer's
// distance from the brick). The held brick and its limits are the store's GamePlay record.
#pragma once

#include "engine/core/Math.h"

namespace engine {
class GameObject;
}

namespace KeloPuzzle {

namespace Component {
struct Brick;
}
class SpawnController;
class IHintRequests;
class ITutorialScript;
struct TutorialData;

class BrickHold {
public:
    /// Caches the controllers a pick and a drop reach; called from the owner's BehaviourStart.
    void Start();

    /// The pointer in world units: the first touch, else the mouse.
    static engine::Vec2 PointerPos();
    /// A press at the pointer: picks the brick under it, unless the press is on interface that
    /// takes touches. True when a brick was picked.
    bool PickUnderPointer();
    /// The pick's steps for `brick` with the pointer at world x `pointerX`; false when refused.
    bool Pick(Component::Brick& brick, float pointerX);
    /// The held brick follows the pointer within its drag limits.
    void Drag(float deltaTime);
    /// Moves the held brick `columns` from the column it stands over, within its drag limits.
    void Slide(int columns);
    /// A brick is held.
    bool IsHolding() const;
    /// Puts the held brick back where it was picked (a drop on its own columns, which is no move).
    void PutBack();
    void Drop();
    /// A new game: no pointer distance carried over.
    void Clear() { m_Offset = 0.0f; }

private:
    SpawnController* m_SpawnController = nullptr;
    IHintRequests* m_HintController = nullptr;
    ITutorialScript* m_TutorialController = nullptr;
    /// The tutorial's guided moves: what its steps let the player pick and where they must drop.
    const TutorialData* m_TutorialData = nullptr;

    /// The translucent copy of the held brick at its starting place.
    engine::GameObject* m_BrickShadow = nullptr;
    /// Horizontal distance between the pointer and the held brick at the pick.
    float m_Offset = 0.0f;
};

} // namespace KeloPuzzle
