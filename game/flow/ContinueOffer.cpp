// The continue offer: its panel, its countdown routine and the answers to it.
#include "game/flow/ContinueOffer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/loop/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"
#include "engine/ui/UITweens.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/core/GameHooks.h"
#include "game/flow/GamePlayController.h"
#include "game/presentation/SoundController.h"
#include "game/presentation/UIController.h"
#include "game/services/ServicesManager.h"

namespace KeloPuzzle {

namespace Rec = KeloPuzzle::Component;

namespace {

/// Where the panel's content waits below the screen, and where it slides up to.
constexpr float kPanelHiddenY = -1600.0f;
constexpr float kPanelShownY = 200.0f;
constexpr float kPanelSlideSeconds = 0.45f;
/// The countdown's first digit.
constexpr int kCountdownFrom = 5;

} // namespace

// Must run before Offer, the countdown and the button handlers, which use the flow without a
// check. Only Stop and ActivePanelContinue tolerate its absence.
void ContinueOffer::Start(GamePlayController& flow) {
    m_Flow = &flow;
    m_UIController = Controllers::Get<UIController>();
}

bool ContinueOffer::Offer() {
    IAdRequests* ads = Controllers::Get<IAdRequests>();
    // The offer needs an unused continue, a loaded reward ad and continue ads switched on. On
    // false nothing has been shown or changed, and ending the game is left to the caller.
    if (Components::Player().countContinue != 0 || ads == nullptr || !ads->IsRewardLoaded() ||
        !ads->IsContinueAdsEnabled()) {
        return false;
    }
    m_ContinueRoutine = m_Flow->StartRoutine(HandleContinue());
    return true;
}

void ContinueOffer::Stop() {
    if (m_Flow != nullptr) {
        m_Flow->StopRoutine(m_ContinueRoutine);
    }
    m_ContinueRoutine = {};
    m_ContinueRunning = false;
    // Marks the offer as answered, so a late press on the continue button is ignored.
    m_IsContinue = true;
    ActivePanelContinue(false);
}

void ContinueOffer::ActivePanelContinue(bool active) {
    if (m_Flow != nullptr && m_Flow->m_PanelContinue != nullptr) {
        m_Flow->m_PanelContinue->SetActive(active);
    }
}

void ContinueOffer::ShowCountdownDigit(int value) {
    const ContinueParts& parts = *m_Flow;
    if (parts.m_TextCountDown != nullptr && value != kCountdownFrom) {
        parts.m_TextCountDown->Text = std::to_string(value);
    }
    if (parts.m_ImgTimeContinue == nullptr) {
        return;
    }
    // A digit with no sprite in `timeNumbers` keeps the previous picture.
    if (value >= 0 && value < int(parts.timeNumbers.size())) {
        parts.m_ImgTimeContinue->Sprite = parts.timeNumbers[size_t(value)];
    }
    engine::Transform& t = parts.m_ImgTimeContinue->GetTransform();
    // Starts the digit at double size and fully transparent; the pop-in tweens in HandleContinue
    // shrink it to 1 and fade it in. Without them it would stay invisible.
    t.SetLocalScale({2.0f, 2.0f, 2.0f});
    parts.m_ImgTimeContinue->Tint = engine::Color{1.0f, 1.0f, 1.0f, 0.0f};
}

engine::Routine ContinueOffer::HandleContinue() {
    // This reference into the flow is used after every wait, so the flow must outlive the routine.
    const ContinueParts& parts = *m_Flow;
    m_ContinueRunning = true;
    Rec::Player& player = Components::Player();
    if (parts.m_ScoreContinueTxt != nullptr) {
        parts.m_ScoreContinueTxt->Text = std::to_string(player.score);
    }
    if (m_UIController != nullptr) {
        m_UIController->ShowShadow();
    }
    // The continue is spent once the offer is shown, whatever the answer, so Offer refuses until
    // the count is zero again.
    player.countContinue = 1;
    m_IsContinue = false;
    if (parts.m_PanelContinueContent != nullptr) {
        parts.m_PanelContinueContent->SetAnchoredPosition({0.0f, kPanelHiddenY});
    }
    ActivePanelContinue(true);
    if (parts.m_PanelContinueContent != nullptr) {
        engine::Tweens::MoveLocalY(parts.m_PanelContinueContent->GetTransform(), kPanelShownY, kPanelSlideSeconds)
            .SetEase(engine::Ease::OutBack);
    }
    int shown = kCountdownFrom;
    ShowCountdownDigit(shown);
    // Waits out the panel's slide, so the first digit pops in once the panel has arrived.
    co_await engine::Seconds{kPanelSlideSeconds};
    auto popIn = [&parts] {
        if (parts.m_ImgTimeContinue != nullptr) {
            engine::Tweens::Fade(*parts.m_ImgTimeContinue, 1.0f, 0.45f).SetEase(engine::Ease::OutQuad);
            engine::Tweens::Scale(parts.m_ImgTimeContinue->GetTransform(), 1.0f, 0.45f).SetEase(engine::Ease::OutBack);
        }
        if (auto* sound = Controllers::Get<SoundController>()) {
            sound->PlaySoundNormal(SoundList::COUNTING, 1.0f);
        }
    };
    popIn();
    // The digits 5, 4, 3, 2, 1 and last 0 (the time rounded up) each pop in with a tick.
    float remaining = float(kCountdownFrom);
    // With 0.1 s frames, 5.0 drops to 4.9, which rounds up to the 5 already shown, so nothing
    // pops. Once the time falls to 4.0 the value becomes 4 and the new digit pops in. A last frame
    // that takes it below zero still shows 0 before the loop ends. An answer ends the loop early.
    while (remaining >= 0.0f && !m_IsContinue) {
        remaining -= engine::Time::DeltaTime();
        const int value = std::max(0, int(std::ceil(remaining)));
        if (value != shown) {
            shown = value;
            ShowCountdownDigit(value);
            popIn();
        }
        co_await engine::NextFrame{};
    }
    // Leaves the 0 on screen for a second, during which an answer still counts, because
    // OnCountdownDone reads the flag only afterwards.
    co_await engine::Seconds{1.0f};
    OnCountdownDone();
}

void ContinueOffer::OnCountdownDone() {
    // An answered offer stops here: the button handlers carry the game on or end it themselves,
    // and a second GameOver must not follow.
    m_ContinueRunning = false;
    if (m_IsContinue) {
        return;
    }
    // Unanswered: the offer lapses and the game ends.
    ActivePanelContinue(false);
    if (m_UIController != nullptr) {
        m_UIController->HideShadow();
    }
    m_Flow->GameOver();
}

void ContinueOffer::OnButtonContinue() {
    // The second test makes repeated presses harmless: the first one sets the flag, so only one ad
    // is requested.
    if (Components::GamePlay().gameStage != Rec::GameStage::GAME_OVER || m_IsContinue) {
        return;
    }
    // Set before the ad is requested, so the countdown cannot lapse and end the game while the ad
    // plays.
    m_IsContinue = true;
    if (Controllers::Get<IAdRequests>() != nullptr) {
        GamePlayController* flow = m_Flow;
        // The ad may answer after another game has begun. Both callbacks compare this serial with
        // the current one and do nothing if it differs, so an old ad cannot continue or end the
        // new game.
        const int serial = flow->GameSerial();
        Controllers::Get<IAdRequests>()->ShowReward(
            [flow, serial] {
                if (serial == flow->GameSerial()) {
                    flow->StartContinue();
                }
            },
            [this, flow, serial] {
                if (serial == flow->GameSerial()) {
                    StartGameOver();
                }
            });
    } else {
        // With no ad service there is nothing to earn the continue with, so the press ends the
        // game.
        StartGameOver();
    }
    ServicesManager::Instance()->PushEvent("continue_ok", 1.0f, nullptr);
}

void ContinueOffer::OnButtonNoContinue() {
    if (Components::GamePlay().gameStage != Rec::GameStage::GAME_OVER || m_Flow->m_PanelContinueContent == nullptr) {
        return;
    }
    // The decline takes effect only when the content has slid back below the screen; until then
    // the panel stays active.
    engine::Tweens::MoveLocalY(m_Flow->m_PanelContinueContent->GetTransform(), kPanelHiddenY, kPanelSlideSeconds)
        .SetEase(engine::Ease::InBack)
        .OnComplete([this] { OnDeclineSlideDone(); });
}

void ContinueOffer::OnDeclineSlideDone() {
    // Set before the game ends, so the countdown routine finds the offer answered when it
    // finishes.
    m_IsContinue = true;
    StartGameOver();
    ServicesManager::Instance()->PushEvent("continue_no", 1.0f, nullptr);
}

// Shared ending for a decline, an ad's second callback and a missing ad service. The shadow and
// panel are cleared before GameOver takes over.
void ContinueOffer::StartGameOver() {
    if (m_UIController != nullptr) {
        m_UIController->HideShadow();
    }
    ActivePanelContinue(false);
    m_Flow->GameOver();
}

} // namespace KeloPuzzle
