// Cells, bricks, sub-bricks, the opening board, the row generator and saved boards.
#include "game/spawn/SpawnController.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "game/board/BoardController.h"
#include "game/board/BoardRules.h"
#include "game/board/BrickController.h"
#include "game/board/Systems.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/core/Data/DataRecords.h"
#include "game/core/Data/GameDataFiles.h"
#include "game/core/PrefabHelper.h"
#include "game/core/RandomHelper.h"

namespace KeloPuzzle {

namespace Rec = KeloPuzzle::Component;

using Component::Brick;

namespace {

constexpr const char* kBrickLayer = "Brick";
constexpr int kBrickSortingOrder = 4;

void PreparePools(const PrefabsData& p) {
    PrefabHelper::SetUpPrefab(p.gridPrefab, 50);
    PrefabHelper::SetUpPrefab(p.brickSmall, 30);
    PrefabHelper::SetUpPrefab(p.brickMedium, 30);
    PrefabHelper::SetUpPrefab(p.brickWide, 15);
    PrefabHelper::SetUpPrefab(p.brickLarge, 15);
    PrefabHelper::SetUpPrefab(p.subBrickSmall, 10);
    PrefabHelper::SetUpPrefab(p.subBrickMedium, 10);
    PrefabHelper::SetUpPrefab(p.subBrickWide, 10);
    PrefabHelper::SetUpPrefab(p.subBrickLarge, 10);
    PrefabHelper::SetUpPrefab(p.brickSmall3D, 5);
    PrefabHelper::SetUpPrefab(p.brickMedium3D, 5);
    PrefabHelper::SetUpPrefab(p.brickWide3D, 5);
    PrefabHelper::SetUpPrefab(p.brickLarge3D, 5);
    PrefabHelper::SetUpPrefab(p.spriteCombo, 5);
    PrefabHelper::SetUpPrefab(p.textCombo, 5);
    PrefabHelper::SetUpPrefab(p.textScoreAdd, 5);
    PrefabHelper::SetUpPrefab(p.rainbowHit, 5);
    for (const engine::GameObject* lightning : p.lightnings) {
        PrefabHelper::SetUpPrefab(lightning, 5);
    }
    for (const engine::GameObject* explosion : p.expBrick) {
        PrefabHelper::SetUpPrefab(explosion, 5);
    }
    PrefabHelper::SetUpPrefab(p.expLine, 5);
}

} // namespace

// [SECTION] Life cycle

void SpawnController::LocateController() {
    Controllers::Add<SpawnController>(this);
    Controllers::Add<IBrickSpawner>(this);
}

bool SpawnController::IsActive() {
    return Object().ActiveSelf();
}

void SpawnController::BehaviourStart() {
    m_PrefabData = Controllers::Get<PrefabsData>();
    m_BrickController = Controllers::Get<BrickController>();
    m_SpawnData = Controllers::Get<SpawnData>();
    m_SpriteData = Controllers::Get<SpriteData>();
    m_HintController = Controllers::Get<IHintRequests>();
    if (m_PrefabData != nullptr) {
        PreparePools(*m_PrefabData);
    }
    m_SpawnJson.clear();
    const BoardData* boardData = Controllers::Get<BoardData>();
    if (m_SpawnData == nullptr || boardData == nullptr) {
        engine::Log::Error("spawn table: no spawn or board data");
        return;
    }
    try {
        m_SpawnJson = ParseSpawnTable(m_SpawnData->dataSpawn, boardData->width);
    } catch (const DataError& e) {
        // The launcher checked the same text; this only happens with data set up by hand.
        engine::Log::Error(e.what());
    }
}

// [SECTION] Board cells

void SpawnController::SpawnBoard(engine::Transform* board) {
    Rec::Board& b = Components::Board();
    if (m_PrefabData == nullptr) {
        return;
    }
    for (int row = 0; row < b.boardHeight; ++row) {
        for (int col = 0; col < b.boardWidth; ++col) {
            engine::GameObject* obj = PrefabHelper::Clone(m_PrefabData->gridPrefab);
            if (obj == nullptr) {
                return;
            }
            Rec::Grid& grid = Components::MapGrid().AddNew(obj->InstanceId());
            obj->SetActive(false);
            obj->GetTransform().SetParent(board);
            grid.objGrid = obj;
            const engine::Vec2 p = GetPosition(row, col);
            obj->GetTransform().SetPosition({p.x, p.y, 0.0f});
            grid.row = row;
            grid.col = col;
            grid.isEmpty = true;
            grid.posGrid = obj->GetTransform().Position().XY();
            b.gridOnBoard(row, col) = &grid;
        }
    }
}

engine::Vec2 SpawnController::GetPosition(int row, int col) const {
    return Components::Board().posGrid(row, col);
}

// [SECTION] Bricks

engine::GameObject* SpawnController::SpawnBrick(int brickSize) {
    return m_PrefabData ? PrefabHelper::Clone(m_PrefabData->GetPrefabBySize(brickSize)) : nullptr;
}

int SpawnController::SpawnBrickNew(int brickSize, int colStart, int row, int color, bool isLoadData) {
    engine::GameObject* obj = SpawnBrick(brickSize);
    if (obj == nullptr) {
        return 0;
    }
    if (auto* collider = obj->GetComponent<engine::BoxCollider2D>()) {
        collider->Enabled = true;
    }
    Brick& brick = Components::MapBrick().AddNew(obj->InstanceId());
    engine::Transform& t = obj->GetTransform();
    t.SetParent(m_BoardBrick);

    brick.id = obj->InstanceId();
    brick.size = brickSize;
    brick.transform = &t;
    brick.sprBrick = obj->GetComponent<engine::SpriteRenderer>();
    if (brick.sprBrick != nullptr) {
        brick.sprBrick->Mask = engine::MaskInteraction::VisibleInsideMask;
        brick.sprBrick->SortingLayerName = kBrickLayer;
    }

    brick.sprDead = nullptr;
    if (t.ChildCount() > 1) {
        engine::GameObject& dead = t.GetChild(1)->Object();
        brick.sprDead = dead.GetComponent<engine::SpriteRenderer>();
        dead.SetActive(false);
    }
    brick.colStart = colStart;
    brick.row = row;
    brick.posColStart = t.ChildCount() > 0 ? t.GetChild(0) : nullptr;
    brick.obj = obj;
    brick.color = color;
    brick.isDestroy = false;

    BrickSystem& bricks = Systems::Brick();
    bricks.SetAlphaBrick(brick.sprBrick, bricks.GetBrickSprite(brickSize, color), 1.0f, kBrickSortingOrder);

    const Rec::Board& board = Components::Board();
    const float s = board.brickScale;
    t.SetLocalScale({s, s, s});
    const engine::Vec2 p = Systems::Grid().GetGridPos(brick);
    t.SetPosition({p.x, p.y, 0.0f});

    brick.pos = t.Position().XY();
    brick.scaleDefault = t.LocalScale().XY();
    obj->SetActive(true);
    brick.playStep = Components::GamePlay().playStep;

    if (row == -1) {
        obj->SetActive(false);
        if (engine::GameObject* sub = PrefabHelper::Clone(m_PrefabData->GetPrefabSubBrickBySize(brickSize))) {
            engine::Transform& st = sub->GetTransform();
            st.SetParent(m_SubBrick);
            const engine::Vec2 bot = Systems::Grid().GetGridPosBot(brick);
            st.SetPosition({bot.x, bot.y, 0.0f});
            st.SetLocalScale({s, s, s});
            m_ListSubBrick.push_back(sub);
        }
    }

    brick.effects.clear();
    brick.effectsPos.clear();
    if (color == ELECTRO_COLOR) {
        brick.isElectroBrick = true;
        for (int i = 0; i <= brickSize; ++i) {
            if (m_PrefabData->fxRainbow == nullptr) {
                break;
            }
            engine::GameObject* fx = PrefabHelper::Clone(m_PrefabData->fxRainbow);
            if (fx == nullptr) {
                break;
            }
            auto* particle = fx->GetComponent<engine::ParticleSystem>();
            Rec::Effect& effect = Components::MapEffect().AddNew(fx->InstanceId());
            effect.obj = fx;
            effect.electroBrick = &brick;
            effect.particle = particle;
            engine::Transform& ft = fx->GetTransform();
            ft.SetParent(&t);
            ft.SetLocalScale({1.0f, 1.0f, 1.0f});
            ft.SetLocalEulerAngles({0.0f, 90.0f, 0.0f});
            const engine::Vec3 bp = t.Position();
            ft.SetPosition({Systems::Grid().GetGridPos(0, colStart + i, 0).x, bp.y, bp.z});
            if (particle != nullptr) {
                particle->Play();
            }
            brick.effects.push_back(fx);
            brick.effectsPos.push_back(ft.LocalPosition());
        }
    } else {
        brick.isElectroBrick = false;
    }

    if (row != -1 && isLoadData) {
        Systems::Grid().SetUnEmptyGrid(brick);
    }
    return brick.id;
}

void SpawnController::DestroySubBrick() {
    for (engine::GameObject* sub : m_ListSubBrick) {
        PrefabHelper::Destroy(sub);
    }
    m_ListSubBrick.clear();
}

// [SECTION] Opening board

void SpawnController::InitNewGame() {
    StartRoutine(SpawnBrickNewGame());
}

engine::Routine SpawnController::SpawnBrickNewGame() {
    SpawnNewRow(-1);
    SpawnNewRow(0);
    co_await engine::NextFrame{};
    Rec::GamePlay& play = Components::GamePlay();
    play.gameStage = Rec::GameStage::GAME_PLAYING;
    play.gamePlayStage = Rec::GamePlayStage::NONE;
    if (m_BrickController != nullptr) {
        m_BrickController->SpawnNewRow();
    }
}

// [SECTION] Row generator

std::vector<SpawnController::VirtualBrick> SpawnController::CreateVirtualBricks(const std::vector<int>& bricksSize,
                                                                                int boardSize) {
    std::vector<VirtualBrick> bricks;
    Rules::CreateVirtualBricks(bricksSize, boardSize, bricks);
    return bricks;
}

std::vector<SpawnController::VirtualBrick>& SpawnController::RandomBrickOrder(std::vector<VirtualBrick>& bricks) {
    Rules::RandomBrickOrder(bricks, RandomHelper::Rules());
    return bricks;
}

void SpawnController::SpawnNewRow(int row) {
    // The rules draw the row from the store's score and level; this controller makes its objects.
    if (!m_Model) {
        m_Model = std::make_shared<Rules::BoardModel>(GameRules());
    }
    Rules::BoardModel& model = *m_Model;
    LoadModelFromStore(model);
    if (const std::string fault = GameRules().Check(); !fault.empty()) {
        engine::Log::Error("row generator: " + fault);
        return;
    }
    std::vector<Rules::NewBrick> bricks;
    model.GenerateRow(row, RandomHelper::Rules(), bricks);
    Components::GamePlay().playStep = model.playStep;
    DestroySubBrick();
    for (const Rules::NewBrick& b : bricks) {
        SpawnBrickNew(b.size, b.colStart, row, b.color, true);
    }
}

// [SECTION] Saved boards

bool SpawnController::IsValidBrickList(const std::vector<BrickSave>& brickSaves, std::string* why) const {
    const Rec::Board& board = Components::Board();
    const int width = board.boardWidth;
    const int height = board.boardHeight;
    auto fail = [why](std::string text) {
        if (why != nullptr) {
            *why = std::move(text);
        }
        return false;
    };
    if (width <= 0 || height <= 0) {
        return fail("the board is not set up");
    }
    // Rows -1 (preview) to height - 1, shifted by one.
    std::vector<bool> taken(size_t(width) * size_t(height + 1), false);
    for (size_t i = 0; i < brickSaves.size(); ++i) {
        const BrickSave& s = brickSaves[i];
        const std::string at = "brick " + std::to_string(i) + ": ";
        if (s.size < 0 || s.size > 3) {
            return fail(at + "size " + std::to_string(s.size) + " is not 0..3");
        }
        if (s.row < -1 || s.row >= height) {
            return fail(at + "row " + std::to_string(s.row) + " is not -1.." + std::to_string(height - 1));
        }
        if (s.colStart < 0 || s.colStart + s.size >= width) {
            return fail(at + "columns " + std::to_string(s.colStart) + ".." + std::to_string(s.colStart + s.size) +
                        " leave the board");
        }
        if (s.color < 0 || s.color > ELECTRO_COLOR) {
            return fail(at + "colour " + std::to_string(s.color) + " is not 0..5");
        }
        for (int c = s.colStart; c <= s.colStart + s.size; ++c) {
            const size_t cell = size_t(s.row + 1) * size_t(width) + size_t(c);
            if (taken[cell]) {
                return fail(at + "cell [" + std::to_string(s.row) + "," + std::to_string(c) +
                            "] is taken by another brick");
            }
            taken[cell] = true;
        }
    }
    return true;
}

bool SpawnController::SpawnBrickData(const std::vector<BrickSave>& brickSaves) {
    std::string why;
    if (!IsValidBrickList(brickSaves, &why)) {
        engine::Log::Error("saved board refused: " + why);
        return false;
    }
    for (const BrickSave& s : brickSaves) {
        SpawnBrickNew(s.size, s.colStart, s.row, s.color, true);
    }
    Rec::GamePlay& play = Components::GamePlay();
    play.gameStage = Rec::GameStage::GAME_PLAYING;
    play.gamePlayStage = Rec::GamePlayStage::NONE;
    if (Systems::Brick().GetHighestBrick() == Components::Board().boardHeight - 2) {
        if (auto* boardController = Controllers::Get<BoardController>()) {
            boardController->SetWarning(true);
        }
    }
    if (auto* hint = Controllers::Get<IHintRequests>()) {
        hint->CalculateAndShowHint();
    }
    return true;
}

} // namespace KeloPuzzle
