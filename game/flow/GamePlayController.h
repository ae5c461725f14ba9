// The life of one game and the player's input: picking, dragging and dropping a brick; starting
// the scene's first game (resume, new game or tutorial); the best score; the end of a game with
// its continue offer and countdown; the restarts from the header and the panels.
// Owns: game state of the game's life (game stage, best score, the continue flag, scene time) and
// interaction state (the drag and its shadow). The board's rules are the rules model's; this
// controller hands a drop to them and plays nothing itself.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Behaviour.h"
#include "game/core/EventInterfaces.h"
#include "game/core/GameHooks.h"
#include "game/core/IController.h"

namespace engine {
class GameObject;
class SpriteRenderer;
class UIImage;
class UIRect;
class UIText;
} // namespace engine

namespace KeloPuzzle {

namespace Component {
struct Brick;
}
struct SaveGameData;
class SpawnController;
class BoardController;
class BrickController;
class UIController;
class LoadAndSave;
struct StringData;

class GamePlayController : public engine::ComponentOf<GamePlayController, engine::Behaviour>,
                           public IController,
                           public IEventListener,
                           public IEventStart,
                           public IEventUpdate,
                           public IGameFlow {
public:
    // [SECTION] Configured by the scene
    engine::UIImage* m_ImgTimeContinue = nullptr;
    /// The countdown's digits, 0..5.
    std::vector<engine::SpritePtr> timeNumbers;
    engine::GameObject* m_PanelContinue = nullptr;
    engine::UIRect* m_PanelContinueContent = nullptr;
    engine::UIText* m_ScoreContinueTxt = nullptr;
    /// May be unset.
    engine::UIText* m_TextCountDown = nullptr;
    /// The keyboard cursor over a brick (drawn with the outline of the brick's size), or null.
    engine::SpriteRenderer* m_KeyCursor = nullptr;
    std::vector<engine::SpritePtr> m_KeyCursorSprites;

    // [SECTION] State
    /// UTC ticks when the scene's first game was set up, or when the app last came back.
    int64_t startGameTime = 0;
    /// Play time carried over from the saved game, seconds.
    float durationTime = 0.0f;
    /// The player has answered the continue offer (or a continue has begun).
    bool m_IsContinue = false;
    /// The translucent copy of the dragged brick at its starting place.
    engine::GameObject* m_BrickShadow = nullptr;
    /// Horizontal distance between the pointer and the dragged brick at the pick.
    float offset = 0.0f;

    void LocateController() override;
    bool IsActive() override;
    void SetListenEvents(EventController* controller, EventsList* events) override;
    /// Caches the other controllers; schedules the start-of-app interstitial check.
    void BehaviourStart() override;
    /// Pick, drag and drop, in that order.
    void BehaviourUpdate(float deltaTime) override;

    /// The pointer in world units: the first touch, else the mouse.
    engine::Vec2 GetClickPos() const;

    // [SECTION] Life of a game
    void UpdateBestScore() override;
    void HandleGameOver() override;
    /// Ends the game: the play count, the analytics events, the board's game-over effect, then
    /// the final panel. Runs once per game over.
    void GameOver();
    void StartGameOver();
    void StartContinue();
    void Continue();
    void ActivePanelContinue(bool active);
    void HandleScoreGameover();

    /// The seconds of UTC clock since startGameTime, plus durationTime.
    float SceneSeconds() const;
    /// Whether the continue offer runs: from the moment it shows until a second after its countdown
    /// ends or the player takes it, or until a new game clears it.
    bool IsContinueRunning() const { return m_ContinueRunning; }

    /// The brick the keyboard cursor is on (row, start column), or row -1 when it shows none.
    int KeyCursorRow() const;
    int KeyCursorCol() const;

    /// Something over the board takes the player's touches and keys: a full-screen ad, a panel or
    /// the shade behind one, the open settings strip.
    bool IsBoardCovered() const;

private:
    void Pick();
    /// The pick's steps for a brick under the pointer at world x `pointerX`; false when refused.
    bool PickBrick(KeloPuzzle::Component::Brick& brick, float pointerX);
    /// Arrow keys move the cursor from brick to brick, Space or Enter pick and drop, Left and
    /// Right slide the held brick one column, Esc puts a held brick back (one held with the
    /// pointer too).
    void KeyboardPlay();
    void ShowKeyCursor();
    KeloPuzzle::Component::Brick* BrickUnderCursor() const;
    /// With `rowStep` 0, the brick nearest to `row` and the doubled middle column `middle2` (rows
    /// count before columns); with +1 or -1, the brick nearest to `middle2` on the first row above
    /// or below `row` that holds one. Null when there is none.
    KeloPuzzle::Component::Brick* FindCursorBrick(int row, int middle2, int rowStep) const;
    void PutKeyCursorOn(const KeloPuzzle::Component::Brick& brick);
    /// Keeps the cursor on its brick through falls, pushes and clears (the nearest one when its
    /// brick went).
    void FollowBoard();
    void SlideHeldBrick(int columns);
    /// Puts the held brick back where it was picked (a drop on its own columns, which is no move).
    void CancelHold();
    void Drag(float deltaTime);
    void Drop();
    engine::Routine GameInit();
    engine::Routine StartAppAds();
    engine::Routine CreateNewGame(bool isRestart);
    void LoadData(const SaveGameData& saveGameData);
    void ClearData();
    engine::Routine HandleContinue();
    void ShowCountdownDigit(int value);
    void OnReplayOnHeader();
    void OnReplayInGameOver();
    void OnReplayInHighScore();
    void OnButtonContinue();
    void OnButtonNoContinue();
    void LogGameEvent(const std::string& name);
    void LogGameEvent(const std::string& name, const std::string& param, int value);
    void LogGameEvent(const std::string& name, const std::string& param, float value);

    SpawnController* m_SpawnController = nullptr;
    BoardController* m_BoardController = nullptr;
    UIController* m_UIController = nullptr;

    LoadAndSave* m_LoadAndSave = nullptr;
    StringData* m_StringData = nullptr;
    IHintRequests* m_HintController = nullptr;
    BrickController* m_BrickController = nullptr;
    ITutorialScript* m_TutorialController = nullptr;

    bool m_ContinueRunning = false;
    engine::RoutineHandle m_ContinueRoutine;
    /// Counts the games of the scene: what an old game left behind checks it before it acts.
    int m_GameSerial = 0;
    /// The keyboard is in use: the cursor shows in play until the pointer picks a brick.
    bool m_KeyActive = false;
    int m_KeyRow = -1;
    int m_KeyCol = 0;
    /// The cursor's brick (its object's id) and its doubled middle column when last seen.
    int m_KeyBrickId = 0;
    int m_KeyMiddle2 = 0;
    /// The held brick was picked with the keyboard.
    bool m_IsKeyDrag = false;
    /// GameOver() has run for the game over in progress: a second arrival is the same game over.
    bool m_IsGameOverDone = false;
};

} // namespace KeloPuzzle
