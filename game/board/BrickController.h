// Moves the bricks: the glide of a released brick, the settle pass in which every brick falls onto
// the bricks below, and the push that lifts every brick one row and brings the preview row in
// (BrickController.cpp); the clearing steps: marking rows, the clear animation, removal and the
// effect clean-up (BrickControllerClearing.cpp); the game-over effects and the physics clear
// (BrickControllerGameOver.cpp).
// What happens is decided by the rules model (game/rules): a drop, a settle pass, a push or a
// continue asks the scene's one model (BoardState) for the whole outcome at once, and this
// controller plays the outcome's steps back with their timings, bringing the store's records up to
// each step as its animation reaches it. A tween's callback only says that its step is done; what
// follows is decided in the step's handler (OnGlideDone, OnPushComplete).
// Owns: the scene's BoardState (the rules model and the tutorial's points lock) and view state
// (the movement tweens, effect objects and the outcome being played).
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Behaviour.h"
#include "game/board/BoardState.h"
#include "game/core/EventInterfaces.h"
#include "game/core/IController.h"
#include "game/rules/BoardModel.h"

namespace KeloPuzzle {

namespace Component {
struct Brick;
}
class BoardController;
class IBrickSpawner;
class ITutorialScript;
class IHintRequests;
struct PrefabsData;
struct EffectData;

class BrickController : public engine::ComponentOf<BrickController, engine::Behaviour>,
                        public IController,
                        public IEventListener,
                        public IEventStart,
                        public IEventUpdate {
public:
    /// The glide of a released brick into its new columns, seconds.
    static constexpr float kReleaseGlideDuration = 0.05f;

    BrickController();
    ~BrickController() override;

    void LocateController() override;
    bool IsActive() override;
    /// SPAWN_NEW_ROW pushes a row, but only on an idle board with room on top.
    void SetListenEvents(EventController* controller, EventsList* events) override;
    void BehaviourStart() override;
    /// The debris sweep: pieces that fell below y = -10 go back to their pools.
    void BehaviourUpdate(float deltaTime) override;
    void BehaviourQuietUntil(engine::QuietHorizon& horizon) const override;

    /// The scene's board state: the rules model every move, push and continue asks.
    BoardState& State() { return m_State; }

    /// The drop of the dragged brick on start column `to`: the rules play the move (the pick's
    /// combo reset, the step counter, the glide, the loop to rest), and the outcome is played: the
    /// glide, then the settle when the columns changed, else the stage back to NONE. A move the
    /// rules refuse puts the brick back on its own columns.
    void PlayDrop(KeloPuzzle::Component::Brick& brick, int to);
    /// A drop the tutorial sends home: the rules count the move back on the brick's own columns
    /// (the pick's resets and the step counter); the record takes the rules' columns, and nothing
    /// else is played.
    void CountMoveBack(KeloPuzzle::Component::Brick& brick);
    /// The settle pass and the clearing loop that follows, to rest; `isSpawn` when it follows a
    /// player's move (a row is pushed at rest).
    void UpdateNewPos(bool isSpawn);
    /// The push: every brick one row up (the preview row into row 0) in one sequence; then a new
    /// preview row and the loop from a settle pass.
    void SpawnNewRow();
    /// The SPAWN_NEW_ROW handler. False (and a log line) when the board is busy or full.
    bool TrySpawnNewRowFromEvent();
    /// A continue: the bricks of the given rows are marked now (no lightnings), and the rest of the
    /// outcome (removal, falls, the loop to rest) is ready to be played by PlayContinueClear.
    void PrepareContinueClear(const std::vector<int>& rows);
    /// Plays the prepared continue: the clear of the marked bricks, then the loop.
    void PlayContinueClear();

    // [SECTION] Clearing
    /// Marks every brick of the row; an electro brick also runs its chain.
    void SetDestroyRow(int brickInRow);
    /// Hides the marked bricks and plays the clear; at TimeDelayFall removes and scores them, then
    /// calls onComplete. With nothing marked, onComplete runs at once.
    void DestroyBricks(std::function<void()> onComplete);
    /// Recycles the lightnings, the effects of destroyed electro bricks and every fading copy.
    void ClearEffect();
    /// Recycles every effect.
    void ClearAllEffect();
    /// Points of the last clear (what the points pop-up shows).
    int LastClearPoints() const { return m_LastClearPoints; }

    // [SECTION] Game over and the physics clear
    /// Greys the board out row by row, shakes it and blows it up from the top; then onComplete.
    void EffectGameOver(std::function<void()> onComplete);
    engine::Routine HandleEffectGameOver(std::function<void()> onComplete);
    /// Stops the game-over sequence if it runs (its completion is not called) and puts the shaken
    /// board back: a new game inherits nothing of the last one's end.
    void StopEffectGameOver();
    /// Blows up one row in the game-over style: its bricks are marked, hidden and explode.
    void SetDestroyRowOnGameOver(int brickInRow);
    /// Turns the marked bricks into rigid-body debris launched off the board, most recently moved
    /// first; onComplete after the last launch and `timeDelay` seconds more.
    void DestroyBricks3D(std::function<void()> onComplete, float timeDelay);

    // [SECTION] Playback
    /// The outcome being played (or last played) and the index of the next step.
    const Rules::Outcome& CurrentOutcome() const { return m_Outcome; }
    /// Called by the board's clearing pass: the step it plays, or null when none is waiting.
    const Rules::Step* TakePassStep();
    /// Computes the loop from a clearing pass (the board taken as settled) and plays it.
    void StartPass(bool isSpawn);
    /// Changes whenever a new outcome starts playing: waits of an older one check it.
    int Playback() const { return m_Playback; }
    /// Goes on with the outcome after the step just played.
    void PlayNextStep();
    /// The id of the store's brick for an id of the rules.
    int StoreId(int rulesId) const;
    /// Shows a lightning on the brick.
    void AddHighligh(const KeloPuzzle::Component::Brick& brick);

private:
    engine::Routine LaunchDebris(std::function<void()> onComplete, float timeDelay);
    void StartOutcome();
    void WriteMoveCounters(const Rules::BoardModel& model);
    void PlayGlide(const Rules::Step& step);
    void OnGlideDone(int stepIndex);
    void PlaySettle(const Rules::Step& step);
    void PlayPush(const Rules::Step& step);
    void OnPushComplete(int stepIndex);
    void CreateRow(const Rules::Step& step, int row, bool isLoadData);
    void DestroyBricksEnd();
    void ShowExploseFx();
    KeloPuzzle::Component::Brick* FindBrick(int rulesId) const;

    BoardController* m_BoardController = nullptr;
    PrefabsData* m_PrefabData = nullptr;
    EffectData* m_EffectData = nullptr;
    int m_LastClearPoints = 0;

    BoardState m_State;
    Rules::Outcome m_Outcome;
    size_t m_NextStep = 0;
    /// A new outcome abandons the one before: callbacks of older playbacks stop.
    int m_Playback = 0;
    /// The clear whose removal is pending (its index in the outcome), or -1.
    int m_ClearStep = -1;
    std::vector<std::pair<int, int>> m_NewIds;
    engine::RoutineHandle m_GameOverRoutine;
    /// The board's brick parent while the game-over sequence shakes it, and where it rests.
    engine::Transform* m_ShakeParent = nullptr;
    engine::Vec3 m_ShakeRest;
};

} // namespace KeloPuzzle
