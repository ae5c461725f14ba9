// Buttons: cloning without subscribers, and the target graphic following a clone.
#include "engine/ui/UIButton.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/UIGraphic.h"

namespace engine {

UIButton::UIButton(const UIButton& other)
    : ComponentOf(other), Interactable(other.Interactable), TargetGraphic(other.TargetGraphic) {}

void UIButton::RemapReferences(const CloneMap& map) {
    RemapObject(TargetGraphic, map);
}

} // namespace engine
