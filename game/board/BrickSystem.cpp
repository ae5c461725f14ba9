// Brick queries, drag limits, the drop, the electro chain and the board teardowns.
#include "game/board/BrickSystem.h"

#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "game/board/BrickController.h"
#include "game/board/Systems.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/core/Data/DataRecords.h"
#include "game/core/PrefabHelper.h"
#include "game/rules/Rules.h"

namespace KeloPuzzle {

using Component::Brick;

namespace {

/// The sorting layer of the tutorial's second target shadow, above the tutorial overlay.
constexpr const char* kTutorialLayer = "UIEffect";

bool IsCellEmpty(int row, int col) {
    return GridSystem::Cell(row, col).isEmpty;
}

} // namespace

// [SECTION] Queries

int BrickSystem::GetHighestBrick() const {
    ComponentMap<Brick>& map = Components::MapBrick();
    int highest = -1;
    for (int id : *map.GetArrayObjID()) {
        const Brick& b = map.Get(id);
        if (b.row > highest) {
            highest = b.row;
        }
    }
    return highest;
}

engine::SpritePtr BrickSystem::GetBrickSprite(int size, int color) const {
    const BrickData* data = Controllers::Get<BrickData>();
    if (data == nullptr) {
        return nullptr;
    }
    const std::vector<engine::SpritePtr>& list = size == 1   ? data->spriteBrickMedium
                                                 : size == 2 ? data->spriteBrickWide
                                                 : size == 3 ? data->spriteBrickLarge
                                                             : data->spriteBrickSmall;
    TILEWISE_ASSERT(!list.empty() && color >= 0, "a brick face needs a sprite list and a colour index");
    if (list.empty() || color < 0) {
        return nullptr;
    }
    return list[size_t(color) % list.size()];
}

void BrickSystem::SetAlphaBrick(engine::SpriteRenderer* sprbrick, const engine::SpritePtr& sprite, float value,
                                int sortingOrder) const {
    if (sprbrick == nullptr) {
        return;
    }
    sprbrick->Sprite = sprite;
    sprbrick->Tint = engine::Color{1.0f, 1.0f, 1.0f, value};
    sprbrick->SortingOrder = sortingOrder;
}

// [SECTION] Drag limits

int BrickSystem::GetMinCol(const Brick& brick) const {
    for (int c = brick.colStart - 1; c >= 0; --c) {
        if (!IsCellEmpty(brick.row, c)) {
            return c + 1;
        }
    }
    return 0;
}

int BrickSystem::GetMaxCol(const Brick& brick) const {
    const int width = Components::Board().boardWidth;
    int result = brick.colStart;
    for (int c = brick.colStart + brick.size + 1; c < width; ++c) {
        if (!IsCellEmpty(brick.row, c)) {
            break;
        }
        result = c - brick.size;
    }
    return result;
}

float BrickSystem::GetMinXBrickDrag(int row, int colMin, int brickSize) const {
    return (GridSystem::Cell(row, colMin).posGrid.x + GridSystem::Cell(row, colMin + brickSize).posGrid.x) * 0.5f;
}

float BrickSystem::GetMaxXbrickDrag(int row, int colMax, int brickSize) const {
    return GetMinXBrickDrag(row, colMax, brickSize);
}

void BrickSystem::SetLimtPosBrickDrag(const Brick& brick) {
    Component::GamePlay& play = Components::GamePlay();
    const int width = Components::Board().boardWidth;
    const int colMin = GetMinCol(brick);
    // The right scan starts next to colStart: with the brick's own cells freed (the pick does that
    // first) it agrees with GetMaxCol; with them still marked it stops at once.
    int colMax = brick.colStart;
    for (int c = brick.colStart + 1; c < width; ++c) {
        if (!IsCellEmpty(brick.row, c)) {
            break;
        }
        colMax = c - brick.size;
    }
    play.posXMin = GetMinXBrickDrag(brick.row, colMin, brick.size);
    play.colMin = colMin;
    play.colMax = colMax;
    play.posXMax = GetMaxXbrickDrag(brick.row, colMax, brick.size);
}

// [SECTION] Drop

void BrickSystem::SetNewPosBrickAfterDrag(Brick& brick) {
    const int oldColStart = brick.colStart;
    brick.colStart = Systems::Grid().GetColStart(brick);
    brick.pos = Systems::Grid().GetGridPos(brick);
    if (BrickController* controller = Controllers::Get<BrickController>()) {
        controller->SetBrickAfterMouseUp(brick.pos, oldColStart != brick.colStart);
    }
}

// [SECTION] Electro chain

void BrickSystem::DestroyElectroBrick(Brick& brick, bool isBrickInRowDestroy) {
    const bool isPlayContinue = Components::GamePlay().isPlayContinue;
    if (!isPlayContinue) {
        AddHighligh(brick);
    }
    const int r = brick.row;
    const int c0 = brick.colStart;
    const int c1 = brick.colStart + brick.size;
    ComponentMap<Brick>& map = Components::MapBrick();
    ObjIdArray ids = map.GetArrayObjID();
    for (int id : *ids) {
        Brick* b = map.Find(id);
        if (b == nullptr || b->isDestroy) {
            continue;
        }
        bool hit = false;
        if (b->row == r && !isBrickInRowDestroy) {
            hit = b->colStart == c1 + 1 || b->colStart + b->size + 1 == c0;
        } else if (b->row == r + 1 || (b->row == r - 1 && r - 1 >= 0)) {
            hit = b->colStart <= c1 && b->colStart + b->size >= c0;
        }
        if (!hit) {
            continue;
        }
        b->isDestroy = true;
        if (!isPlayContinue) {
            AddHighligh(*b);
        }
        if (b->isElectroBrick) {
            DestroyElectroBrick(*b, false);
        }
    }
}

void BrickSystem::AddHighligh(const Brick& brick) {
    const PrefabsData* prefabs = Controllers::Get<PrefabsData>();
    if (prefabs == nullptr || brick.obj == nullptr) {
        return;
    }
    engine::GameObject* clone = PrefabHelper::Clone(prefabs->GetLightningBySize(brick.size));
    if (clone == nullptr) {
        return;
    }
    engine::Transform& t = clone->GetTransform();
    t.SetPosition(brick.obj->GetTransform().Position());
    const float s = Components::Board().brickScale;
    t.SetLocalScale({s, s, s});
    Component::Effect& effect = Components::MapEffect().AddNew(clone->InstanceId());
    effect.obj = clone;
    effect.electroBrick = nullptr;
    effect.particle = nullptr;
}

// [SECTION] Removal

int BrickSystem::DestroyBrick(Brick& brick, bool isAddScore, int ratioAddScore) {
    const int points = isAddScore ? Rules::BrickPoints(ratioAddScore, brick.size, Components::Player().combo) : 0;
    RemoveBrick(brick, points);
    return points;
}

void BrickSystem::RemoveBrick(Brick& brick, int points) {
    Components::Player().score += points;
    if (brick.sprDead != nullptr) {
        brick.sprDead->Object().SetActive(false);
    }
    for (engine::GameObject* effect : brick.effects) {
        if (effect == nullptr) {
            continue;
        }
        // The effect's record goes with it: a pooled effect object comes back under the same id
        // for the next electro brick, and a record left behind would point at this freed brick.
        Components::MapEffect().Remove(effect->InstanceId());
        PrefabHelper::Destroy(effect);
    }
    brick.effects.clear();
    brick.effectsPos.clear();
    Systems::Grid().SetEmptyGrid(brick);
    PrefabHelper::Destroy(brick.obj);
    Components::MapBrick().Remove(brick.id);
}

// [SECTION] Whole board

void BrickSystem::RemoveAllbrick() {
    ComponentMap<Brick>& map = Components::MapBrick();
    ObjIdArray ids = map.GetArrayObjID();
    for (int id : *ids) {
        if (Brick* b = map.Find(id)) {
            DestroyBrick(*b, false, 0);
        }
    }
}

void BrickSystem::SetDestroyAllBrick() {
    const int playStep = Components::GamePlay().playStep;
    ComponentMap<Brick>& map = Components::MapBrick();
    ObjIdArray ids = map.GetArrayObjID();
    for (int id : *ids) {
        Brick* b = map.Find(id);
        if (b == nullptr) {
            continue;
        }
        b->playStep = playStep;
        if (b->row < 0) {
            DestroyBrick(*b, false, 0);
        } else {
            b->isDestroy = true;
        }
    }
}

void BrickSystem::ChangOrderInTut(int row, int col) {
    ComponentMap<Brick>& map = Components::MapBrick();
    for (int id : *map.GetArrayObjID()) {
        Brick& b = map.Get(id);
        if (b.row == row && b.colStart == col && b.sprBrick != nullptr) {
            b.sprBrick->SortingLayerName = kTutorialLayer;
            b.sprBrick->Mask = engine::MaskInteraction::None;
        }
    }
}

} // namespace KeloPuzzle
