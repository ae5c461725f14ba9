// Data records into the registry; the best score from the secure store.
#include "game/core/DataController.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/persistence/SaveGameData.h"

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
    int best = secure ? secure->GetInt(m_StringData->keyHighScore, 0) : 0;
    // The store can be edited (its key is public): a best score no game reaches is refused. The
    // game compares and subtracts with it, so it must stay far from the ends of int.
    if (best < 0 || best > kMaxSavedScore) {
        engine::Log::Error("best score " + std::to_string(best) + " refused (not 0.." + std::to_string(kMaxSavedScore) +
                           "): 0 is used");
        best = 0;
    }
    Components::Player().bestScore = best;
}

bool DataController::IsActive() {
    return Object().ActiveSelf();
}

} // namespace KeloPuzzle
