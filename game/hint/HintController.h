// Shows the best move after the board has been idle for a while: the move search runs one candidate
// per frame (and one frame per brick), and after an idle delay of real time a ghost copy of the brick
// slides half a column towards its target with an arrow on it, over a shadow on the target cells.
// Any drag, drop that moved a brick, or new game takes the hint down.
// Owns: interaction state only (the request, the search and its best move, the hint on show and its
// view objects); nothing is saved.
#pragma once

#include <optional>

#include "engine/routine/Routine.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/ObjRef.h"
#include "engine/tween/Tween.h"
#include "game/core/EventInterfaces.h"
#include "game/core/GameHooks.h"
#include "game/core/IController.h"
#include "game/rules/HintSolver.h"

namespace engine {
class GameObject;
class SpriteRenderer;
} // namespace engine

namespace KeloPuzzle {

class TutorialController;
struct HintData;
struct PrefabsData;

class HintController : public engine::ComponentOf<HintController, engine::Behaviour>,
                       public IController,
                       public IEventListener,
                       public IEventStart,
                       public IHintRequests {
public:
    /// The slide's cycle, seconds.
    static constexpr float kSlideDuration = 1.5f;
    /// Steps a second the slide needs to look smooth; while only it moves the window draws no more.
    static constexpr float kSlideRate = 30.0f;
    /// The after-continue wait, seconds of game time.
    static constexpr float kAfterContinueDelay = 1.0f;

    // [SECTION] Configured by the scene builder
    HintData* m_Data = nullptr;
    /// The arrow template; its child 0 carries the arrow sprite.
    engine::GameObject* m_Arrow = nullptr;

    HintController();
    ~HintController() override;

    void LocateController() override;
    bool IsActive() override;
    /// REPLAY_IN_GAMEOVER, REPLAY_IN_HIGHSCORE and REPLAY_ON_HEADER take the hint down.
    void SetListenEvents(EventController* controller, EventsList* events) override;
    /// Looks up PrefabsData and TutorialController.
    void BehaviourStart() override;

    /// Asks for a hint: starts the search and, after IdleDelay() seconds of real time,
    /// shows the best move found by then. Ignored without a tutorial controller, during the
    /// tutorial, with the hint switched off in the settings, or while a request stands (until the
    /// next StopShowingHint).
    void CalculateAndShowHint() override;
    /// Takes any hint down, stops the search, the show and the after-continue routines, and gives
    /// the brick its sprite and its electro effects back.
    void StopShowingHint() override;
    /// Starts the after-continue routine (kept in m_HintAfterContinue).
    void HintAfterContinue();
    /// Waits kAfterContinueDelay seconds of game time, then asks for a hint.
    engine::Routine IE_HintAfterContinue();
    /// The running after-continue routine, if any.
    engine::RoutineHandle m_HintAfterContinue;

private:
    friend struct HintControllerTestAccess;

    /// Seconds of idle board before a hint shows: the delay of this install's group of the
    /// hint-delay A/B test when that test is running, else HintData.HintDelayTime.
    float IdleDelay() const;
    engine::Routine CalculateHint();
    engine::Routine ShowHint();
    void ShowBestHint();
    void GiveEffectsBack();

    PrefabsData* m_PrefabData = nullptr;
    TutorialController* m_TutorialController = nullptr;
    Rules::HintSolver m_Solver;
    std::optional<Rules::HintStep> m_BestHint;
    engine::RoutineHandle m_CalculateHintCorou;
    engine::RoutineHandle m_ShowHintCorou;
    bool m_IsSearching = false;
    // Objects that can die or be recycled while the hint shows.
    engine::ObjRef<> m_ObjHint;
    engine::ObjRef<> m_ShadowHint;
    engine::ObjRef<> m_ArrowHint;
    /// The hinted brick (its object, whose id is the brick's id) and, through it, its sprite.
    engine::ObjRef<> m_BrickHint;
    engine::Tween m_HintTween;
    bool m_IsShowingHint = false;
};

} // namespace KeloPuzzle
