// Buttons: cloning without subscribers, the target graphic following a clone, registration.
#include "engine/ui/UIButton.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/UIGraphic.h"

namespace engine {

UIButton::UIButton(const UIButton& other)
    : ComponentOf(other), Interactable(other.Interactable), TargetGraphic(other.TargetGraphic) {}

void UIButton::OnAttached() {
    Object().RegisterTyped(this);
}

void UIButton::RemapReferences(const CloneMap& map) {
    RemapObject(TargetGraphic, map);
}

} // namespace engine
