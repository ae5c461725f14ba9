// The life of a game: the start of the scene's first game, new games and restarts, the best score,
// the end of a game, and the analytics of a finished game. The frame goes to the input first.
#include "game/flow/GamePlayController.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Application.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UISystem.h"
#include "game/board/BoardController.h"
#include "game/board/BoardState.h"
#include "game/board/BrickController.h"
#include "game/board/Systems.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/core/Data/DataRecords.h"
#include "game/core/EventController.h"
#include "game/core/PrefabHelper.h"
#include "game/flow/LoadAndSave.h"
#include "game/hint/HintController.h"
#include "game/persistence/SaveGameData.h"
#include "game/presentation/SoundController.h"
#include "game/presentation/UIController.h"
#include "game/services/AdOverlay.h"
#include "game/services/ServicesManager.h"
#include "game/spawn/SpawnController.h"

namespace KeloPuzzle {

namespace Rec = KeloPuzzle::Component;

namespace {

/// Ticks of the UTC clock per second (100 ns each).
constexpr double kTicksPerSecond = 1e7;
/// Finished games after which a milestone event is logged, and its name.
struct Milestone {
    int before;
    const char* name;
};
constexpr Milestone kMilestones[] = {{4, "game_scence_play_05"},   {9, "game_scence_play_10"},
                                     {19, "game_scence_play_20"},  {49, "game_scence_play_50"},
                                     {99, "game_scence_play_100"}, {199, "game_scence_play_200"}};

void PlaySound(SoundList sound) {
    if (auto* controller = Controllers::Get<SoundController>()) {
        controller->PlaySoundNormal(sound, 1.0f);
    }
}

} // namespace

// [SECTION] Life cycle

void GamePlayController::LocateController() {
    Controllers::Add<GamePlayController>(this);
    Controllers::Add<IGameFlow>(this);
}

bool GamePlayController::IsActive() {
    return Object().ActiveSelf();
}

void GamePlayController::SetListenEvents(EventController* controller, EventsList* events) {
    if (controller == nullptr || events == nullptr) {
        return;
    }
    controller->ListenEvent(events->GAME_INIT, [this](EventParam) { StartRoutine(GameInit()); });
    controller->ListenEvent(events->REPLAY_ON_HEADER, [this](EventParam) { OnReplayOnHeader(); });
    controller->ListenEvent(events->REPLAY_IN_GAMEOVER, [this](EventParam) { OnReplayInGameOver(); });
    controller->ListenEvent(events->REPLAY_IN_HIGHSCORE, [this](EventParam) { OnReplayInHighScore(); });
    controller->ListenEvent(events->BUTTON_CONTINUE, [this](EventParam) { m_Continue.OnButtonContinue(); });
    controller->ListenEvent(events->BUTTON_NO_CONTINUE, [this](EventParam) { m_Continue.OnButtonNoContinue(); });
}

GamePlayController::~GamePlayController() {
    if (engine::Engine* engine = engine::Engine::TryGet()) {
        engine->ClearHeldPointerFollower(this);
    }
}

void GamePlayController::BehaviourStart() {
    m_SpawnController = Controllers::Get<SpawnController>();
    m_BoardController = Controllers::Get<BoardController>();
    m_UIController = Controllers::Get<UIController>();
    m_LoadAndSave = Controllers::Get<LoadAndSave>();
    m_StringData = Controllers::Get<StringData>();
    m_BrickController = Controllers::Get<BrickController>();
    m_TutorialController = Controllers::Get<ITutorialScript>();
    m_Hold.Start();
    m_Keys.Start(*this, m_Hold);
    m_Continue.Start(*this);
    StartRoutine(StartAppAds());
    engine::Engine::Get().SetHeldPointerFollower(this);
}

engine::Routine GamePlayController::StartAppAds() {
    // A routine, not a delayed tween: the game start at the end of the first frame kills every
    // tween, and with it the ad would go.
    co_await engine::Seconds{0.5f};
    IAdRequests* ads = Controllers::Get<IAdRequests>();
    if (ads != nullptr && m_TutorialController != nullptr && m_TutorialController->IsDoneTut() &&
        ads->IsHomeAdsEnabled()) {
        ads->ShowFullAds(true, nullptr, "start_app");
    }
}

// [SECTION] Input

bool GamePlayController::IsBoardCovered() const {
    const AdOverlay* ad = AdOverlay::Current();
    return (ad != nullptr && ad->IsShowing()) || (m_UIController != nullptr && m_UIController->IsCoveringBoard());
}

void GamePlayController::BehaviourUpdate(float deltaTime) {
    const Rec::GamePlay& play = Components::GamePlay();
    if (IsBoardCovered()) {
        // A brick held when the cover came goes back: its release would land under the cover.
        m_Keys.CancelHold();
        // A press beside the open strip closes it, as a menu closes, and picks nothing.
        if (engine::Input::GetMouseButtonDown(0) && !engine::UI::IsPointerOverUI() && m_UIController != nullptr &&
            m_UIController->IsShowSetting()) {
            m_UIController->ButtonSetting();
        }
        m_Keys.ShowKeyCursor();
        return;
    }
    if (engine::Input::GetMouseButtonDown(0) && play.gameStage == Rec::GameStage::GAME_PLAYING &&
        play.gamePlayStage == Rec::GamePlayStage::NONE && m_Hold.PickUnderPointer()) {
        m_Keys.PointerTookOver();
    }
    if (engine::Input::GetMouseButton(0) && play.gamePlayStage == Rec::GamePlayStage::DRAGING) {
        m_Hold.Drag(deltaTime);
    }
    if (engine::Input::GetMouseButtonUp(0) && play.gamePlayStage == Rec::GamePlayStage::DRAGING) {
        m_Hold.Drop();
    }
    m_Keys.Play();
}

void GamePlayController::QuietWhileHeld(engine::QuietHorizon& horizon) const {
    // Anything else a held frame might do here (a cover's cancel, the pick, the drop) runs.
    if (!const_cast<GamePlayController*>(this)->IsActive() || !m_Hold.IsHolding() || IsBoardCovered()) {
        horizon.Block();
        return;
    }
    // A tween on the held brick would interleave with the drag frame by frame.
    const Rec::Brick* brick = Components::GamePlay().brickDraging;
    const auto* tweens = engine::Engine::Get().FindSystem<engine::TweenManager>();
    if (brick->transform == nullptr || (tweens != nullptr && tweens->IsTweeningTarget(brick->transform))) {
        horizon.Block();
    }
}

void GamePlayController::PassHeldFrames(int64_t frames, float delta) {
    for (int64_t i = 0; i < frames; ++i) {
        BehaviourUpdate(delta);
    }
}

// [SECTION] Start of a game

engine::Routine GamePlayController::GameInit() {
    co_await engine::EndOfFrame{};
    if (m_BoardController != nullptr) {
        m_BoardController->InitBoard();
    }
    if (m_UIController != nullptr) {
        m_UIController->UpdateBestScore();
    }
    durationTime = 0.0f;
    startGameTime = engine::Application::UtcNowTicks();
    if (m_TutorialController == nullptr || m_TutorialController->IsDoneTut()) {
        // GetData checks the record against this board and refuses (logs and deletes) a bad one.
        std::optional<SaveGameData> save = m_LoadAndSave != nullptr ? m_LoadAndSave->GetData() : std::nullopt;
        if (save) {
            if (m_StringData != nullptr) {
                durationTime = ServicesManager::DataNormal()->GetFloat(m_StringData->keyDurationTime, 0.0f);
                // An edited store may hold anything: a negative, endless or NaN time counts as none.
                durationTime = std::isfinite(durationTime) && durationTime >= 0.0f ? durationTime : 0.0f;
            }
            LoadData(*save);
        } else {
            StartRoutine(CreateNewGame(false));
        }
    } else {
        m_TutorialController->StartTutorial();
    }
}

void GamePlayController::LoadData(const SaveGameData& saveGameData) {
    BoardState::Of().SetScore(saveGameData.score, saveGameData.combo);
    Rec::Player& player = Components::Player();
    player.countContinue = saveGameData.countContinue;
    // The record does not hold the best score from the start of the game, so a resumed game ends
    // on the high-score panel only when it beats the best score as it stands now: equalling it,
    // even with the very score that set it, is no new record. A saved score above the best (a
    // store that lost its best score) is one already.
    const bool holdsRecord = saveGameData.score > 0 && saveGameData.score > player.bestScore;
    player.oldBestScore = holdsRecord ? player.bestScore - 1 : player.bestScore;
    if (m_UIController != nullptr) {
        m_UIController->UpDateScore();
    }
    if (m_SpawnController != nullptr && !m_SpawnController->SpawnBrickData(saveGameData.brickSaves)) {
        engine::Log::Error("saved game refused: a new game starts");
        StartRoutine(CreateNewGame(false));
    }
}

engine::Routine GamePlayController::CreateNewGame(bool isRestart) {
    const int serial = ++m_GameSerial;
    Components::GamePlay().gameStage = Rec::GameStage::GAME_INIT;
    ClearData();
    co_await engine::NextFrame{};
    if (serial != m_GameSerial) {
        co_return; // a later new game took over
    }
    m_IsGameOverDone = false;
    if (m_SpawnController != nullptr) {
        m_SpawnController->InitNewGame();
    }
    if (isRestart) {
        PlaySound(SoundList::RESTART);
    }
}

void GamePlayController::ClearData() {
    // What the last game left running ends here: its continue countdown and its game-over
    // sequence (their callbacks check the game serial too), then every tween.
    m_Continue.Stop();
    if (m_BrickController != nullptr) {
        m_BrickController->StopEffectGameOver();
    }
    PrefabHelper::DestroyPending();
    engine::Tweens::KillAll(false);
    if (m_UIController != nullptr) {
        m_UIController->Replay();
    }
    Rec::Player& player = Components::Player();
    player.countContinue = 0;
    player.oldBestScore = player.bestScore;
    Rec::GamePlay& play = Components::GamePlay();
    play.ResetBrickDrag();
    Systems::Brick().RemoveAllbrick();
    // The rules' board empties with the objects: no bricks, score, combo or counters.
    BoardState::Of().NewGame();
    Systems::Grid().ResetEmptyGrid();
    m_Hold.Clear();
}

// [SECTION] Restarts

void GamePlayController::OnReplayOnHeader() {
    Rec::GamePlay& play = Components::GamePlay();
    // Only a game in play restarts from the header: once it is over, its end runs to the final
    // panel, whose own replay starts the next game.
    if (play.gameStage != Rec::GameStage::GAME_PLAYING || play.gamePlayStage != Rec::GamePlayStage::NONE ||
        (m_UIController != nullptr && !m_UIController->IsAllowRestart())) {
        return;
    }
    play.gameStage = Rec::GameStage::GAME_INIT;
    play.gamePlayStage = Rec::GamePlayStage::MOVING;
    Systems::Brick().SetDestroyAllBrick();
    if (m_SpawnController != nullptr) {
        m_SpawnController->DespawnAllTextScore();
    }
    if (Controllers::Get<IAdRequests>() != nullptr) {
        Controllers::Get<IAdRequests>()->ShowFullAds(false, nullptr, "game_replay");
    }
    StartRoutine(CreateNewGame(true));
    ServicesManager::Instance()->PushEvent("restart_header", 1.0f, nullptr);
}

void GamePlayController::OnReplayInGameOver() {
    if (m_UIController != nullptr && m_UIController->isTweening) {
        return;
    }
    engine::Tweens::DelayedCall(0.25f, [this] { OnReplayPauseDone(); });
}

void GamePlayController::OnReplayPauseDone() {
    if (m_UIController != nullptr) {
        m_UIController->ReplayOnGameOver();
    }
    engine::Tweens::DelayedCall(0.5f, [this] { OnReplayPanelClosed(); });
}

void GamePlayController::OnReplayPanelClosed() {
    StartRoutine(CreateNewGame(true));
    ServicesManager::Instance()->PushEvent("restart_gameover", 1.0f, nullptr);
}

void GamePlayController::OnReplayInHighScore() {
    StartRoutine(CreateNewGame(true));
    ServicesManager::Instance()->PushEvent("restart_highscore", 1.0f, nullptr);
}

// [SECTION] Best score and the end of a game

void GamePlayController::OnScoreReached(int score) {
    // The tutorial's points never make a record.
    if (const ITutorialScript* tutorial = Controllers::Get<ITutorialScript>();
        tutorial != nullptr && tutorial->IsTutorial()) {
        return;
    }
    RaiseBestScore(score);
}

void GamePlayController::UpdateBestScore() {
    RaiseBestScore(BoardState::Of().Model().score);
}

void GamePlayController::RaiseBestScore(int score) {
    Rec::Player& player = Components::Player();
    if (score <= player.bestScore) {
        return;
    }
    player.bestScore = score;
    if (m_StringData != nullptr) {
        if (IDataService* secure = ServicesManager::DataSecure()) {
            secure->SetInt(m_StringData->keyHighScore, player.bestScore);
        }
    }
    if (m_UIController != nullptr) {
        m_UIController->UpdateBestScore();
    }
}

void GamePlayController::HandleGameOver() {
    Components::GamePlay().gameStage = Rec::GameStage::GAME_OVER;
    m_IsGameOverDone = false;
    if (m_UIController != nullptr) {
        m_UIController->FoldSetting();
    }
    if (m_LoadAndSave != nullptr) {
        m_LoadAndSave->SetGameOver();
    }
    if (!m_Continue.Offer()) {
        GameOver();
    }
}

void GamePlayController::StartContinue() {
    Continue();
}

void GamePlayController::Continue() {
    m_Continue.SetAnswered();
    Components::GamePlay().gameStage = Rec::GameStage::GAME_PLAYING;
    m_Continue.ActivePanelContinue(false);
    if (m_UIController != nullptr) {
        m_UIController->HideShadow();
    }
    m_IsGameOverDone = false;
    if (m_BoardController != nullptr) {
        m_BoardController->ContinueGame();
    }
    if (auto* hint = Controllers::Get<HintController>()) {
        hint->HintAfterContinue();
    }
}

float GamePlayController::SceneSeconds() const {
    const int64_t ticks = engine::Application::UtcNowTicks() - startGameTime;
    return float(double(ticks) / kTicksPerSecond) + durationTime;
}

void GamePlayController::GameOver() {
    // The countdown's expiry and a decline that both arrive are one game over.
    if (m_IsGameOverDone || Components::GamePlay().gameStage != Rec::GameStage::GAME_OVER) {
        return;
    }
    m_IsGameOverDone = true;
    // A resumed game whose saved score beats the best holds a record no clear has stored yet.
    UpdateBestScore();
    PlaySound(SoundList::GAMEOVER);
    IDataService* plain = ServicesManager::DataNormal();
    const int n = m_StringData != nullptr && plain != nullptr ? plain->GetInt(m_StringData->keyNumberPlay, 0) : 0;
    if (m_StringData != nullptr && plain != nullptr) {
        plain->SetInt(m_StringData->keyNumberPlay, n + 1);
    }
    const float minutes = std::ceil(SceneSeconds() / 60.0f);
    LogGameEvent("game_scene_play", "number_play", n + 1);
    LogGameEvent("game_scene_time", "duration", minutes);
    LogGameEvent("game_over", "score", BoardState::Of().Model().score);
    for (const Milestone& m : kMilestones) {
        if (n == m.before) {
            LogGameEvent(m.name);
        }
    }
    if (m_BrickController != nullptr) {
        m_BrickController->EffectGameOver([this, serial = m_GameSerial] {
            if (serial == m_GameSerial) {
                OnGameOverEffectDone();
            }
        });
    } else {
        HandleScoreGameover();
    }
}

void GamePlayController::OnGameOverEffectDone() {
    if (Controllers::Get<IAdRequests>() != nullptr) {
        Controllers::Get<IAdRequests>()->ShowFullAds(false, nullptr, "game_over");
    }
    HandleScoreGameover();
}

void GamePlayController::HandleScoreGameover() {
    const Rec::Player& player = Components::Player();
    if (m_UIController == nullptr) {
        return;
    }
    if (player.IsNewHighScore() && m_UIController->panelHighScore != nullptr) {
        m_UIController->PanelHighScore();
    } else {
        m_UIController->GameOver();
    }
}

// [SECTION] Analytics

void GamePlayController::LogGameEvent(const std::string& name) {
    if (auto* log = Controllers::Get<IAnalyticsLog>()) {
        log->LogEvent(name);
    }
}

void GamePlayController::LogGameEvent(const std::string& name, const std::string& param, int value) {
    if (auto* log = Controllers::Get<IAnalyticsLog>()) {
        log->LogEvent(name, param, value);
    }
}

void GamePlayController::LogGameEvent(const std::string& name, const std::string& param, float value) {
    if (auto* log = Controllers::Get<IAnalyticsLog>()) {
        log->LogEvent(name, param, value);
    }
}

} // namespace KeloPuzzle
