// Input (pick, drag, drop), the start of the scene's first game, new games and restarts, the
// best score, the end of a game with its continue offer, and the analytics of a finished game.
#include "game/flow/GamePlayController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/loop/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UIText.h"
#include "engine/ui/UITweens.h"
#include "game/board/BoardController.h"
#include "game/board/BrickController.h"
#include "game/board/Systems.h"
#include "game/core/ComponentMap.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/core/Data/DataRecords.h"
#include "game/core/EventController.h"
#include "game/core/PrefabHelper.h"
#include "game/flow/KeyCursor.h"
#include "game/flow/LoadAndSave.h"
#include "game/hint/HintController.h"
#include "game/persistence/SaveGameData.h"
#include "game/presentation/CameraHelper.h"
#include "game/presentation/SoundController.h"
#include "game/presentation/UIController.h"
#include "game/services/AdOverlay.h"
#include "game/services/ServicesManager.h"
#include "game/spawn/SpawnController.h"

namespace KeloPuzzle {

namespace Rec = KeloPuzzle::Component;
using Rec::Brick;

namespace {

constexpr const char* kBrickTag = "Brick";
constexpr float kShadowAlpha = 0.6f;
constexpr int kShadowSortingOrder = 3;
constexpr float kDragLerpPerSecond = 40.0f;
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
    controller->ListenEvent(events->BUTTON_CONTINUE, [this](EventParam) { OnButtonContinue(); });
    controller->ListenEvent(events->BUTTON_NO_CONTINUE, [this](EventParam) { OnButtonNoContinue(); });
}

void GamePlayController::BehaviourStart() {
    m_SpawnController = Controllers::Get<SpawnController>();
    m_BoardController = Controllers::Get<BoardController>();
    m_UIController = Controllers::Get<UIController>();
    m_LoadAndSave = Controllers::Get<LoadAndSave>();
    m_StringData = Controllers::Get<StringData>();
    m_HintController = Controllers::Get<IHintRequests>();
    m_BrickController = Controllers::Get<BrickController>();
    m_TutorialController = Controllers::Get<ITutorialScript>();
    StartRoutine(StartAppAds());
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

engine::Vec2 GamePlayController::GetClickPos() const {
    const engine::Camera* cam = CameraHelper::MainCam();
    const engine::Vec2 screen = engine::Input::MousePosition();
    if (cam == nullptr) {
        return screen;
    }
    const engine::Vec3 world = cam->ScreenToWorldPoint({screen.x, screen.y, 0.0f});
    return {world.x, world.y};
}

bool GamePlayController::IsBoardCovered() const {
    const AdOverlay* ad = AdOverlay::Current();
    return (ad != nullptr && ad->IsShowing()) || (m_UIController != nullptr && m_UIController->IsCoveringBoard());
}

void GamePlayController::BehaviourUpdate(float deltaTime) {
    const Rec::GamePlay& play = Components::GamePlay();
    if (IsBoardCovered()) {
        // A brick held when the cover came goes back: its release would land under the cover.
        CancelHold();
        // A press beside the open strip closes it, as a menu closes, and picks nothing.
        if (engine::Input::GetMouseButtonDown(0) && !engine::UI::IsPointerOverUI() && m_UIController != nullptr &&
            m_UIController->IsShowSetting()) {
            m_UIController->ButtonSetting();
        }
        ShowKeyCursor();
        return;
    }
    if (engine::Input::GetMouseButtonDown(0) && play.gameStage == Rec::GameStage::GAME_PLAYING &&
        play.gamePlayStage == Rec::GamePlayStage::NONE) {
        Pick();
    }
    if (engine::Input::GetMouseButton(0) && play.gamePlayStage == Rec::GamePlayStage::DRAGING) {
        Drag(deltaTime);
    }
    if (engine::Input::GetMouseButtonUp(0) && play.gamePlayStage == Rec::GamePlayStage::DRAGING) {
        Drop();
    }
    KeyboardPlay();
}

void GamePlayController::Pick() {
    // A press on interface that takes touches (a notice, a panel) is not meant for the board.
    if (engine::UI::IsPointerOverUI()) {
        return;
    }
    const engine::Vec2 pos = GetClickPos();
    const engine::RaycastHit2D hit = engine::Physics2D::Raycast(pos, {0.0f, 0.0f});
    if (!hit || hit.Tag != kBrickTag || hit.Object == nullptr) {
        return;
    }
    Brick* brick = Components::MapBrick().Find(hit.Object->InstanceId());
    if (brick != nullptr && PickBrick(*brick, pos.x)) {
        // The pointer took over: the cursor goes until the next key.
        m_IsKeyDrag = false;
        m_KeyActive = false;
        m_KeyRow = -1;
        ShowKeyCursor();
    }
}

bool GamePlayController::PickBrick(Brick& picked, float pointerX) {
    Brick* brick = &picked;
    if (brick->row < 0 || brick->transform == nullptr) {
        return false;
    }
    const bool isTutorial = m_TutorialController != nullptr && m_TutorialController->IsTutorial();
    if (isTutorial) {
        const int order = m_TutorialController->TutOrder();
        const bool allowed = (order == 1 && brick->row == 1 && brick->colStart == 2) ||
                             (order == 2 && brick->row == 1 && brick->colStart == 4);
        if (!allowed) {
            return false;
        }
        m_TutorialController->ActiveHand(false);
    }
    Rec::GamePlay& play = Components::GamePlay();
    play.gamePlayStage = Rec::GamePlayStage::DRAGING;
    play.brickDraging = brick;
    play.posYBrickDraging = brick->transform->Position().y;
    play.colStartOld = brick->colStart;
    play.brickSize = brick->size;
    Systems::Grid().SetEmptyGrid(*brick);
    Systems::Brick().SetLimtPosBrickDrag(*brick);

    m_BrickShadow = m_SpawnController != nullptr ? m_SpawnController->SpawnBrick(brick->size) : nullptr;
    if (m_BrickShadow != nullptr) {
        if (auto* collider = m_BrickShadow->GetComponent<engine::BoxCollider2D>()) {
            collider->Enabled = false;
        }
        engine::Transform& t = m_BrickShadow->GetTransform();
        const engine::Vec3 p = brick->transform->Position();
        t.SetPosition({p.x, p.y, 0.0f});
        t.SetLocalScale(brick->transform->LocalScale());
    }
    if (m_HintController != nullptr) {
        m_HintController->StopShowingHint();
    }
    if (m_BrickShadow != nullptr && brick->sprBrick != nullptr) {
        auto* shadow = m_BrickShadow->GetComponent<engine::SpriteRenderer>();
        Systems::Brick().SetAlphaBrick(shadow, brick->sprBrick->Sprite, kShadowAlpha, kShadowSortingOrder);
    }
    Systems::Grid().SetGridShadow(play.colStartOld, play.brickSize);
    Components::Player().combo = 0;
    offset = pointerX - brick->transform->Position().x;
    play.isPlayContinue = false;
    return true;
}

// [SECTION] Keyboard

namespace {

/// A brick the cursor may stand on: on the board, not on its way out.
bool IsCursorBrick(const Brick& b) {
    return b.row >= 0 && !b.isDestroy && b.transform != nullptr;
}

/// Twice the brick's middle column: a whole number for every size.
int Middle2(const Brick& b) {
    return 2 * b.colStart + b.size;
}

} // namespace

Brick* GamePlayController::BrickUnderCursor() const {
    if (!m_KeyActive || m_KeyBrickId == 0) {
        return nullptr;
    }
    Brick* brick = Components::MapBrick().Find(m_KeyBrickId);
    return brick != nullptr && IsCursorBrick(*brick) ? brick : nullptr;
}

int GamePlayController::KeyCursorRow() const {
    const Brick* brick = BrickUnderCursor();
    return brick != nullptr ? brick->row : -1;
}

int GamePlayController::KeyCursorCol() const {
    const Brick* brick = BrickUnderCursor();
    return brick != nullptr ? brick->colStart : m_KeyCol;
}

Brick* GamePlayController::FindCursorBrick(int row, int middle2, int rowStep) const {
    Brick* best = nullptr;
    int bestScore = 0;
    ComponentMap<Brick>& map = Components::MapBrick();
    for (int id : *map.GetArrayObjID()) {
        Brick& b = map.Get(id);
        const int rows = b.row - row;
        if (!IsCursorBrick(b) || (rowStep != 0 && rows * rowStep <= 0)) {
            continue;
        }
        // Rows first, then the distance of the middles; of two as near, the left one.
        const int across = Middle2(b) - middle2;
        const int score = std::abs(rows) * 1000 + std::abs(across) * 2 + (across > 0 ? 1 : 0);
        if (best == nullptr || score < bestScore) {
            best = &b;
            bestScore = score;
        }
    }
    return best;
}

void GamePlayController::PutKeyCursorOn(const Brick& brick) {
    m_KeyBrickId = brick.transform != nullptr ? brick.transform->Object().InstanceId() : 0;
    m_KeyRow = brick.row;
    m_KeyCol = brick.colStart;
    m_KeyMiddle2 = Middle2(brick);
}

void GamePlayController::FollowBoard() {
    if (!m_KeyActive) {
        return;
    }
    const Brick* brick = BrickUnderCursor();
    if (brick == nullptr) {
        // Its brick was cleared (or a new game began): the nearest one where it was.
        brick = FindCursorBrick(std::max(m_KeyRow, 0), m_KeyMiddle2, 0);
    }
    if (brick != nullptr) {
        PutKeyCursorOn(*brick);
    } else {
        m_KeyBrickId = 0;
    }
}

void GamePlayController::ShowKeyCursor() {
    if (m_KeyCursor == nullptr) {
        return;
    }
    const Rec::GamePlay& play = Components::GamePlay();
    const Brick* brick = m_IsKeyDrag ? play.brickDraging : BrickUnderCursor();
    const bool shown = m_KeyActive && brick != nullptr && brick->transform != nullptr &&
                       play.gameStage == Rec::GameStage::GAME_PLAYING;
    if (m_KeyCursor->Object().ActiveSelf() != shown) {
        m_KeyCursor->Object().SetActive(shown);
    }
    if (!shown) {
        return;
    }
    if (brick->size >= 0 && brick->size < int(m_KeyCursorSprites.size())) {
        m_KeyCursor->Sprite = m_KeyCursorSprites[size_t(brick->size)];
    }
    engine::Transform& t = m_KeyCursor->GetTransform();
    if (auto* follow = m_KeyCursor->Object().GetComponent<KeyCursor>()) {
        follow->Follow(&brick->transform->Object());
    } else {
        const engine::Vec3 p = brick->transform->Position();
        t.SetPosition({p.x, p.y, 0.0f});
    }
    const float s = Components::Board().brickScale;
    if (t.LocalScale() != engine::Vec3{s, s, s}) {
        t.SetLocalScale({s, s, s});
    }
}

void GamePlayController::SlideHeldBrick(int columns) {
    Rec::GamePlay& play = Components::GamePlay();
    Brick* brick = play.brickDraging;
    if (brick == nullptr || brick->transform == nullptr) {
        return;
    }
    const int column = std::clamp(play.colStartOld + columns, play.colMin, play.colMax);
    const float x = Systems::Brick().GetMinXBrickDrag(brick->row, column, brick->size);
    brick->transform->SetPosition({x, play.posYBrickDraging, 0.0f});
    if (column != play.colStartOld) {
        play.colStartOld = column;
        Systems::Grid().SetGridShadow(column, play.brickSize);
    }
}

void GamePlayController::CancelHold() {
    Rec::GamePlay& play = Components::GamePlay();
    if (play.gamePlayStage != Rec::GamePlayStage::DRAGING || play.brickDraging == nullptr) {
        return;
    }
    // The brick's own start column is kept while it is dragged: the drag moves only its object.
    SlideHeldBrick(play.brickDraging->colStart - play.colStartOld);
    m_IsKeyDrag = false;
    Drop();
}

void GamePlayController::KeyboardPlay() {
    using engine::Input::GetKeyDown;
    using Key = engine::Input::Key;
    Rec::GamePlay& play = Components::GamePlay();
    const Rec::Board& board = Components::Board();
    if (play.gameStage != Rec::GameStage::GAME_PLAYING || board.boardWidth <= 0) {
        if (m_KeyCursor != nullptr && m_KeyCursor->Object().ActiveSelf()) {
            m_KeyCursor->Object().SetActive(false);
        }
        return;
    }
    // A panel button with the keyboard focus takes Space and Enter.
    const bool isFocusOnUI = m_UIController != nullptr && m_UIController->FocusedButton() != nullptr;
    const bool confirm = !isFocusOnUI && (GetKeyDown(Key::Space) || GetKeyDown(Key::Enter));
    if (play.gamePlayStage == Rec::GamePlayStage::DRAGING) {
        // Esc puts a held brick back before it does anything else, however it was picked.
        if (GetKeyDown(Key::Escape)) {
            CancelHold();
        } else if (m_IsKeyDrag) {
            if (GetKeyDown(Key::Left)) {
                SlideHeldBrick(-1);
            }
            if (GetKeyDown(Key::Right)) {
                SlideHeldBrick(1);
            }
            if (confirm) {
                m_IsKeyDrag = false;
                Drop();
            }
        }
        ShowKeyCursor();
        return;
    }
    m_IsKeyDrag = false;
    FollowBoard();
    const bool up = GetKeyDown(Key::Up), down = GetKeyDown(Key::Down);
    const bool left = GetKeyDown(Key::Left), right = GetKeyDown(Key::Right);
    if (!(up || down || left || right || confirm)) {
        ShowKeyCursor();
        return;
    }
    Brick* current = BrickUnderCursor();
    // The first key only shows the cursor, on the bottom row's first brick.
    const bool first = current == nullptr;
    if (first) {
        m_KeyActive = true;
        current = FindCursorBrick(-1, -1, 1);
    } else if (up || down) {
        // To the nearest brick of the next row that holds one: the cursor never stands on an empty row.
        if (Brick* next = FindCursorBrick(current->row, Middle2(*current), up ? 1 : -1)) {
            current = next;
        }
    } else if (left || right) {
        // To the next brick along the row, skipping gaps.
        Brick* next = nullptr;
        ComponentMap<Brick>& map = Components::MapBrick();
        for (int id : *map.GetArrayObjID()) {
            Brick& b = map.Get(id);
            const bool ahead = left ? b.colStart < current->colStart : b.colStart > current->colStart;
            if (IsCursorBrick(b) && b.row == current->row && ahead &&
                (next == nullptr || (left ? b.colStart > next->colStart : b.colStart < next->colStart))) {
                next = &b;
            }
        }
        if (next != nullptr) {
            current = next;
        }
    }
    if (current != nullptr) {
        PutKeyCursorOn(*current);
    }
    if (confirm && !first && current != nullptr && play.gamePlayStage == Rec::GamePlayStage::NONE) {
        if (PickBrick(*current, current->transform->Position().x)) {
            m_IsKeyDrag = true;
        }
    }
    ShowKeyCursor();
}

void GamePlayController::Drag(float deltaTime) {
    Rec::GamePlay& play = Components::GamePlay();
    Brick* brick = play.brickDraging;
    if (brick == nullptr || brick->transform == nullptr) {
        return;
    }
    const float target = std::clamp(GetClickPos().x - offset, play.posXMin, play.posXMax);
    const float x = brick->transform->Position().x;
    const float t = std::min(kDragLerpPerSecond * deltaTime, 1.0f);
    brick->transform->SetPosition({x + (target - x) * t, play.posYBrickDraging, 0.0f});
    const int column = Systems::Grid().GetColStart(*brick);
    if (column != play.colStartOld) {
        play.colStartOld = column;
        Systems::Grid().SetGridShadow(column, play.brickSize);
    }
}

void GamePlayController::Drop() {
    PlaySound(SoundList::MOVESUCCESS);
    Rec::GamePlay& play = Components::GamePlay();
    play.gamePlayStage = Rec::GamePlayStage::CALCULATOR;
    if (m_BrickShadow != nullptr) {
        PrefabHelper::Destroy(m_BrickShadow);
        m_BrickShadow = nullptr;
    }
    Systems::Grid().HideAllgridShadow();
    ++play.playStep;
    Brick* brick = play.brickDraging;
    if (brick == nullptr) {
        play.gamePlayStage = Rec::GamePlayStage::NONE;
        return;
    }
    const bool isTutorial = m_TutorialController != nullptr && m_TutorialController->IsTutorial();
    if (!isTutorial) {
        Systems::Brick().SetNewPosBrickAfterDrag(*brick);
        return;
    }
    // The guided moves: only the target column goes through; any other drop goes back home.
    auto guided = [&](int order, int target, int home) {
        if (m_TutorialController->TutOrder() != order || play.gamePlayStage != Rec::GamePlayStage::CALCULATOR) {
            return;
        }
        if (Systems::Grid().GetColStart(*brick) == target) {
            Systems::Brick().SetNewPosBrickAfterDrag(*brick);
            m_TutorialController->ActiveBlockbrick(false);
            m_TutorialController->DestroyShadowTut();
            return;
        }
        brick->colStart = home;
        play.gamePlayStage = Rec::GamePlayStage::NONE;
        brick->pos = Systems::Grid().GetGridPos(*brick);
        engine::Tweens::Move(*brick->transform, {brick->pos.x, brick->pos.y, 0.0f}, 0.0f);
        play.ResetBrickDrag();
        m_TutorialController->ActiveHand(true);
    };
    guided(1, 5, 2);
    guided(2, 3, 4);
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
    Rec::Player& player = Components::Player();
    player.score = saveGameData.score;
    player.combo = saveGameData.combo;
    player.countContinue = saveGameData.countContinue;
    // The record does not hold the best score from the start of the game, so a resumed game ends
    // on the high-score panel only when it beats the best score as it stands now: equalling it,
    // even with the very score that set it, is no new record. A saved score above the best (a
    // store that lost its best score) is one already.
    const bool holdsRecord = player.score > 0 && player.score > player.bestScore;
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
    StopRoutine(m_ContinueRoutine);
    m_ContinueRoutine = {};
    m_ContinueRunning = false;
    m_IsContinue = true;
    ActivePanelContinue(false);
    if (m_BrickController != nullptr) {
        m_BrickController->StopEffectGameOver();
    }
    PrefabHelper::DestroyPending();
    engine::Tweens::KillAll(false);
    if (m_UIController != nullptr) {
        m_UIController->Replay();
    }
    Rec::Player& player = Components::Player();
    player.score = 0;
    player.combo = 0;
    player.countContinue = 0;
    player.oldBestScore = player.bestScore;
    Rec::GamePlay& play = Components::GamePlay();
    play.playStep = 0;
    play.isPlayContinue = false;
    play.ResetBrickDrag();
    Systems::Brick().RemoveAllbrick();
    Systems::Grid().ResetEmptyGrid();
    offset = 0.0f;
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
    engine::Tweens::DelayedCall(0.25f, [this] {
        if (m_UIController != nullptr) {
            m_UIController->ReplayOnGameOver();
        }
        engine::Tweens::DelayedCall(0.5f, [this] {
            StartRoutine(CreateNewGame(true));
            ServicesManager::Instance()->PushEvent("restart_gameover", 1.0f, nullptr);
        });
    });
}

void GamePlayController::OnReplayInHighScore() {
    StartRoutine(CreateNewGame(true));
    ServicesManager::Instance()->PushEvent("restart_highscore", 1.0f, nullptr);
}

// [SECTION] Best score and the end of a game

void GamePlayController::UpdateBestScore() {
    Rec::Player& player = Components::Player();
    if (player.score <= player.bestScore) {
        return;
    }
    player.bestScore = player.score;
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
    IAdRequests* ads = Controllers::Get<IAdRequests>();
    if (Components::Player().countContinue == 0 && ads != nullptr && ads->IsRewardLoaded() &&
        ads->IsContinueAdsEnabled()) {
        m_ContinueRoutine = StartRoutine(HandleContinue());
    } else {
        GameOver();
    }
}

void GamePlayController::ActivePanelContinue(bool active) {
    if (m_PanelContinue != nullptr) {
        m_PanelContinue->SetActive(active);
    }
}

void GamePlayController::ShowCountdownDigit(int value) {
    if (m_TextCountDown != nullptr && value != 5) {
        m_TextCountDown->Text = std::to_string(value);
    }
    if (m_ImgTimeContinue == nullptr) {
        return;
    }
    if (value >= 0 && value < int(timeNumbers.size())) {
        m_ImgTimeContinue->Sprite = timeNumbers[size_t(value)];
    }
    engine::Transform& t = m_ImgTimeContinue->GetTransform();
    t.SetLocalScale({2.0f, 2.0f, 2.0f});
    m_ImgTimeContinue->Tint = engine::Color{1.0f, 1.0f, 1.0f, 0.0f};
}

engine::Routine GamePlayController::HandleContinue() {
    m_ContinueRunning = true;
    Rec::Player& player = Components::Player();
    if (m_ScoreContinueTxt != nullptr) {
        m_ScoreContinueTxt->Text = std::to_string(player.score);
    }
    if (m_UIController != nullptr) {
        m_UIController->ShowShadow();
    }
    player.countContinue = 1;
    m_IsContinue = false;
    if (m_PanelContinueContent != nullptr) {
        m_PanelContinueContent->SetAnchoredPosition({0.0f, -1600.0f});
    }
    ActivePanelContinue(true);
    if (m_PanelContinueContent != nullptr) {
        engine::Tweens::MoveLocalY(m_PanelContinueContent->GetTransform(), 200.0f, 0.45f)
            .SetEase(engine::Ease::OutBack);
    }
    int shown = 5;
    ShowCountdownDigit(shown);
    co_await engine::Seconds{0.45f};
    auto popIn = [this] {
        if (m_ImgTimeContinue != nullptr) {
            engine::Tweens::Fade(*m_ImgTimeContinue, 1.0f, 0.45f).SetEase(engine::Ease::OutQuad);
            engine::Tweens::Scale(m_ImgTimeContinue->GetTransform(), 1.0f, 0.45f).SetEase(engine::Ease::OutBack);
        }
        PlaySound(SoundList::COUNTING);
    };
    popIn();
    // The digits 5, 4, 3, 2, 1 and last 0 (the time rounded up) each pop in with a tick.
    float remaining = 5.0f;
    while (remaining >= 0.0f && !m_IsContinue) {
        remaining -= engine::Time::DeltaTime();
        const int value = std::max(0, int(std::ceil(remaining)));
        if (value != shown) {
            shown = value;
            ShowCountdownDigit(value);
            popIn();
        }
        co_await engine::NextFrame{};
    }
    co_await engine::Seconds{1.0f};
    m_ContinueRunning = false;
    if (!m_IsContinue) {
        ActivePanelContinue(false);
        if (m_UIController != nullptr) {
            m_UIController->HideShadow();
        }
        GameOver();
    }
}

void GamePlayController::OnButtonContinue() {
    if (Components::GamePlay().gameStage != Rec::GameStage::GAME_OVER || m_IsContinue) {
        return;
    }
    m_IsContinue = true;
    if (Controllers::Get<IAdRequests>() != nullptr) {
        const int serial = m_GameSerial;
        Controllers::Get<IAdRequests>()->ShowReward(
            [this, serial] {
                if (serial == m_GameSerial) {
                    StartContinue();
                }
            },
            [this, serial] {
                if (serial == m_GameSerial) {
                    StartGameOver();
                }
            });
    } else {
        StartGameOver();
    }
    ServicesManager::Instance()->PushEvent("continue_ok", 1.0f, nullptr);
}

void GamePlayController::OnButtonNoContinue() {
    if (Components::GamePlay().gameStage != Rec::GameStage::GAME_OVER || m_PanelContinueContent == nullptr) {
        return;
    }
    engine::Tweens::MoveLocalY(m_PanelContinueContent->GetTransform(), -1600.0f, 0.45f)
        .SetEase(engine::Ease::InBack)
        .OnComplete([this] {
            m_IsContinue = true;
            StartGameOver();
            ServicesManager::Instance()->PushEvent("continue_no", 1.0f, nullptr);
        });
}

void GamePlayController::StartContinue() {
    Continue();
}

void GamePlayController::Continue() {
    m_IsContinue = true;
    Components::GamePlay().gameStage = Rec::GameStage::GAME_PLAYING;
    ActivePanelContinue(false);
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

void GamePlayController::StartGameOver() {
    if (m_UIController != nullptr) {
        m_UIController->HideShadow();
    }
    ActivePanelContinue(false);
    GameOver();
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
    PlaySound(SoundList::GAMEOVER);
    IDataService* plain = ServicesManager::DataNormal();
    const int n = m_StringData != nullptr && plain != nullptr ? plain->GetInt(m_StringData->keyNumberPlay, 0) : 0;
    if (m_StringData != nullptr && plain != nullptr) {
        plain->SetInt(m_StringData->keyNumberPlay, n + 1);
    }
    const float minutes = std::ceil(SceneSeconds() / 60.0f);
    LogGameEvent("game_scene_play", "number_play", n + 1);
    LogGameEvent("game_scene_time", "duration", minutes);
    LogGameEvent("game_over", "score", Components::Player().score);
    for (const Milestone& m : kMilestones) {
        if (n == m.before) {
            LogGameEvent(m.name);
        }
    }
    if (m_BrickController != nullptr) {
        m_BrickController->EffectGameOver([this, serial = m_GameSerial] {
            if (serial != m_GameSerial) {
                return;
            }
            if (Controllers::Get<IAdRequests>() != nullptr) {
                Controllers::Get<IAdRequests>()->ShowFullAds(false, nullptr, "game_over");
            }
            HandleScoreGameover();
        });
    } else {
        HandleScoreGameover();
    }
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
