// Moves the bricks: the glide of a released brick, the settle pass in which every brick falls onto
// the bricks below, and the push that lifts every brick one row and brings the preview row in;
// also the clearing steps (marking full rows, the clear animation, removal and the effect clean-up).
// Owns: view state only (the movement tweens and effect objects); the bricks' game state is in the
// store, the tutorial's points lock (IsHaveTut, spawnAfterTut) is its one field of game state.
#pragma once

#include <functional>

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "game/core/EventInterfaces.h"
#include "game/core/IController.h"

namespace KeloPuzzle {

class BoardController;
class SpawnController;
class TutorialController;
class HintController;
struct PrefabsData;
struct EffectData;

class BrickController : public engine::ComponentOf<BrickController, engine::Behaviour>,
                        public IController,
                        public IEventListener,
                        public IEventStart {
public:
    /// Set by the tutorial when it starts: cleared bricks score nothing until two pushes after it.
    bool IsHaveTut = false;
    /// Pushes completed outside the tutorial while IsHaveTut was set.
    int spawnAfterTut = 0;
    /// The glide of a released brick into its new columns, seconds.
    static constexpr float kReleaseGlideDuration = 0.05f;

    void LocateController() override;
    bool IsActive() override;
    /// SPAWN_NEW_ROW pushes a row, but only on an idle board with room on top.
    void SetListenEvents(EventController* controller, EventsList* events) override;
    void BehaviourStart() override;

    /// Glides the dragged brick to newPos; then settles the board when the columns changed, else
    /// returns the stage to NONE.
    void SetBrickAfterMouseUp(engine::Vec2 newPos, bool isChange);
    /// The settle pass: bottom row first, every brick falls to its landing row, all falls in one
    /// sequence; its end starts the board's clearing pass with `isSpawn`.
    void UpdateNewPos(bool isSpawn);
    /// The push: every brick one row up (the preview row into row 0) in one sequence; then a new
    /// preview row and a settle pass.
    void SpawnNewRow();
    /// The SPAWN_NEW_ROW handler. False (and a log line) when the board is busy or full.
    bool TrySpawnNewRowFromEvent();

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

private:
    void OnPushComplete();
    void DestroyBricksEnd();
    void ShowExploseFx();

    SpawnController* m_SpawnController = nullptr;
    BoardController* m_BoardController = nullptr;
    PrefabsData* m_PrefabData = nullptr;
    EffectData* m_EffectData = nullptr;
    TutorialController* m_TutorialController = nullptr;
    int m_LastClearPoints = 0;
};

} // namespace KeloPuzzle
