// Best score and the end of a game.
#include "game/flow/GamePlayController.h"

#include "engine/scene/GameObject.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/core/Data/DataRecords.h"
#include "game/services/ServicesManager.h"

namespace KeloPuzzle {

namespace Rec = KeloPuzzle::Component;

void GamePlayController::LocateController() {
    Controllers::Add<GamePlayController>(this);
    Controllers::Add<IGameFlow>(this);
}

bool GamePlayController::IsActive() {
    return Object().ActiveSelf();
}

void GamePlayController::UpdateBestScore() {
    Rec::Player& player = Components::Player();
    if (player.score <= player.bestScore) {
        return;
    }
    player.bestScore = player.score;
    const StringData* keys = Controllers::Get<StringData>();
    if (keys != nullptr) {
        if (IDataService* secure = ServicesManager::DataSecure()) {
            secure->SetInt(keys->keyHighScore, player.bestScore);
        }
    }
}

void GamePlayController::HandleGameOver() {
    Components::GamePlay().gameStage = Rec::GameStage::GAME_OVER;
}

} // namespace KeloPuzzle
