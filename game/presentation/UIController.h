// Everything on the screen that is not the board: the header with the score and the best score,
// the settings strip that slides out of it (replay and sound), the dimming shadow behind panels,
// the game-over panel with its count-up and new-record effect, the high-score panel, the rate,
// rank and share buttons, and the keys that work these (Esc, M, Tab).
// Owns: view state (the strip's slide, the panels, their tweens and routines); it reads the score
// and best score from Components::Player() and holds no game rules.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Behaviour.h"
#include "engine/tween/Tween.h"
#include "game/core/EventInterfaces.h"
#include "game/core/IController.h"

namespace engine {
class GameObject;
class Transform;
class UIImage;
class UIRect;
class UIText;
} // namespace engine

namespace KeloPuzzle {

class UIStarBurst;
class UIRingAnimation;
class EventController;
struct EventsList;

class UIController : public engine::ComponentOf<UIController, engine::Behaviour>,
                     public IController,
                     public IEventListener,
                     public IEventStart,
                     public IEventUpdate {
public:
    // [SECTION] Configured by the scene builder
    /// Whether the tutorial runs (it blocks the settings button); unset means it never runs.
    std::function<bool()> m_IsTutorialRunning;
    engine::GameObject* panelGameOver = nullptr;
    /// May be absent; callers test it.
    engine::GameObject* panelHighScore = nullptr;
    /// [0] the panel body; [1..] slide in from the sides; [2] takes the record badge at the end.
    std::vector<engine::UIRect*> gameoverAnimObjs;
    /// [0] the cup shown without a record; [1] where the record badge flies to.
    std::vector<engine::GameObject*> gameoverIconsScore;
    UIStarBurst* starEffect = nullptr;
    UIRingAnimation* iconAnim = nullptr;
    /// True while the new-record sequence runs; the game-over replay button is ignored meanwhile.
    bool isTweening = false;
    engine::UIText* m_TextScoreHeader = nullptr;
    engine::UIText* m_TextBestScoreHeader = nullptr;
    engine::UIText* m_TextScoreGO = nullptr;
    engine::UIText* m_TextBestScoreGO = nullptr;
    engine::UIText* m_TextBestScoreHighScore = nullptr;
    engine::UIImage* m_BGShadow = nullptr;
    /// The dark backdrop behind the record badge's entrance.
    engine::UIImage* m_blackBG = nullptr;
    engine::Transform* m_highscoreEff = nullptr;
    /// Seconds of the strip's slide and of the shadow's fade-in.
    float m_TimeUI = 0.3f;
    engine::UIRect* m_PanelBestScoreHeader = nullptr;
    engine::UIRect* m_PanelScoreHeader = nullptr;
    engine::UIRect* m_BtnReplay = nullptr;
    engine::UIRect* m_BtnSound = nullptr;
    /// The strip's replay-tutorial and hint on/off buttons (either may be absent).
    engine::UIRect* m_BtnTutorial = nullptr;
    engine::UIRect* m_BtnHint = nullptr;
    /// The hint button's face: [0] while hints are on, [1] while they are off (else it dims).
    std::vector<engine::SpritePtr> m_HintSprites;
    /// Clears the tutorial's done flag, so the script runs again at the next game start.
    std::function<void()> m_ResetTutorial;
    engine::UIImage* m_BtnPauseImg = nullptr;
    /// [0] while the strip is closed, [1] while it is open.
    std::vector<engine::SpritePtr> m_BtnPauseSprites;

    /// The continue offer's objects (the game flow shows and runs it): the panel, the image that
    /// shows the seconds left, and the pictures of 0..5 seconds.
    engine::GameObject* panelContinue = nullptr;
    engine::UIImage* m_ImgCountdown = nullptr;
    std::vector<engine::SpritePtr> m_CountdownSprites;
    /// The ring that marks the button the keyboard focus is on; the header, to find its buttons.
    engine::UIRect* m_FocusRing = nullptr;
    engine::GameObject* m_Header = nullptr;

    // [SECTION] Lifecycle
    void LocateController() override;
    bool IsActive() override;
    void SetListenEvents(EventController* controller, EventsList* events) override;
    void BehaviourStart() override;
    /// The keys: Esc toggles the strip, M the sound, Tab moves the focus over the shown buttons and
    /// Enter or Space presses the focused one.
    void BehaviourUpdate(float deltaTime) override;

    // [SECTION] Operations
    void UpDateScore();
    void UpdateBestScore();
    /// Toggles the settings strip, only while the board is idle in a game that runs outside the tutorial.
    void ButtonSetting();
    /// False while the strip slides.
    bool IsAllowRestart() const { return !m_IsMoving; }
    /// The interface lies over the board and takes its input: a panel, the shade behind one, or
    /// the settings strip (its extra buttons drop down over the board's top rows).
    bool IsCoveringBoard() const;
    /// Folds the strip away if it is open (the end of a game leaves no strip button to press).
    void FoldSetting();
    void Replay();
    void GameOver();
    engine::Routine AnimTextScore();
    void ReplayOnGameOver();
    void PanelHighScore();
    void ShowShadow();
    void HideShadow();
    /// The strip's replay-tutorial action: clears the done flag and closes the strip.
    void ReplayTutorial();
    /// The strip's hint switch: turns the move hint off (taking any hint down) or on again.
    void ToggleHint();

    // [SECTION] State, for the flow and tests
    bool IsShowSetting() const { return m_IsShowSetting; }
    bool IsMoving() const { return m_IsMoving; }
    /// The button the keyboard focus is on, or null.
    engine::GameObject* FocusedButton() const { return m_Focus; }

private:
    void OpenSetting();
    void CloseSetting();
    engine::Routine AutoCloseSetting();
    void StartNewRecord();
    void RateApp();
    void UpdateHintButton();
    void MoveFocus(bool backwards);
    void PressFocused();
    float ScoreTime(float seconds) const;

    EventController* m_EventController = nullptr;
    EventsList* m_EventsList = nullptr;
    bool m_IsShowSetting = false;
    engine::RoutineHandle enumerator;
    bool m_IsMoving = false;

    // The count-up's value lives here, not in the routine, so its tween never outlives what it writes.
    float m_CountValue = 0.0f;
    bool m_CountDone = false;
    engine::TweenHandle m_CountTween;
    engine::RoutineHandle m_CountRoutine;
    engine::Color m_BlackColor;
    float m_BlackAlpha = 1.0f;
    engine::GameObject* m_Focus = nullptr;
};

} // namespace KeloPuzzle
