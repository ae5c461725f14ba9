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
    if (m_isTweening) {
        return;
    }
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
        m_isTweening = true;
        engine::Tweens::Scale(*rect, m_ScaleOnClick, 0.1f).SetLoops(2, engine::LoopType::Yoyo).OnComplete([this] {
            m_isTweening = false;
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
