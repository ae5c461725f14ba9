// The life of one game: starting the scene's first game (resume, new game or tutorial), new games
// and the restarts from the header and the panels, the best score, the end of a game and its
// analytics. The player's input (BrickHold, KeyboardInput) and the continue offer (ContinueOffer)
// are parts of it, each in its own file; this controller hands them the frame and the events.
// Owns: game state of the game's life (game stage, best score, scene time, the game serial).
// The board's rules are the rules model's; the input hands a drop to them and plays nothing itself.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Math.h"
#include "engine/loop/HeldPointerFollower.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Behaviour.h"
#include "game/core/EventInterfaces.h"
#include "game/core/GameHooks.h"
#include "game/core/IController.h"
#include "game/flow/BrickHold.h"
#include "game/flow/ContinueOffer.h"
#include "game/flow/KeyboardInput.h"

namespace KeloPuzzle {

struct SaveGameData;
class SpawnController;
class BoardController;
class BrickController;
class UIController;
class LoadAndSave;
struct StringData;

/// The scene configures the continue offer's and the keyboard cursor's parts on this controller.
class GamePlayController : public engine::ComponentOf<GamePlayController, engine::Behaviour>,
                           public IController,
                           public IEventListener,
                           public IEventStart,
                           public IEventUpdate,
                           public IGameFlow,
                           public ContinueParts,
                           public KeyCursorParts,
                           public engine::HeldPointerFollower {
public:
    ~GamePlayController() override;

    // [SECTION] State
    /// UTC ticks when the scene's first game was set up, or when the app last came back.
    int64_t startGameTime = 0;
    /// Play time carried over from the saved game, seconds.
    float durationTime = 0.0f;

    void LocateController() override;
    bool IsActive() override;
    void SetListenEvents(EventController* controller, EventsList* events) override;
    /// Caches the other controllers; schedules the start-of-app interstitial check.
    void BehaviourStart() override;
    /// Pick, drag and drop, in that order, then the keys.
    void BehaviourUpdate(float deltaTime) override;
    /// Frames with the pointer held still may pass while a brick is dragged in the open: what
    /// such a frame does here is only the drag, played along by PassHeldFrames.
    void QuietWhileHeld(engine::QuietHorizon& horizon) const override;
    void PassHeldFrames(int64_t frames, float delta) override;

    /// The pointer in world units: the first touch, else the mouse.
    engine::Vec2 GetClickPos() const { return BrickHold::PointerPos(); }

    // [SECTION] Life of a game
    void OnScoreReached(int score) override;
    void HandleGameOver() override;
    /// Ends the game: the play count, the analytics events, the board's game-over effect, then
    /// the final panel. Runs once per game over.
    void GameOver();
    /// The continue offer ends without a continue: its panel goes, then the game's end.
    void StartGameOver() { m_Continue.StartGameOver(); }
    void StartContinue();
    /// Play goes on after a watched video: the offer closes and the board clears its rows.
    void Continue();
    void ActivePanelContinue(bool active) { m_Continue.ActivePanelContinue(active); }
    void HandleScoreGameover();

    /// The seconds of UTC clock since startGameTime, plus durationTime.
    float SceneSeconds() const;
    /// Whether the continue offer runs: from the moment it shows until a second after its countdown
    /// ends or the player takes it, or until a new game clears it.
    bool IsContinueRunning() const { return m_Continue.IsContinueRunning(); }
    /// Counts the games of the scene: what an old game left behind checks it before it acts.
    int GameSerial() const { return m_GameSerial; }

    /// The brick the keyboard cursor is on (row, start column), or row -1 when it shows none.
    int KeyCursorRow() const { return m_Keys.KeyCursorRow(); }
    int KeyCursorCol() const { return m_Keys.KeyCursorCol(); }

    /// Something over the board takes the player's touches and keys: a full-screen ad, a panel or
    /// the shade behind one, the open settings strip.
    bool IsBoardCovered() const;

private:
    engine::Routine GameInit();
    engine::Routine StartAppAds();
    engine::Routine CreateNewGame(bool isRestart);
    void LoadData(const SaveGameData& saveGameData);
    void ClearData();
    void OnReplayOnHeader();
    /// The best score follows the score the game ends with (a resumed game's saved score may
    /// beat it without a clear).
    void UpdateBestScore();
    /// The one place the best score is raised and stored, with the record's UI.
    void RaiseBestScore(int score);
    void OnReplayInGameOver();
    /// The pause after the final panel's replay is over: the panel closes.
    void OnReplayPauseDone();
    /// The final panel has closed: the next game starts.
    void OnReplayPanelClosed();
    /// The board's game-over effect has ended: the interstitial, then the final panel.
    void OnGameOverEffectDone();
    void OnReplayInHighScore();
    void LogGameEvent(const std::string& name);
    void LogGameEvent(const std::string& name, const std::string& param, int value);
    void LogGameEvent(const std::string& name, const std::string& param, float value);

    SpawnController* m_SpawnController = nullptr;
    BoardController* m_BoardController = nullptr;
    UIController* m_UIController = nullptr;

    LoadAndSave* m_LoadAndSave = nullptr;
    StringData* m_StringData = nullptr;
    BrickController* m_BrickController = nullptr;
    ITutorialScript* m_TutorialController = nullptr;

    BrickHold m_Hold;
    KeyboardInput m_Keys;
    ContinueOffer m_Continue;

    int m_GameSerial = 0;
    /// GameOver() has run for the game over in progress: a second arrival is the same game over.
    bool m_IsGameOverDone = false;
};

} // namespace KeloPuzzle
