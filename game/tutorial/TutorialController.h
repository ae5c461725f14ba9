// The scripted first game: prepared rows, a hand that mimes the drag, an overlay over every brick but
// the one to move (which is lifted above it), a shadow on its target cells, two guided moves, and
// the stored done flag. The input, the row push and the clearing loop read the script's state and
// enforce it; this controller keeps that state and its visual aids.
// Owns: game state of the script (whether it runs, its step and row counters) and view state (the
// hand, its tween, the overlay, the target shadow); the done flag lives in the encrypted store.
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/Behaviour.h"
#include "engine/scene/ObjRef.h"
#include "engine/tween/Tween.h"
#include "game/core/EventInterfaces.h"
#include "game/core/GameHooks.h"
#include "game/core/IController.h"

namespace engine {
class GameObject;
class UIImage;
class UIRect;
class UIText;
} // namespace engine

namespace KeloPuzzle {

class BrickController;
class SpawnController;
struct HintData;
struct PrefabsData;
struct StringData;
struct TutorialData;

class TutorialController : public engine::ComponentOf<TutorialController, engine::Behaviour>,
                           public IController,
                           public IEventStart,
                           public ITutorialScript {
public:
    /// The analytics event of a finished tutorial.
    static constexpr const char* EVENT_DONE_TUTORIAL = "done_tutorial";
    /// Prepared rows the script uses.
    static constexpr int ROWS_USED = 7;

    /// Index of the next prepared row to use.
    int tutIndexData = 0;
    /// The guided step: 0 before the script, 1 for the first move, 2 from the first clear on.
    int tutOrder = 0;
    /// Rows pushed in since the first clear.
    int countRowTut2 = 0;

    // [SECTION] Configured by the scene builder
    /// The settings button's image: it takes no touches while the script runs.
    engine::UIImage* m_ButtonSetting = nullptr;
    /// The overlay that dims every brick but the allowed one.
    engine::GameObject* m_BlockBrick = nullptr;
    /// The hand pointer (a UI rectangle; its anchored positions are relative to its own anchors).
    engine::UIRect* m_ObjHand = nullptr;
    /// The plate above the board with the line that says what to do, and that line.
    engine::GameObject* m_Tip = nullptr;
    engine::UIText* m_TipText = nullptr;

    void LocateController() override;
    bool IsActive() override;
    /// Looks up TutorialData, SpawnController, BrickController, HintData, PrefabsData, StringData.
    void BehaviourStart() override;

    /// True when the stored done flag (default 0) is not 0.
    bool IsDoneTut() const override;
    /// Clears the stored done flag: the script runs again at the next game start.
    void ResetDoneTut();
    /// Starts the script: the points lock, the settings button off, then the first step.
    void StartTutorial() override;

    bool IsTutorial() const override { return m_IsTutorial; }
    int TutOrder() const override { return tutOrder; }
    int CountRowTut2() const override { return countRowTut2; }
    int TutIndexData() const override { return tutIndexData; }
    /// Takes the script's counters from the board; the first clear (step 1 to 2) changes the line.
    void SetCounters(int order, int countRow, int indexData) override;
    /// Creates the bricks of prepared row tutIndexData on `row`, then moves to the next prepared
    /// row. A script that has run out of rows creates nothing (and says so in the log).
    void SpawnRowInData(int row);
    /// Shows or hides the hand pointer.
    void ActiveHand(bool active) override;
    /// Shows or hides the blocking overlay.
    void ActiveBlockbrick(bool active) override;
    /// Recycles the current target shadow.
    void DestroyShadowTut() override;
    /// Sets up the second guided move.
    void Tut2() override;
    /// Ends the script: the controls come back, the flag is stored, "done_tutorial" is logged.
    void DoneTutorial() override;

private:
    friend struct TutorialControllerTestAccess;

    /// The target shadow on show, or null.
    engine::GameObject* ShadowTut() const;
    void Tutorial1();
    /// A pooled clone of the brick template of `templateSize` as the target shadow of a brick of
    /// `spriteSize` on row 0 from `colStart`, drawn on `layer` without masking, no collider.
    engine::GameObject* SpawnShadow(int templateSize, int colStart, int spriteSize, const char* layer);
    /// Starts the hand's endless sweep of the guided step `step` (1, 2), as tutorial.json sets it.
    void StartHand(int step);
    /// Shows `text` on the line's plate; an empty text hides it.
    void ShowTip(const std::string& text);
    void LogDoneTutoriual();

    TutorialData* m_TutorialData = nullptr;
    SpawnController* m_SpawnController = nullptr;
    BrickController* m_BrickController = nullptr;
    HintData* m_HintData = nullptr;
    PrefabsData* m_PrefabData = nullptr;
    StringData* m_StringData = nullptr;
    bool m_IsTutorial = false;
    engine::Tween m_TweenTut;
    /// The target shadow of the step shown; let go when it is destroyed or recycled.
    engine::ObjRef<> m_ShadowTut;
};

} // namespace KeloPuzzle
