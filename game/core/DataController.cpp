// Data records into the registry; the best score from the secure store.
#include "game/core/DataController.h"

#include "engine/scene/GameObject.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"

namespace KeloPuzzle {

void DataController::LocateController() {
    Controllers::Add<BoardData>(m_BoardData);
    Controllers::Add<BrickData>(m_BrickData);
    Controllers::Add<PrefabsData>(m_PrefabsData);
    Controllers::Add<SpawnData>(m_SpawnData);
    Controllers::Add<GamePlayData>(m_GamePlayData);
    Controllers::Add<StringData>(m_StringData);
    Controllers::Add<SpriteData>(m_SpriteData);
    Controllers::Add<EffectData>(m_EffectData);
    Controllers::Add<TutorialData>(m_TutorialData);
    Controllers::Add<HintData>(m_HintData);
}

void DataController::BehaviourAwake() {
    if (m_StringData == nullptr) {
        return;
    }
    IDataService* secure = m_SecureData ? m_SecureData() : nullptr;
    Components::Player().bestScore = secure ? secure->GetInt(m_StringData->keyHighScore, 0) : 0;
}

bool DataController::IsActive() {
    return Object().ActiveSelf();
}

} // namespace KeloPuzzle
