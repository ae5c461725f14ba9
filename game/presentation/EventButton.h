// UI buttons that raise a game event when clicked. EventButton swaps its background while pressed
// and can pulse it on a click (dropping clicks during the pulse); EventButtonClick just raises.
#pragma once

#include "engine/render/Sprite.h"
#include "engine/scene/Behaviour.h"

namespace engine {
class UIImage;
}

namespace KeloPuzzle {

class EventObject;

class EventButton : public engine::ComponentOf<EventButton, engine::Behaviour> {
public:
    const EventObject* m_EventObj = nullptr;
    engine::UIImage* m_ImgBgButton = nullptr;
    engine::SpritePtr m_SpriteBgButtonOn;
    engine::SpritePtr m_SpriteBgButtonOff;
    /// The scale the background pulses to on a click; 1 means no pulse.
    float m_ScaleOnClick = 1.0f;

    bool IsTweening() const { return m_isTweening; }

    void Start() override;
    void RemapReferences(const engine::CloneMap& map) override;

private:
    void OnClick();
    bool m_isTweening = false;
};

class EventButtonClick : public engine::ComponentOf<EventButtonClick, engine::Behaviour> {
public:
    const EventObject* m_EventObj = nullptr;
    void Start() override;
};

} // namespace KeloPuzzle
