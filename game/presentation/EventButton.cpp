// Button clicks into game events, with the press look and the click pulse.
#include "game/presentation/EventButton.h"

#include "engine/scene/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UITweens.h"
#include "game/core/Controllers.h"
#include "game/core/EventController.h"
#include "game/presentation/SoundController.h"

namespace KeloPuzzle {

void EventButton::Start() {
    auto* button = Object().GetComponent<engine::UIButton>();
    if (button == nullptr) {
        return;
    }
    button->OnClick.Add([this] { OnClick(); });
    button->OnPointerDown.Add([this] {
        if (m_ImgBgButton && m_SpriteBgButtonOff) {
            m_ImgBgButton->Sprite = m_SpriteBgButtonOff;
        }
    });
    auto showOn = [this] {
        if (m_ImgBgButton && m_SpriteBgButtonOn) {
            m_ImgBgButton->Sprite = m_SpriteBgButtonOn;
        }
    };
    button->OnPointerUp.Add(showOn);
    button->OnPointerExit.Add(showOn);
}

void EventButton::OnClick() {
    // A pulse killed from outside (a new game kills every tween) ends the busy state as well.
    if (m_isTweening && m_Pulse.IsActive()) {
        return;
    }
    m_isTweening = false;
    if (auto* hub = Controllers::Get<EventController>()) {
        hub->RaiseEvent(m_EventObj, EventParam(&Object()));
    }
    if (auto* sound = Controllers::Get<SoundController>()) {
        sound->PlaySoundNormal(SoundList::BUTTON_CLICK, 0.75f);
    }
    if (m_ScaleOnClick != 1.0f && m_ImgBgButton != nullptr) {
        engine::UIRect* rect = m_ImgBgButton->Object().GetComponent<engine::UIRect>();
        if (rect == nullptr) {
            return;
        }
        // However the pulse ends (a pulse cut short stops part-way), the background is back at the
        // size it had when it was clicked.
        m_RestScale = rect->GetTransform().LocalScale();
        m_isTweening = true;
        m_Pulse =
            engine::Tweens::Scale(*rect, m_ScaleOnClick, 0.1f).SetLoops(2, engine::LoopType::Yoyo).OnKill([this, rect] {
                m_isTweening = false;
                rect->GetTransform().SetLocalScale(m_RestScale);
            });
    }
}

void EventButton::RemapReferences(const engine::CloneMap& map) {
    engine::RemapObject(m_ImgBgButton, map);
}

void EventButtonClick::Start() {
    auto* button = Object().GetComponent<engine::UIButton>();
    if (button == nullptr) {
        return;
    }
    button->OnClick.Add([this] {
        if (auto* hub = Controllers::Get<EventController>()) {
            hub->RaiseEvent(m_EventObj, EventParam(&Object()));
        }
        // This button expects the sound controller; without one it only raises the event.
        if (auto* sound = Controllers::Get<SoundController>()) {
            sound->PlaySoundNormal(SoundList::BUTTON_CLICK, 0.75f);
        }
    });
}

} // namespace KeloPuzzle
