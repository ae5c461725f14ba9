// The tutorial's prepared rows and script state.
#include "game/tutorial/TutorialController.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "game/core/Controllers.h"
#include "game/core/Data/DataRecords.h"
#include "game/board/BrickController.h"
#include "game/board/Systems.h"
#include "game/core/Components.h"
#include "game/services/ServicesManager.h"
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

bool TutorialController::IsDoneTut() const {
    const StringData* keys = Controllers::Get<StringData>();
    IDataService* secure = ServicesManager::DataSecure();
    return keys != nullptr && secure != nullptr && secure->GetInt(keys->keyTutorial, 0) != 0;
}

void TutorialController::StartTutorial() {
    if (auto* bricks = Controllers::Get<BrickController>()) {
        bricks->IsHaveTut = true;
    }
    m_IsTutorial = true;
    tutOrder = 1;
    SpawnRowInData(1);
    SpawnRowInData(0);
    SpawnRowInData(-1);
    Rec::GamePlay& play = Components::GamePlay();
    play.gameStage = Rec::GameStage::GAME_PLAYING;
    play.gamePlayStage = Rec::GamePlayStage::NONE;
    if (auto* bricks = Controllers::Get<BrickController>()) {
        bricks->UpdateNewPos(false);
    }
    ActiveHand(true);
    ActiveBlockbrick(true);
    Systems::Brick().ChangOrderInTut(1, 2);
}

void TutorialController::ActiveHand(bool isActive) {
    if (m_ObjHand != nullptr) {
        m_ObjHand->SetActive(isActive);
    }
}

void TutorialController::ActiveBlockbrick(bool isActive) {
    if (m_BlockBrick != nullptr) {
        m_BlockBrick->SetActive(isActive);
    }
}

void TutorialController::DestroyShadowTut() {}

} // namespace KeloPuzzle
