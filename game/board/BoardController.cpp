// Board set-up and layout, the clearing loop, and the warning.
#include "game/board/BoardController.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "game/board/BrickController.h"
#include "game/board/Systems.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/core/Data/DataRecords.h"
#include "game/flow/GamePlayController.h"
#include "game/hint/HintController.h"
#include "game/presentation/CameraHelper.h"
#include "game/spawn/MathHelper.h"
#include "game/spawn/SpawnController.h"
#include "game/tutorial/TutorialController.h"

namespace KeloPuzzle {

namespace Rec = KeloPuzzle::Component;

namespace {

void UpdateFitter(engine::UIRect* rect) {
    if (rect == nullptr) {
        return;
    }
    if (auto* fitter = rect->Object().GetComponent<engine::AspectRatioFitter>()) {
        fitter->UpdateRect();
    }
}

engine::Vec2 WorldXY(const engine::Transform& t) {
    return t.Position().XY();
}

bool IsTutorialRunning(const TutorialController* tutorial) {
    return tutorial != nullptr && tutorial->IsTutorial();
}

} // namespace

// [SECTION] Life cycle

void BoardController::LocateController() {
    Controllers::Add<BoardController>(this);
}

bool BoardController::IsActive() {
    return Object().ActiveSelf();
}

void BoardController::BehaviourAwake() {
    UpdateFitter(m_RectPlayArea);
    UpdateFitter(m_BgFooter);
    UpdateFitter(m_GroupSubBrick);
    UpdateFitter(m_GroupSubBrickBot);
}

void BoardController::BehaviourStart() {
    BehaviourAwake();
    StartRoutine(SetUpBoard());
}

engine::Routine BoardController::SetUpBoard() {
    co_await engine::EndOfFrame{};
    m_BrickController = Controllers::Get<BrickController>();
    m_GamePlayController = Controllers::Get<GamePlayController>();
    m_SpawnController = Controllers::Get<SpawnController>();
    m_TutorialController = Controllers::Get<TutorialController>();

    Rec::Board& board = Components::Board();
    const BoardData* data = Controllers::Get<BoardData>();
    board.boardWidth = data ? data->width : 0;
    board.boardHeight = data ? data->height : 0;
    board.boardTrans = m_BoardParent;
    board.gridOnBoard = BoardArray2D<Rec::Grid*>(board.boardHeight, board.boardWidth, nullptr);
    board.posGrid = BoardArray2D<engine::Vec2>(board.boardHeight, board.boardWidth);
    board.posSubBrick = BoardArray<engine::Vec2>(board.boardWidth);
    board.posSubBrickBot = BoardArray<engine::Vec2>(board.boardWidth);
    board.isLineExplose = BoardArray<bool>(board.boardHeight, false);
    board.objHighLight = m_ObjHighLight;
    FixPlayArea();
    SetWarning(false);
    m_IsSetUp = true;
}

void BoardController::FixPlayArea() {
    Rec::Board& board = Components::Board();
    if (m_RectPlayArea == nullptr) {
        return;
    }
    const engine::UIRect* parent = m_RectPlayArea->ParentRect();
    const engine::Vec2 P = parent ? parent->Size() : engine::Vec2{};
    const engine::Vec2 A = m_RectPlayArea->Size();
    const engine::Vec3 s = m_RectPlayArea->GetTransform().LocalScale();

    board.boardSize.x = A.x * CameraHelper::MainCamWidth() / P.x * s.x;
    board.boardSize.y = A.y * CameraHelper::MainCamHeight() / P.y * s.y;
    board.boardPos = WorldXY(m_RectPlayArea->GetTransform());
    board.gridSize = {board.boardSize.x / float(board.boardWidth), board.boardSize.y / float(board.boardHeight)};
    board.offset = board.boardPos - board.boardSize * 0.5f;
    board.halfGridSize = board.gridSize * 0.5f;
    board.brickScale = s.x;
    for (int i = 0; i < board.boardHeight; ++i) {
        for (int j = 0; j < board.boardWidth; ++j) {
            board.posGrid(i, j) = board.offset +
                                  engine::Vec2{float(j) * board.gridSize.x, float(i) * board.gridSize.y} +
                                  board.halfGridSize;
        }
    }
    // The groups must have a child per column; a missing one leaves that column's place at zero.
    for (int j = 0; j < board.boardWidth; ++j) {
        if (m_GroupSubBrick != nullptr && j < m_GroupSubBrick->GetTransform().ChildCount()) {
            board.posSubBrick[j] = WorldXY(*m_GroupSubBrick->GetTransform().GetChild(j));
        }
    }
    for (int j = 0; j < board.boardWidth; ++j) {
        if (m_GroupSubBrickBot != nullptr && j < m_GroupSubBrickBot->GetTransform().ChildCount()) {
            board.posSubBrickBot[j] = WorldXY(*m_GroupSubBrickBot->GetTransform().GetChild(j));
        }
    }
}

void BoardController::InitBoard() {
    if (m_SpawnController != nullptr) {
        m_SpawnController->SpawnBoard(m_BoardParent);
    }
}

// [SECTION] Warning

void BoardController::SetWarning(bool isActive) {
    if (m_Warning == nullptr || m_Warning->Object().ActiveSelf() == isActive) {
        return;
    }
    m_IsWarning = isActive;
    alphaColor = 0.0f;
    m_Warning->Tint = engine::Color{1.0f, 0.0f, 0.0f, 0.0f};
    m_IsUp = true;
    m_Warning->Object().SetActive(isActive);
    colorWarning.a = 0.0f;
    m_Warning->Tint = colorWarning;
}

void BoardController::BehaviourUpdate(float deltaTime) {
    if (!m_IsWarning || m_Warning == nullptr) {
        return;
    }
    alphaColor += m_IsUp ? deltaTime : -deltaTime;
    if (alphaColor >= 0.5f || alphaColor <= 0.0f) {
        m_IsUp = alphaColor <= 0.0f;
    }
    colorWarning.a = alphaColor;
    m_Warning->Tint = colorWarning;
}

// [SECTION] Clearing loop

void BoardController::CalculatorDestroy(bool isSpawn) {
    StartRoutine(CalculatorDestroyDeLay(isSpawn));
}

engine::Routine BoardController::CalculatorDestroyDeLay(bool isSpawn) {
    Rec::Board& board = Components::Board();
    Rec::Player& player = Components::Player();
    const EffectData* effects = Controllers::Get<EffectData>();
    player.isHaveBrickElectro = false;
    bool isHaveChange = false;
    for (int r = 0; r < board.boardHeight; ++r) {
        bool isFull = true;
        for (int c = 0; c < board.boardWidth && isFull; ++c) {
            isFull = !GridSystem::Cell(r, c).isEmpty;
        }
        if (!isFull) {
            continue;
        }
        isHaveChange = true;
        board.isLineExplose[r] = true;
        if (m_BrickController != nullptr) {
            m_BrickController->SetDestroyRow(r);
        }
        player.combo = std::min(player.combo + 1, kMaxCombo);
    }
    SetWarning(false);

    if (player.isHaveBrickElectro) {
        co_await engine::Seconds{effects ? effects->ElectroDuration : 0.0f};
    } else if (isHaveChange || Components::MapDestroy().Count() == 0) {
        co_await engine::NextFrame{};
    } else {
        co_await engine::Seconds{effects ? effects->ExploseDuration : 0.0f};
    }
    if (player.isHaveBrickElectro && m_BrickController != nullptr) {
        m_BrickController->ClearEffect();
    }
    if (isHaveChange) {
        co_await engine::Seconds{kPauseBeforeClear};
    }
    if (m_BrickController == nullptr) {
        co_return;
    }
    if (isHaveChange) {
        m_BrickController->DestroyBricks([this, isSpawn] { OnRowsCleared(isSpawn); });
    } else {
        m_BrickController->DestroyBricks([this, isSpawn] { OnBoardAtRest(isSpawn); });
    }
}

void BoardController::OnRowsCleared(bool isSpawn) {
    m_BrickController->UpdateNewPos(isSpawn);
    const bool isTutorial = IsTutorialRunning(m_TutorialController);
    if (!isTutorial && m_GamePlayController != nullptr) {
        m_GamePlayController->UpdateBestScore();
    }
    if (isTutorial && m_TutorialController->tutOrder == 1) {
        m_TutorialController->tutOrder = 2;
    }
}

void BoardController::OnBoardAtRest(bool isSpawn) {
    m_BrickController->ClearEffect();
    Components::GamePlay().gamePlayStage = Rec::GamePlayStage::NONE;
    const int highest = Systems::Brick().GetHighestBrick();
    const int height = Components::Board().boardHeight;
    if (highest == height - 1) {
        if (m_GamePlayController != nullptr) {
            m_GamePlayController->HandleGameOver();
        }
        return;
    }
    if (highest == height - 2) {
        SetWarning(true);
    }
    const bool isTutorial = IsTutorialRunning(m_TutorialController);
    if (isSpawn) {
        if (isTutorial && m_TutorialController->tutOrder == 2) {
            ++m_TutorialController->countRowTut2;
        }
        m_BrickController->SpawnNewRow();
        return;
    }
    const Rec::Player& player = Components::Player();
    if (highest < MathHelper::GetCountLine(player.score, player.testDifficult)) {
        m_BrickController->SpawnNewRow();
    } else if (HintController* hint = Controllers::Get<HintController>()) {
        hint->CalculateAndShowHint();
    }
    if (isTutorial && m_TutorialController->tutOrder == 2) {
        if (m_TutorialController->countRowTut2 <= 2) {
            ++m_TutorialController->countRowTut2;
            m_BrickController->SpawnNewRow();
        }
        if (m_TutorialController->tutIndexData >= 7) {
            m_TutorialController->DoneTutorial();
            m_BrickController->SpawnNewRow();
        }
    }
}

} // namespace KeloPuzzle
