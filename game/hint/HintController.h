// Shows the best move after the board has been idle for a while, and takes it down on a drag.
// Owns: interaction state only (whether a hint is requested or on show); nothing is saved.
// So far only the request bookkeeping is here: the move search and the sliding ghost that shows
// it are still to be written, so a request is remembered and nothing appears.
#pragma once

#include "engine/scene/Behaviour.h"
#include "game/core/EventInterfaces.h"
#include "game/core/GameHooks.h"
#include "game/core/IController.h"

namespace KeloPuzzle {

class TutorialController;
struct PrefabsData;

class HintController : public engine::ComponentOf<HintController, engine::Behaviour>,
                       public IController,
                       public IEventStart,
                       public IHintRequests {
public:
    void LocateController() override;
    bool IsActive() override;
    /// Looks up PrefabsData and TutorialController.
    void BehaviourStart() override;

    /// Asks for a hint. Ignored without a tutorial controller, during the tutorial, or while a
    /// request is already standing.
    void CalculateAndShowHint() override;
    /// Takes any hint down and forgets the request.
    void StopShowingHint() override;
    bool IsShowingHint() const { return m_IsShowingHint; }

private:
    PrefabsData* m_PrefabData = nullptr;
    TutorialController* m_TutorialController = nullptr;
    bool m_IsShowingHint = false;
};

} // namespace KeloPuzzle
