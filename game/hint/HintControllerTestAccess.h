// What tests and harnesses read of the hint's inner state: whether a request stands, the idle delay,
// the view objects on show, the best move and the work still running. Production code does not
// include it.
#pragma once

#include <optional>

#include "engine/loop/Engine.h"
#include "engine/routine/RoutineScheduler.h"
#include "game/hint/HintController.h"

namespace KeloPuzzle {

struct HintControllerTestAccess {
    /// A request stands: set by CalculateAndShowHint, cleared by StopShowingHint.
    static bool IsShowingHint(const HintController& hint) { return hint.m_IsShowingHint; }
    static float IdleDelay(const HintController& hint) { return hint.IdleDelay(); }
    /// The ghost, the shadow and the arrow while a hint is on show; else null.
    static engine::GameObject* Ghost(const HintController& hint) { return hint.m_ObjHint.Get(); }
    static engine::GameObject* Shadow(const HintController& hint) { return hint.m_ShadowHint.Get(); }
    static engine::GameObject* ArrowObject(const HintController& hint) { return hint.m_ArrowHint.Get(); }
    /// The best move of the current or last search.
    static const std::optional<Rules::HintStep>& BestHint(const HintController& hint) { return hint.m_BestHint; }
    /// Routines and tweens of the hint that are running (the search, the show, the after-continue
    /// wait, the endless slide): what an idle board may still have going.
    static int RunningWork(const HintController& hint) {
        const engine::RoutineScheduler& routines = engine::Engine::Get().Routines();
        int count = 0;
        for (engine::RoutineHandle h : {hint.m_CalculateHintCorou, hint.m_ShowHintCorou, hint.m_HintAfterContinue}) {
            count += h && routines.IsRunning(h) ? 1 : 0;
        }
        return count + (hint.m_HintTween.IsActive() ? 1 : 0);
    }
};

} // namespace KeloPuzzle
