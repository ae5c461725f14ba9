// The header, the settings strip, the shadow and the end-of-game panels, as tweens and routines.
#include "game/presentation/UIController.h"

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"
#include "engine/ui/UITweens.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/core/EventController.h"
#include "game/core/GameHooks.h"
#include "game/presentation/PlayerSettings.h"
#include "game/presentation/SoundController.h"
#include "game/presentation/UIEffects.h"
#include "game/services/AdOverlay.h"

namespace KeloPuzzle {

using engine::Ease;
using KeloPuzzle::Component::GamePlayStage;
using KeloPuzzle::Component::GameStage;
namespace Tweens = engine::Tweens;

namespace {

// A text that was not configured is skipped, so callers can set scores without checking which
// labels exist.
void SetText(engine::UIText* text, int value) {
    if (text) {
        text->Text = std::to_string(value);
    }
}

SoundController* Sound() {
    return Controllers::Get<SoundController>();
}

void PlaySound(SoundList cue, float volume) {
    if (SoundController* sound = Sound()) {
        sound->PlaySoundNormal(cue, volume);
    }
}

// Null counts as not shown, and so does an active object under an inactive parent.
bool Shown(const engine::GameObject* obj) {
    return obj && obj->ActiveInHierarchy();
}

} // namespace

// [SECTION] Lifecycle

void UIController::LocateController() {
    Controllers::Add<UIController>(this);
}

bool UIController::IsActive() {
    return Object().ActiveSelf();
}

void UIController::SetListenEvents(EventController* controller, EventsList* events) {
    // Kept for the M key in BehaviourUpdate, which raises BUTTON_SOUND itself. They are stored
    // before the null check, so that key tests them again.
    m_EventController = controller;
    m_EventsList = events;
    if (!controller || !events) {
        return;
    }
    controller->ListenEvent(events->BUTTON_SETTING, [this](EventParam) { ButtonSetting(); });
    controller->ListenEvent(events->BUTTON_RANK, [](EventParam) { engine::Log::Debug("Rank"); });
    controller->ListenEvent(events->BUTTON_RATE, [this](EventParam) { RateApp(); });
    controller->ListenEvent(events->BUTTON_SHARE, [](EventParam) { engine::Log::Debug("Share"); });
}

void UIController::BehaviourStart() {
    SetText(m_TextScoreHeader, 0);
}

void UIController::UpDateScore() {
    SetText(m_TextScoreHeader, Components::Player().score);
}

void UIController::UpdateBestScore() {
    SetText(m_TextBestScoreHeader, Components::Player().bestScore);
}

// [SECTION] Settings strip

void UIController::ButtonSetting() {
    const KeloPuzzle::Component::GamePlay& play = Components::GamePlay();
    const bool tutorial = m_IsTutorialRunning && m_IsTutorialRunning();
    // The strip stays as it is while the play stage is anything but NONE, while the tutorial runs
    // and after game over.
    if (play.gamePlayStage != GamePlayStage::NONE || tutorial || play.gameStage == GameStage::GAME_OVER) {
        return;
    }
    // A press during a slide does nothing: CloseSetting returns while m_IsMoving is set, and the
    // opening branch tests it here.
    if (m_IsShowSetting) {
        CloseSetting();
    } else if (!m_IsMoving) {
        OpenSetting();
        // An earlier auto-close is dropped first, so it can't shut the newly opened strip before
        // its own three seconds are over.
        StopRoutine(enumerator);
        enumerator = StartRoutine(AutoCloseSetting());
    }
}

void UIController::OpenSetting() {
    if (m_IsMoving) {
        return;
    }
    if (m_BtnPauseImg && m_BtnPauseSprites.size() > 1) {
        m_BtnPauseImg->Sprite = m_BtnPauseSprites[1];
    }
    m_IsMoving = true;
    // Set as soon as the slide in begins and cleared only when the slide out ends, so
    // IsCoveringBoard holds through both movements.
    m_IsShowSetting = true;
    for (engine::UIRect* button : {m_BtnReplay, m_BtnSound, m_BtnTutorial, m_BtnHint}) {
        if (button) {
            // The buttons were switched off at the end of the last close, and they grow from
            // nothing while they slide.
            button->Object().SetActive(true);
            button->GetTransform().SetLocalScale({0.0f, 0.0f, 0.0f});
        }
    }
    const float t = PlayerSettings::PanelTime(m_TimeUI);
    engine::Sequence seq = Tweens::NewSequence();
    // The header panels make room to the left: the best score goes to -265 and the score to -725.
    // CloseSetting brings them back to 102 and -265, so a changed layout must change both methods.
    if (m_PanelBestScoreHeader) {
        seq.Insert(0.0f, Tweens::AnchorPosX(*m_PanelBestScoreHeader, -265.0f, t).SetEase(Ease::OutBack));
    }
    if (m_PanelScoreHeader) {
        seq.Insert(0.0f, Tweens::AnchorPosX(*m_PanelScoreHeader, -725.0f, t).SetEase(Ease::OutBack));
    }
    if (m_BtnReplay) {
        seq.Insert(0.0f, Tweens::AnchorPosX(*m_BtnReplay, -5.0f, t).SetEase(Ease::OutBack));
        seq.Insert(0.0f, Tweens::Scale(*m_BtnReplay, 1.0f, t).SetEase(Ease::OutBack));
    }
    if (m_BtnSound) {
        seq.Insert(0.0f, Tweens::AnchorPosX(*m_BtnSound, 182.5f, t).SetEase(Ease::OutBack));
        seq.Insert(0.0f, Tweens::Scale(*m_BtnSound, 1.0f, t).SetEase(Ease::OutBack));
    }
    // The tutorial and hint buttons drop down from under the settings button.
    UpdateHintButton();
    // Far enough apart for the label under each.
    if (m_BtnTutorial) {
        seq.Insert(0.0f, Tweens::AnchorPosY(*m_BtnTutorial, -185.0f, t).SetEase(Ease::OutBack));
        seq.Insert(0.0f, Tweens::Scale(*m_BtnTutorial, 1.0f, t).SetEase(Ease::OutBack));
    }
    if (m_BtnHint) {
        seq.Insert(0.0f, Tweens::AnchorPosY(*m_BtnHint, -375.0f, t).SetEase(Ease::OutBack));
        seq.Insert(0.0f, Tweens::Scale(*m_BtnHint, 1.0f, t).SetEase(Ease::OutBack));
    }
    // A strip with nothing configured still takes its time, so the state runs the same course.
    seq.InsertCallback(t, [] {});
    // Until this completes, both OpenSetting and CloseSetting return at once. The empty callback
    // at t gives the sequence a length even when it has no tweens.
    seq.SetOwner(&Object()).OnComplete([this] { m_IsMoving = false; });
}

void UIController::CloseSetting() {
    if (m_IsMoving) {
        return;
    }
    if (m_BtnPauseImg && !m_BtnPauseSprites.empty()) {
        m_BtnPauseImg->Sprite = m_BtnPauseSprites[0];
    }
    // A strip closed by hand must not leave the three-second timer waiting. When the timer itself
    // closes the strip, the handle is already empty and this stops nothing.
    StopRoutine(enumerator);
    enumerator = {};
    m_IsMoving = true;
    const float t = PlayerSettings::PanelTime(m_TimeUI);
    engine::Sequence seq = Tweens::NewSequence();
    if (m_PanelBestScoreHeader) {
        seq.Insert(0.0f, Tweens::AnchorPosX(*m_PanelBestScoreHeader, 102.0f, t).SetEase(Ease::InBack));
    }
    if (m_PanelScoreHeader) {
        seq.Insert(0.0f, Tweens::AnchorPosX(*m_PanelScoreHeader, -265.0f, t).SetEase(Ease::InBack));
    }
    // The buttons leave at full size; OpenSetting sets their scale back to zero before the next
    // slide in.
    if (m_BtnReplay) {
        seq.Insert(0.0f, Tweens::AnchorPosX(*m_BtnReplay, 365.0f, t).SetEase(Ease::InBack));
    }
    if (m_BtnSound) {
        seq.Insert(0.0f, Tweens::AnchorPosX(*m_BtnSound, 365.0f, t).SetEase(Ease::InBack));
    }
    for (engine::UIRect* button : {m_BtnTutorial, m_BtnHint}) {
        if (button) {
            seq.Insert(0.0f, Tweens::AnchorPosY(*button, 0.0f, t).SetEase(Ease::InBack));
        }
    }
    seq.InsertCallback(t, [] {});
    // The buttons stay active until they have slid away, and only then does the strip stop
    // counting as open.
    seq.SetOwner(&Object()).OnComplete([this] {
        m_IsShowSetting = false;
        for (engine::UIRect* button : {m_BtnReplay, m_BtnSound, m_BtnTutorial, m_BtnHint}) {
            if (button) {
                button->Object().SetActive(false);
            }
        }
        m_IsMoving = false;
    });
}

bool UIController::IsCoveringBoard() const {
    return m_IsShowSetting || Shown(panelGameOver) || Shown(panelHighScore) || Shown(panelContinue) ||
           (m_BGShadow && Shown(&m_BGShadow->Object()));
}

void UIController::FoldSetting() {
    // A strip in mid-slide is left alone: one that is opening stays open after this call, and its
    // auto-close still applies.
    if (m_IsShowSetting && !m_IsMoving) {
        CloseSetting();
    }
}

// [SECTION] Tutorial and hint settings

void UIController::ReplayTutorial() {
    if (m_ResetTutorial) {
        m_ResetTutorial();
    }
    if (m_IsShowSetting) {
        CloseSetting();
    }
}

void UIController::ToggleHint() {
    // The new value is stored before UpdateHintButton runs, since that reads the setting back to
    // choose the button's look. Switching off also takes down a hint already on show.
    const bool off = !PlayerSettings::IsHintOff();
    PlayerSettings::SetHintOff(off);
    if (off) {
        if (auto* hint = Controllers::Get<IHintRequests>()) {
            hint->StopShowingHint();
        }
    }
    UpdateHintButton();
}

void UIController::UpdateHintButton() {
    if (m_BtnHint == nullptr) {
        return;
    }
    auto* face = m_BtnHint->Object().GetComponent<engine::UIImage>();
    // Sprite 0 is the face for hint on, sprite 1 for hint off. With fewer than two sprites, or no
    // image on the button, the images are dimmed instead.
    if (face != nullptr && m_HintSprites.size() > 1) {
        face->Sprite = m_HintSprites[PlayerSettings::IsHintOff() ? 1 : 0];
        return;
    }
    // Dimmed while the hint is off.
    const float alpha = PlayerSettings::IsHintOff() ? 0.35f : 1.0f;
    std::vector<engine::UIImage*> images;
    m_BtnHint->Object().GetComponentsInChildren(images, true);
    for (engine::UIImage* image : images) {
        image->Tint.a = alpha;
    }
}

engine::Routine UIController::AutoCloseSetting() {
    co_await engine::Seconds{3.0f};
    // This routine ends here: forget it first, so closing does not stop the routine that runs it.
    enumerator = {};
    if (m_IsShowSetting) {
        CloseSetting();
    }
}

// [SECTION] Replay and the shadow

void UIController::Replay() {
    // The panel's own work ends with it: a count-up whose tween a new game killed would wait for
    // ever, and a record sequence cut short would leave the replay button refusing.
    StopRoutine(m_CountRoutine);
    m_CountRoutine = {};
    // The tween goes along with the routine that waits for it, so it can no longer write the old
    // score into the panel.
    m_CountTween.Kill();
    isTweening = false;
    if (m_blackBG && m_blackBG->Object().ActiveSelf()) {
        m_blackBG->Object().SetActive(false);
        // A fade cut short leaves a partial alpha. The saved colour goes back so that the next
        // GameOver, which reads it from the image, does not take the partial value for the full
        // one.
        m_blackBG->Tint = m_BlackColor.WithAlpha(m_BlackAlpha);
    }
    SetText(m_TextScoreHeader, 0);
    if (panelGameOver) {
        panelGameOver->SetActive(false);
    }
    if (panelHighScore) {
        panelHighScore->SetActive(false);
    }
    HideShadow();
}

void UIController::ShowShadow() {
    // A shadow already up is not faded again, so the high-score panel can follow another panel
    // without the background flashing.
    if (!m_BGShadow || m_BGShadow->Object().ActiveSelf()) {
        return;
    }
    m_BGShadow->SetAlpha(0.0f);
    m_BGShadow->Object().SetActive(true);
    Tweens::Fade(*m_BGShadow, 1.0f, PlayerSettings::PanelTime(m_TimeUI));
}

void UIController::HideShadow() {
    if (!m_BGShadow || !m_BGShadow->Object().ActiveSelf()) {
        return;
    }
    // The fade is stopped first; still running, it would raise the alpha again after the reset
    // below.
    Tweens::KillTarget(m_BGShadow);
    m_BGShadow->Object().SetActive(false);
    m_BGShadow->SetAlpha(0.0f);
}

// [SECTION] Game-over panel

float UIController::ScoreTime(float seconds) const {
    // Delays and durations passed through here shrink by the same factor, so the steps of the end
    // panels keep their order with reduced motion on.
    return PlayerSettings::PanelTime(seconds);
}

void UIController::GameOver() {
    const KeloPuzzle::Component::Player& player = Components::Player();
    const bool record = player.IsNewHighScore();
    if (!gameoverIconsScore.empty() && gameoverIconsScore[0]) {
        // The first icon belongs to an ordinary result. On a record the badge flies in instead and
        // lands on the second icon, in StartNewRecord.
        gameoverIconsScore[0]->SetActive(!record);
    }
    if (m_highscoreEff) {
        // The badge may still carry the parent, place and size of an earlier record. Its tweens
        // are stopped before the reset, and the scale is set after the new parent because it is
        // relative to it.
        Tweens::KillTarget(m_highscoreEff);
        m_highscoreEff->Object().SetActive(false);
        // Out of the sliding piece it ends in, onto the panel itself (the interface has no other root).
        m_highscoreEff->SetParent(panelGameOver ? &panelGameOver->GetTransform() : nullptr, true);
        m_highscoreEff->SetPosition({0.0f, 1.0f, 0.0f});
        m_highscoreEff->SetLocalScale({1.0f, 1.0f, 1.0f});
    }
    SetText(m_TextBestScoreGO, player.bestScore);
    // The label starts at 0; AnimTextScore brings it to the real score once the first piece has
    // arrived.
    SetText(m_TextScoreGO, 0);
    if (panelGameOver) {
        panelGameOver->SetActive(true);
    }
    ShowShadow();

    const float t = ScoreTime(0.35f);
    // Element 0 is the panel's body, which pops up from half size; the elements after it are the
    // pieces that slide in.
    if (!gameoverAnimObjs.empty() && gameoverAnimObjs[0]) {
        engine::UIRect& body = *gameoverAnimObjs[0];
        Tweens::KillTarget(&body.GetTransform());
        body.GetTransform().SetLocalScale({0.5f, 0.5f, 0.5f});
        Tweens::Scale(body, 1.0f, t).SetEase(Ease::OutBack);
    }
    for (size_t j = 1; j < gameoverAnimObjs.size(); ++j) {
        engine::UIRect* piece = gameoverAnimObjs[j];
        if (!piece) {
            continue;
        }
        // A slide or a shrink from ReplayOnGameOver may still be running on this piece. Both
        // targets are cleared before scale and position are set anew.
        Tweens::KillTarget(piece);
        Tweens::KillTarget(&piece->GetTransform());
        piece->GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
        const float y = piece->AnchoredPosition().y;
        // Odd pieces come from the left and even ones from the right, each 0.2 s after the one
        // before: piece 1 starts at x -1100 after 0.2 s, piece 2 at 1100 after 0.4 s.
        piece->SetAnchoredPosition({j % 2 == 1 ? -1100.0f : 1100.0f, y});
        Tweens::AnchorPos(*piece, {0.0f, y}, t).SetEase(Ease::OutQuad).SetDelay(ScoreTime(0.2f * float(j)));
    }

    // The first piece waits 0.2 s and slides for 0.35 s, so the count-up starts at 0.55 s, just as
    // it comes to rest.
    Tweens::DelayedCall(ScoreTime(0.2f + 0.35f), [this] {
        StopRoutine(m_CountRoutine);
        m_CountRoutine = StartRoutine(AnimTextScore());
    }).SetOwner(&Object());

    if (record) {
        // Set at once, not when the sequence starts a second later, and cleared by the sequence's
        // last step or by Replay.
        isTweening = true;
        if (m_blackBG) {
            Tweens::KillTarget(m_blackBG);
            // Colour and alpha are saved before the alpha goes to 0, because StartNewRecord fades
            // back to the saved alpha and the end of the sequence restores both.
            m_BlackColor = m_blackBG->Tint;
            m_BlackAlpha = m_blackBG->Tint.a;
            m_blackBG->SetAlpha(0.0f);
        }
        Tweens::DelayedCall(ScoreTime(1.0f), [this] { StartNewRecord(); }).SetOwner(&Object());
    } else {
        // At full speed the cup rings at 1.35 s, while the one-second count-up begun at 0.55 s is
        // still running.
        Tweens::DelayedCall(ScoreTime(1.35f), [this] {
            PlaySound(SoundList::CUP_RING, 1.0f);
            if (iconAnim) {
                iconAnim->Play();
            }
        }).SetOwner(&Object());
    }
}

// At full speed the badge waits 1.0 s, grows for 0.45 s, flies to its icon in 0.25 s and bounces
// for 0.2 s, so the last step runs about 1.9 s after the start.
void UIController::StartNewRecord() {
    PlaySound(SoundList::NEW_RECORD, 1.0f);
    const float fade = ScoreTime(0.25f);
    if (m_blackBG) {
        m_blackBG->Object().SetActive(true);
        Tweens::Fade(*m_blackBG, m_BlackAlpha, fade);
    }
    engine::Transform* badge = m_highscoreEff;
    // The last step of the sequence, with or without a badge. It hangs the badge on the third
    // animated piece, so that it moves and shrinks with it, then frees isTweening and puts the
    // dark background away.
    auto finish = [this] {
        if (m_highscoreEff && gameoverAnimObjs.size() > 2 && gameoverAnimObjs[2]) {
            m_highscoreEff->SetParent(&gameoverAnimObjs[2]->GetTransform(), true);
        }
        isTweening = false;
        if (m_blackBG) {
            m_blackBG->Object().SetActive(false);
            m_blackBG->Tint = m_BlackColor.WithAlpha(m_BlackAlpha);
        }
    };
    // Without a badge the sequence still takes 1.7 s, the moment a badge would land (1.45 + 0.25),
    // so isTweening is cleared on this path too.
    if (!badge) {
        Tweens::DelayedCall(ScoreTime(1.7f), finish).SetOwner(&Object());
        return;
    }
    badge->Object().SetActive(true);
    badge->Object().GetTransform().SetSiblingIndex(badge->Parent() ? badge->Parent()->ChildCount() - 1 : 0);
    Tweens::Scale(*badge, 1.5f, ScoreTime(0.45f)).SetEase(Ease::OutQuad).SetDelay(ScoreTime(1.0f));
    // 1.45 s is the badge's delay of 1.0 s plus its growth of 0.45 s, so the flight starts when it
    // has reached full size.
    Tweens::DelayedCall(ScoreTime(1.45f), [this, badge, fade, finish] {
        engine::Vec3 target = badge->Position();
        // The target is read when the flight starts, after the pieces have slid in. Without the
        // icon the badge moves to where it already is, and the completion step still runs.
        if (gameoverIconsScore.size() > 1 && gameoverIconsScore[1]) {
            target = gameoverIconsScore[1]->GetTransform().Position();
        }
        Tweens::Scale(*badge, 0.5f, fade).SetEase(Ease::InQuad);
        if (m_blackBG) {
            Tweens::Fade(*m_blackBG, 0.0f, fade);
        }
        Tweens::Move(*badge, target, fade).SetEase(Ease::InQuad).OnComplete([this, badge, finish] {
            // Two yoyo loops of 0.1 s take the scale from 0.5 to 0.4 and back, so the badge ends
            // at 0.5.
            Tweens::Scale(*badge, 0.4f, 0.1f).SetLoops(2, engine::LoopType::Yoyo).OnComplete(finish);
            if (starEffect) {
                engine::GameObject* stars = &starEffect->Object();
                stars->SetActive(true);
                // The timer belongs to the stars' own object, not to this controller, and its one
                // second is not shortened by reduced motion.
                Tweens::DelayedCall(1.0f, [stars] { stars->SetActive(false); }).SetOwner(stars);
            }
        });
    }).SetOwner(&Object());
}

engine::Routine UIController::AnimTextScore() {
    int shown = 0;
    SetText(m_TextScoreGO, 0);
    const int score = Components::Player().score;
    // A count left over from an earlier panel would go on writing m_CountValue, which the new one
    // shares.
    m_CountTween.Kill();
    // Reduced motion shows the final score at once, with no tween and no ticks.
    if (PlayerSettings::IsReducedMotion()) {
        SetText(m_TextScoreGO, score);
        co_return;
    }
    m_CountValue = 0.0f;
    m_CountDone = false;
    // The count takes one second whatever the score, so a higher score takes bigger steps: 300
    // points at 60 frames a second move by 5 a frame on average.
    m_CountTween =
        Tweens::To<float>(
            &Object(), [this] { return m_CountValue; }, [this](float v) { m_CountValue = v; }, float(score), 1.0f)
            .OnComplete([this, score] {
                m_CountDone = true;
                // The loop below may end before it has written the last value, so the exact score
                // is set here.
                SetText(m_TextScoreGO, score);
            });
    // Only the tween's completion ends this loop. Code that kills the tween must also stop this
    // routine, as Replay does.
    while (!m_CountDone) {
        const int value = int(m_CountValue);
        // The value is cut to a whole number, 12.9 showing as 12, and the label and tick change
        // only when that number does.
        if (value != shown) {
            shown = value;
            SetText(m_TextScoreGO, shown);
            if (SoundController* sound = Sound()) {
                sound->PlayNumberCouting();
            }
        }
        co_await engine::NextFrame{};
    }
}

void UIController::ReplayOnGameOver() {
    // The pieces shrink away one after another, piece 1 after 0.1 s and piece 2 after 0.2 s, while
    // the body at index 0 keeps its size. GameOver sets the scales back to 1.
    for (size_t j = 1; j < gameoverAnimObjs.size(); ++j) {
        if (engine::UIRect* piece = gameoverAnimObjs[j]) {
            Tweens::Scale(*piece, 0.0f, ScoreTime(0.25f)).SetEase(Ease::OutQuad).SetDelay(ScoreTime(0.1f * float(j)));
        }
    }
}

void UIController::PanelHighScore() {
    PlaySound(SoundList::GAMEOVER_HIGH_SCORE, 1.0f);
    SetText(m_TextBestScoreHighScore, Components::Player().bestScore);
    if (panelHighScore) {
        panelHighScore->SetActive(true);
        // The panel's body pops in; its first child is the body.
        engine::Transform& t = panelHighScore->GetTransform();
        for (int i = 0; i < t.ChildCount(); ++i) {
            if (auto* body = t.GetChild(i)->Object().GetComponent<engine::UIRect>(); body && i == 0) {
                body->GetTransform().SetLocalScale({0.6f, 0.6f, 0.6f});
                Tweens::Scale(*body, 1.0f, ScoreTime(0.35f)).SetEase(Ease::OutBack);
            }
        }
    }
    ShowShadow();
}

// [SECTION] Rate, rank, share

void UIController::RateApp() {
    const std::string& id = engine::Application::Identifier();
    switch (engine::Application::Platform()) {
    case engine::RuntimePlatform::Android:
        engine::Application::OpenURL("market://details?id=" + id);
        break;
    case engine::RuntimePlatform::LinuxPlayer:
    case engine::RuntimePlatform::WindowsPlayer:
    case engine::RuntimePlatform::OSXPlayer:
    case engine::RuntimePlatform::Headless:
        // The desktop build has no store page: it says what it would rate.
        engine::Log::Debug("Rate_" + id);
        break;
    case engine::RuntimePlatform::IPhonePlayer:
        break;
    }
}

// [SECTION] Keys and focus

void UIController::BehaviourUpdate(float) {
    using engine::Input::GetKeyDown;
    using engine::Input::Key;
    // A full-screen ad owns the keyboard while it shows.
    if (const AdOverlay* ad = AdOverlay::Current(); ad != nullptr && ad->IsShowing()) {
        // Focus is dropped, not just hidden, so Enter after the ad can't press a button picked
        // before it.
        m_Focus = nullptr;
        if (m_FocusRing && m_FocusRing->Object().ActiveSelf()) {
            m_FocusRing->Object().SetActive(false);
        }
        return;
    }
    if (GetKeyDown(Key::Escape) && !Shown(panelGameOver) && !Shown(panelHighScore) && !Shown(panelContinue)) {
        // ButtonSetting may refuse, so the click sounds only if something changed. Both flags are
        // compared because closing sets m_IsMoving at once but leaves m_IsShowSetting true until
        // the slide ends.
        const bool wasOpen = m_IsShowSetting;
        const bool wasMoving = m_IsMoving;
        ButtonSetting();
        if (m_IsShowSetting != wasOpen || m_IsMoving != wasMoving) {
            PlaySound(SoundList::BUTTON_CLICK, 0.75f);
        }
    }
    // The key raises the event that SoundController listens to, so the flag is stored and applied
    // in one place.
    if (GetKeyDown(Key::M) && m_EventController && m_EventsList && m_EventsList->BUTTON_SOUND) {
        m_EventController->RaiseEvent(m_EventsList->BUTTON_SOUND, EventParam(&Object()));
    }
    if (GetKeyDown(Key::R)) {
        PlayerSettings::SetReducedMotion(!PlayerSettings::IsReducedMotion());
        engine::Log::Info(PlayerSettings::IsReducedMotion() ? "reduced motion on" : "reduced motion off");
    }
    if (GetKeyDown(Key::Tab)) {
        MoveFocus(engine::Input::ShiftHeldOnDown(Key::Tab));
    }
    const bool back = GetKeyDown(Key::Left) || GetKeyDown(Key::Up);
    const bool ahead = GetKeyDown(Key::Right) || GetKeyDown(Key::Down);
    if (m_IsShowSetting && (back || ahead)) {
        // The open strip covers the board: the arrows walk its buttons.
        MoveFocus(back);
    } else if (back || ahead) {
        // The arrows belong to the board's cursor: they take the focus off the buttons.
        m_Focus = nullptr;
    }
    // Runs after the focus keys, so Tab and Enter in the same frame press the newly focused
    // button.
    if (m_Focus && (GetKeyDown(Key::Enter) || GetKeyDown(Key::Space))) {
        PressFocused();
    }
    // Checked after the press, since that press may have closed the panel the button sits on.
    if (m_Focus && !Shown(m_Focus)) {
        m_Focus = nullptr;
    }
    if (m_FocusRing) {
        const bool show = m_Focus != nullptr;
        // The ring follows its button every frame, as the strip's buttons slide, but state and
        // position are written only when they differ.
        if (m_FocusRing->Object().ActiveSelf() != show) {
            m_FocusRing->Object().SetActive(show);
        }
        if (show) {
            const engine::Vec3 at = m_Focus->GetTransform().Position();
            if (m_FocusRing->GetTransform().Position() != at) {
                m_FocusRing->GetTransform().SetPosition(at);
            }
        }
    }
}

void UIController::MoveFocus(bool backwards) {
    // The buttons of the panel on show, else those of the header, in the order they were built.
    engine::GameObject* root = nullptr;
    // When several panels are up, the first in this order gets the focus: continue, then high
    // score, then game over.
    for (engine::GameObject* panel : {panelContinue, panelHighScore, panelGameOver}) {
        if (Shown(panel)) {
            root = panel;
            break;
        }
    }
    if (!root) {
        root = m_Header;
    }
    if (!root) {
        return;
    }
    std::vector<engine::UIButton*> buttons;
    root->GetComponentsInChildren<engine::UIButton>(buttons);
    // Disabled buttons are removed before the index is worked out, so the focus steps over them.
    std::erase_if(buttons, [](engine::UIButton* b) { return !b->Interactable; });
    if (buttons.empty()) {
        m_Focus = nullptr;
        return;
    }
    // Stays -1 when nothing has focus or the focused button is not in this group; the walk then
    // starts at the first button, or at the last one going backwards.
    int index = -1;
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (&buttons[i]->Object() == m_Focus) {
            index = int(i);
        }
    }
    const int n = int(buttons.size());
    // Going back adds n - 1 instead of subtracting 1, so the remainder never turns negative: with
    // 4 buttons, index 0 gives (0 + 3) % 4 = 3, the last one.
    index = index < 0 ? (backwards ? n - 1 : 0) : (index + (backwards ? n - 1 : 1)) % n;
    m_Focus = &buttons[size_t(index)]->Object();
}

void UIController::PressFocused() {
    // Interactable is tested again because the button may have been disabled since it got the
    // focus.
    if (auto* button = m_Focus ? m_Focus->GetComponent<engine::UIButton>() : nullptr; button && button->Interactable) {
        button->OnClick.Invoke();
    }
}

} // namespace KeloPuzzle
