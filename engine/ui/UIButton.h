// A button: notifications for pointer down, up, enter, exit and click (press and release on the
// same button), fed by the UI system from the pointer. Labels and images under a button's object
// send their touches to it.
#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class UIGraphic;

class UIButton : public ComponentOf<UIButton> {
public:
    UIButton() = default;
    /// Clones copy the settings but start without subscribers.
    UIButton(const UIButton& other);
    UIButton& operator=(const UIButton&) = delete;

    /// A button that is not interactable sends nothing; its graphics still take the touches.
    bool Interactable = true;
    /// The graphic that shows the button (its background), for code that changes its looks.
    UIGraphic* TargetGraphic = nullptr;

    UIEvent OnPointerDown;
    UIEvent OnPointerUp;
    UIEvent OnPointerEnter;
    UIEvent OnPointerExit;
    UIEvent OnClick;

    /// The pointer went down on this button and is still held.
    bool IsPressed() const { return m_Pressed; }
    /// The pointer is over this button.
    bool IsHovered() const { return m_Hovered; }

    void RemapReferences(const CloneMap& map) override;

protected:
    void OnAttached() override;

private:
    friend class UISystem;
    bool m_Pressed = false;
    bool m_Hovered = false;
};

} // namespace engine
