// Record methods that touch scene objects.
#include "game/core/Component/Records.h"

#include "engine/scene/GameObject.h"

namespace KeloPuzzle::Component {

void Brick::SetActive(bool isActive) {
    if (obj) {
        obj->SetActive(isActive);
    }
}

} // namespace KeloPuzzle::Component
