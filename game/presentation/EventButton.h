// UI buttons that raise a game event when clicked. EventButton swaps its background while pressed
// and can pulse it on a click (dropping clicks during the pulse); EventButtonClick just raises.
#pragma once

#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Behaviour.h"
#include "engine/tween/Tween.h"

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

    /// A pulse runs: clicks are dropped. Ends when the pulse completes or is killed.
    bool IsTweening() const { return m_isTweening && m_Pulse.IsActive(); }

    void Start() override;
    void RemapReferences(const engine::CloneMap& map) override;

private:
    void OnClick();
    bool m_isTweening = false;
    engine::Tween m_Pulse;
    /// The background's scale when the pulse began, which it returns to however it ends.
    engine::Vec3 m_RestScale{1.0f, 1.0f, 1.0f};
};

class EventButtonClick : public engine::ComponentOf<EventButtonClick, engine::Behaviour> {
public:
    const EventObject* m_EventObj = nullptr;
    void Start() override;
};

} // namespace KeloPuzzle
