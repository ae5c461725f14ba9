// The continue offer at the end of a game: the panel with the score, the countdown from 5 to 0,
// and the two answers (watch a video and play on, or end the game).
// Owns: interaction state (whether the offer was answered, whether its countdown runs). What an
// answer leads to (the game going on, its end) is the game's life, GamePlayController's.
#pragma once

#include <vector>

#include "engine/render/Sprite.h"
#include "engine/routine/Routine.h"

namespace engine {
class GameObject;
class UIImage;
class UIRect;
class UIText;
} // namespace engine

namespace KeloPuzzle {

class GamePlayController;
class UIController;

/// What the scene gives the offer.
struct ContinueParts {
    engine::UIImage* m_ImgTimeContinue = nullptr;
    /// The countdown's digits, 0..5.
    std::vector<engine::SpritePtr> timeNumbers;
    engine::GameObject* m_PanelContinue = nullptr;
    engine::UIRect* m_PanelContinueContent = nullptr;
    engine::UIText* m_ScoreContinueTxt = nullptr;
    /// May be unset.
    engine::UIText* m_TextCountDown = nullptr;
};

class ContinueOffer {
public:
    /// Caches the game it belongs to (whose parts it shows) and the interface controller; called
    /// from the owner's BehaviourStart.
    void Start(GamePlayController& flow);

    /// A game just ended: starts the offer when the player has not continued this game and a
    /// rewarded video is ready and allowed. False when there is no offer.
    bool Offer();
    /// Ends what an offer left running (its countdown, its panel) for a new game.
    void Stop();
    /// The countdown runs (or the second after it that ends the offer).
    bool IsContinueRunning() const { return m_ContinueRunning; }
    /// The player answered (or the game goes on): the countdown stops counting.
    void SetAnswered() { m_IsContinue = true; }
    void ActivePanelContinue(bool active);

    /// The player takes the offer: the video, then play goes on (watched) or the game ends.
    void OnButtonContinue();
    /// The player declines: the panel slides away and the game ends.
    void OnButtonNoContinue();
    /// The offer ends without a continue: the panel and its shade go, then the game's end.
    void StartGameOver();

private:
    engine::Routine HandleContinue();
    void ShowCountdownDigit(int value);
    /// The countdown and the second after it have run out: an unanswered offer ends the game.
    void OnCountdownDone();
    /// The declined panel has slid away: the game ends.
    void OnDeclineSlideDone();

    GamePlayController* m_Flow = nullptr;
    UIController* m_UIController = nullptr;
    /// The player has answered the offer (or a continue has begun).
    bool m_IsContinue = false;
    bool m_ContinueRunning = false;
    engine::RoutineHandle m_ContinueRoutine;
};

} // namespace KeloPuzzle
