// Publishes the ten data records in the registry when the hub wakes, and loads the best score.
// Owns: nothing but references to the records (they belong to the scene's asset holder).
#pragma once

#include <functional>

#include "engine/scene/Behaviour.h"
#include "game/core/Data/DataRecords.h"
#include "game/core/EventInterfaces.h"
#include "game/core/IController.h"
#include "game/persistence/IDataService.h"

namespace KeloPuzzle {

class DataController : public engine::ComponentOf<DataController, engine::Behaviour>,
                       public IController,
                       public IEventAwake {
public:
    /// Wired by the scene: the encrypted store the best score is read from (null: none).
    std::function<IDataService*()> m_SecureData;

    BoardData* m_BoardData = nullptr;
    BrickData* m_BrickData = nullptr;
    PrefabsData* m_PrefabsData = nullptr;
    SpawnData* m_SpawnData = nullptr;
    GamePlayData* m_GamePlayData = nullptr;
    StringData* m_StringData = nullptr;
    SpriteData* m_SpriteData = nullptr;
    EffectData* m_EffectData = nullptr;
    TutorialData* m_TutorialData = nullptr;
    HintData* m_HintData = nullptr;

    /// Registers the ten records, each under its own type; not itself.
    void LocateController() override;
    /// Player.bestScore from the secure store (0 when nothing is stored).
    void BehaviourAwake() override;
    bool IsActive() override;
};

} // namespace KeloPuzzle
