// The hint request bookkeeping.
#include "game/hint/HintController.h"

#include "engine/scene/GameObject.h"
#include "game/core/Controllers.h"
#include "game/core/Data/DataRecords.h"
#include "game/tutorial/TutorialController.h"

namespace KeloPuzzle {

namespace Rec = KeloPuzzle::Component;

void HintController::LocateController() {
    Controllers::Add<HintController>(this);
    Controllers::Add<IHintRequests>(this);
}

bool HintController::IsActive() {
    return Object().ActiveSelf();
}

void HintController::BehaviourStart() {
    m_PrefabData = Controllers::Get<PrefabsData>();
    m_TutorialController = Controllers::Get<TutorialController>();
}

void HintController::CalculateAndShowHint() {
    if (m_TutorialController == nullptr || m_TutorialController->IsTutorial() || m_IsShowingHint) {
        return;
    }
    m_IsShowingHint = true;
}

void HintController::StopShowingHint() {
    m_IsShowingHint = false;
}

} // namespace KeloPuzzle
