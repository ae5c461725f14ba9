// The tutorial's prepared rows and script state.
#include "game/tutorial/TutorialController.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "game/core/Controllers.h"
#include "game/core/Data/DataRecords.h"
#include "game/spawn/SpawnController.h"

namespace KeloPuzzle {

namespace Rec = KeloPuzzle::Component;

void TutorialController::LocateController() {
    Controllers::Add<TutorialController>(this);
    Controllers::Add<ITutorialScript>(this);
}

bool TutorialController::IsActive() {
    return Object().ActiveSelf();
}

void TutorialController::BehaviourStart() {
    m_TutorialData = Controllers::Get<TutorialData>();
    m_SpawnController = Controllers::Get<SpawnController>();
}

void TutorialController::SpawnRowInData(int row) {
    if (m_TutorialData == nullptr || m_SpawnController == nullptr || tutIndexData < 0 ||
        tutIndexData >= int(m_TutorialData->dataTut.size())) {
        engine::Log::Error(engine::Log::Str("tutorial: no prepared row ", tutIndexData));
        return;
    }
    for (const BrickDataTut& brick : m_TutorialData->dataTut[size_t(tutIndexData)].rowData) {
        m_SpawnController->SpawnBrickNew(int(brick.size), brick.colStart, row, brick.color, row != -1);
    }
    ++tutIndexData;
}

void TutorialController::Tut2() {
    // The second lesson's hand, overlay and target shadow are drawn by the tutorial's view, which
    // is not written yet; the script's counters are unaffected.
}

void TutorialController::DoneTutorial() {
    m_IsTutorial = false;
}

} // namespace KeloPuzzle
