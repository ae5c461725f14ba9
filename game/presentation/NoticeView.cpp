// The banner's phases run on real time in Update, not on tweens: a new game kills every tween, and
// a notice must neither stop half-way nor wait while the game is paused.
#include "game/presentation/NoticeView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/loop/Time.h"
#include "engine/platform/Notices.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "game/core/Data/DataRecords.h"

namespace KeloPuzzle {
namespace {

float OutBack(float t) {
    constexpr float c1 = 1.4f, c3 = c1 + 1.0f;
    const float u = t - 1.0f;
    return 1.0f + c3 * u * u * u + c1 * u * u;
}

void SetAlpha(engine::GameObject& root, float alpha) {
    if (auto* image = root.GetComponent<engine::UIImage>()) {
        image->SetAlpha(alpha);
    }
    for (engine::Transform* child : root.GetTransform().Children()) {
        SetAlpha(child->Object(), alpha);
    }
}

} // namespace

void NoticeView::Start() {
    if (m_Close != nullptr) {
        m_Close->OnClick.Add([this] { Close(); });
    }
    if (m_Card != nullptr) {
        m_Card->Object().SetActive(false);
    }
}

void NoticeView::QuietUntil(engine::QuietHorizon& horizon) const {
    // Idle past its gap with nothing to show, each frame only looks for a notice; else it counts time.
    if (m_Card != nullptr &&
        !(m_Phase == Phase::Idle && m_Clock >= GAP_SECONDS && !engine::Notices::Pending().has_value())) {
        horizon.Block();
    }
}

void NoticeView::Update() {
    if (m_Card == nullptr) {
        return;
    }
    m_Clock += engine::Time::UnscaledDeltaTime();
    switch (m_Phase) {
    case Phase::Idle:
        if (m_Clock >= GAP_SECONDS) {
            ShowNext();
        }
        break;
    case Phase::In:
        Place(std::min(1.0f, m_Clock / IN_SECONDS));
        if (m_Clock >= IN_SECONDS) {
            m_Phase = Phase::Shown;
            m_Clock = 0.0f;
        }
        break;
    case Phase::Shown:
        if (m_Clock >= SHOW_SECONDS) {
            Close();
        }
        break;
    case Phase::Out:
        Place(1.0f - std::min(1.0f, m_Clock / OUT_SECONDS));
        if (m_Clock >= OUT_SECONDS) {
            m_Card->Object().SetActive(false);
            m_Phase = Phase::Idle;
            m_Clock = 0.0f;
            m_Key.clear();
        }
        break;
    }
}

void NoticeView::ShowNext() {
    const std::optional<std::string> key = engine::Notices::Pending();
    if (!key) {
        return;
    }
    const std::string* text = m_Strings != nullptr ? m_Strings->NoticeText(*key) : nullptr;
    if (text == nullptr || !m_DrawCard) {
        // A notice the game has no words for can't be shown; its log line said what happened.
        engine::Notices::Dismiss(*key);
        return;
    }
    m_Card->Sprite = m_DrawCard(*text);
    m_Key = *key;
    m_Phase = Phase::In;
    m_Clock = 0.0f;
    if (m_Close != nullptr) {
        m_Close->Interactable = true;
    }
    m_Card->Object().SetActive(true);
    Place(0.0f);
    engine::Log::Info(engine::Log::Str("notice shown: ", *text));
}

void NoticeView::Close() {
    if (m_Phase != Phase::In && m_Phase != Phase::Shown) {
        return;
    }
    engine::Notices::Dismiss(m_Key);
    // From where it is: a notice closed while it slides in leaves from there.
    const float shown = m_Phase == Phase::In ? std::min(1.0f, m_Clock / IN_SECONDS) : 1.0f;
    m_Phase = Phase::Out;
    m_Clock = (1.0f - shown) * OUT_SECONDS;
    if (m_Close != nullptr) {
        m_Close->Interactable = false;
    }
}

void NoticeView::Place(float t) {
    const float eased = m_Phase == Phase::Out ? t * t : OutBack(t);
    if (auto* rect = m_Card->Object().GetComponent<engine::UIRect>()) {
        rect->SetAnchoredPositionY(m_HiddenY + (m_ShownY - m_HiddenY) * eased);
    }
    SetAlpha(m_Card->Object(), std::clamp(t * 1.6f, 0.0f, 1.0f));
}

} // namespace KeloPuzzle
