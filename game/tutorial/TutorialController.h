// The scripted first game: prepared rows, the two guided moves and the done flag.
// Owns: game state of the script (whether it runs, its step and row counters).
// So far the script's state and its prepared rows are here; starting the script, the hand, the
// blocking overlay and the target shadows of the two lessons are still to be written.
#pragma once

#include "engine/scene/Behaviour.h"
#include "game/core/EventInterfaces.h"
#include "game/core/GameHooks.h"
#include "game/core/IController.h"

namespace engine {
class GameObject;
}

namespace KeloPuzzle {

class SpawnController;
struct TutorialData;

class TutorialController : public engine::ComponentOf<TutorialController, engine::Behaviour>,
                           public IController,
                           public IEventStart,
                           public ITutorialScript {
public:
    /// Index of the next prepared row to use.
    int tutIndexData = 0;
    /// The guided step: 0 before the script, 1 for the first move, 2 from the first clear on.
    int tutOrder = 0;
    /// Rows pushed in since the first clear.
    int countRowTut2 = 0;

    void LocateController() override;
    bool IsActive() override;
    /// Looks up TutorialData and SpawnController.
    void BehaviourStart() override;

    bool IsTutorial() const override { return m_IsTutorial; }
    int TutOrder() const override { return tutOrder; }
    int CountRowTut2() const override { return countRowTut2; }
    int TutIndexData() const override { return tutIndexData; }
    void SetCounters(int order, int countRow, int indexData) override {
        tutOrder = order;
        countRowTut2 = countRow;
        tutIndexData = indexData;
    }
    /// Creates the bricks of prepared row tutIndexData on `row`, then moves to the next prepared
    /// row. A script that has run out of rows creates nothing (and says so in the log).
    void SpawnRowInData(int row);
    /// Sets up the second guided move.
    void Tut2() override;
    /// Ends the script.
    void DoneTutorial() override;
    bool IsDoneTut() const override;
    void StartTutorial() override;
    void ActiveHand(bool isActive) override;
    void ActiveBlockbrick(bool isActive) override;
    void DestroyShadowTut() override;

    /// Configured by the scene: the hand pointer and the blocking overlay (either may be absent).
    engine::GameObject* m_ObjHand = nullptr;
    engine::GameObject* m_BlockBrick = nullptr;

private:
    TutorialData* m_TutorialData = nullptr;
    SpawnController* m_SpawnController = nullptr;
    bool m_IsTutorial = false;
};

} // namespace KeloPuzzle
