// Saving on pause and quit, the game start's GAME_INIT, and the saved record.
#include "game/flow/LoadAndSave.h"

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/GameObject.h"
#include "game/board/BoardState.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/core/Data/DataRecords.h"
#include "game/core/EventController.h"
#include "game/core/GameHooks.h"
#include "game/flow/GamePlayController.h"
#include "game/services/ServicesManager.h"

namespace KeloPuzzle {

namespace Rec = KeloPuzzle::Component;

namespace {

bool IsIdleInPlay(const ITutorialScript* tutorial) {
    const Rec::GamePlay& play = Components::GamePlay();
    return (tutorial == nullptr || !tutorial->IsTutorial()) && play.gamePlayStage == Rec::GamePlayStage::NONE &&
           play.gameStage == Rec::GameStage::GAME_PLAYING;
}

} // namespace

void LoadAndSave::LocateController() {
    Controllers::Add<LoadAndSave>(this);
}

bool LoadAndSave::IsActive() {
    return Object().ActiveSelf();
}

void LoadAndSave::BehaviourStart() {
    EventController* hub = Controllers::Get<EventController>();
    const EventsList* events = Controllers::Get<EventsList>();
    if (hub != nullptr && events != nullptr) {
        hub->RaiseEvent(events->GAME_INIT, EventParam{&Object()});
    }
    Components::GamePlay().gameStage = Rec::GameStage::GAME_INIT;
    m_StringData = Controllers::Get<StringData>();
    m_TutorialController = Controllers::Get<ITutorialScript>();
    m_GamePlayController = Controllers::Get<GamePlayController>();
}

std::optional<SaveGameData> LoadAndSave::GetData() {
    IDataService* secure = ServicesManager::DataSecure();
    if (m_StringData == nullptr || secure == nullptr) {
        return std::nullopt;
    }
    // Nothing stored, or the JSON text for null that a game over leaves: no saved game.
    const std::string text = secure->GetString(m_StringData->keySaveGame, "");
    if (text.empty() || text == "null") {
        return std::nullopt;
    }
    auto json = secure->GetObjectJson(m_StringData->keySaveGame);
    std::optional<SaveGameData> save =
        json ? JsonValue::To<SaveGameData>(*json, "the saved game") : std::optional<SaveGameData>();
    std::string fault = save ? std::string() : std::string("it does not read as a saved game");
    if (save) {
        const Rec::Board& board = Components::Board();
        fault = CheckSaveGameData(*save, board.boardWidth, board.boardHeight);
    }
    if (fault.empty()) {
        return save;
    }
    engine::Log::Error("saved game refused (" + fault + "): a new game starts");
    SetGameOver();
    return std::nullopt;
}

void LoadAndSave::SetGameOver() {
    IDataService* secure = ServicesManager::DataSecure();
    if (m_StringData != nullptr && secure != nullptr) {
        secure->SetObject(m_StringData->keySaveGame, nullptr);
    }
}

void LoadAndSave::SaveGame() {
    if (!IsIdleInPlay(m_TutorialController) || m_StringData == nullptr) {
        return;
    }
    // The rules model's board, in its order, with its score and combo.
    const Rules::BoardModel& model = BoardState::Of().Model();
    SaveGameData data;
    data.score = model.score;
    data.combo = model.combo;
    data.countContinue = Components::Player().countContinue;
    for (const Rules::Brick& b : model.Bricks()) {
        data.brickSaves.push_back({b.size, b.row, b.colStart, b.color});
    }
    if (IDataService* secure = ServicesManager::DataSecure()) {
        secure->SetObject(m_StringData->keySaveGame, data);
    }
    if (IDataService* plain = ServicesManager::DataNormal(); plain != nullptr && m_GamePlayController != nullptr) {
        plain->SetFloat(m_StringData->keyDurationTime, m_GamePlayController->SceneSeconds());
    }
}

void LoadAndSave::OnResume() {
    if (m_GamePlayController == nullptr || !IsIdleInPlay(m_TutorialController)) {
        return;
    }
    m_GamePlayController->startGameTime = engine::Application::UtcNowTicks();
    if (auto* ads = Controllers::Get<IAdRequests>()) {
        ads->ShowFullAds(false, nullptr, "on_focus");
    }
}

void LoadAndSave::OnApplicationPause(bool paused) {
    if (paused) {
        SaveGame();
    } else {
        OnResume();
    }
}

void LoadAndSave::OnApplicationQuit() {
    SaveGame();
}

void LoadAndSave::OnApplicationFocus(bool focused) {
    // Coming back to the window is no return from the background: no clock restart, no ad.
    if (!focused) {
        SaveGame();
    }
}

void LoadAndSave::LateUpdate() {
    const engine::RuntimePlatform platform = engine::Application::Platform();
    if (platform == engine::RuntimePlatform::Android || platform == engine::RuntimePlatform::IPhonePlayer) {
        return;
    }
    // A rest is the frame the board turns idle in play: after a move's last clear, a resumed or a
    // new game's first frame, a drop back on the brick's own column.
    const bool idle = IsIdleInPlay(m_TutorialController);
    if (idle && !m_WasIdle) {
        SaveGame();
    }
    m_WasIdle = idle;
}

} // namespace KeloPuzzle
