// Brick queries, the drag limits and the drop (both asked of the rules), lightnings and the board
// teardowns.
#include "game/board/BrickSystem.h"

#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "game/board/BoardRules.h"
#include "game/board/BoardState.h"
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

} // namespace

// [SECTION] Queries

int BrickSystem::GetHighestBrick() const {
    return BoardState::Of().Model().Highest();
}

engine::SpritePtr BrickSystem::GetBrickSprite(int size, int color) const {
    const BrickData* data = Controllers::Get<BrickData>();
    if (data == nullptr) {
        return nullptr;
    }
    // Sizes 1, 2 and 3 have lists of their own; any other value, 0 included, falls back to the
    // small list.
    const std::vector<engine::SpritePtr>& list = size == 1   ? data->spriteBrickMedium
                                                 : size == 2 ? data->spriteBrickWide
                                                 : size == 3 ? data->spriteBrickLarge
                                                             : data->spriteBrickSmall;
    TILEWISE_ASSERT(!list.empty() && color >= 0, "a brick face needs a sprite list and a colour index");
    // Repeats the assert's condition for builds where asserts are off: an empty list would mean a
    // modulo by zero, and a negative colour would turn into a huge index.
    if (list.empty() || color < 0) {
        return nullptr;
    }
    // Colours beyond the list wrap around: with 5 sprites, colour 7 takes sprite 2.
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

float BrickSystem::GetMinXBrickDrag(int row, int colMin, int brickSize) const {
    // The middle between the first and the last cell covered, which lies brickSize columns further
    // on. With cells at x = column, colMin 2 and size 1 give (2 + 3) / 2 = 2.5.
    return (GridSystem::Cell(row, colMin).posGrid.x + GridSystem::Cell(row, colMin + brickSize).posGrid.x) * 0.5f;
}

// The same formula serves both ends because colMax is also a start column, not the right edge:
// size 2 at colMax 5 spans columns 5 to 7.
float BrickSystem::GetMaxXbrickDrag(int row, int colMax, int brickSize) const {
    return GetMinXBrickDrag(row, colMax, brickSize);
}

// Has to run before the drop of the same brick, because GridSystem::GetColStart searches the
// colMin..colMax stored here. The row must be a board row, since the positions are read through
// GridSystem::Cell.
void BrickSystem::SetLimtPosBrickDrag(const Brick& brick) {
    Component::GamePlay& play = Components::GamePlay();
    BoardState& state = BoardState::Of();
    const Rules::Brick* held = state.Find(brick.id);
    // A record the rules do not hold cannot move: its limits are its own columns.
    const Rules::DragLimits limits =
        held != nullptr ? state.Model().GetDragLimits(*held) : Rules::DragLimits{brick.colStart, brick.colStart};
    play.posXMin = GetMinXBrickDrag(brick.row, limits.colMin, brick.size);
    play.colMin = limits.colMin;
    play.colMax = limits.colMax;
    play.posXMax = GetMaxXbrickDrag(brick.row, limits.colMax, brick.size);
}

// [SECTION] Drop

void BrickSystem::SetNewPosBrickAfterDrag(Brick& brick) {
    // The target column is worked out before PlayDrop is entered, from the marker's position at
    // release. Without a registered controller the drop does nothing.
    if (BrickController* controller = Controllers::Get<BrickController>()) {
        controller->PlayDrop(brick, Systems::Grid().GetColStart(brick));
    }
}

// [SECTION] Lightnings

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
    // No brick owns this lightning and it is not added to brick.effects, so RemoveBrick leaves it
    // alone; its MapEffect record is the handle to it.
    effect.electroBrick = nullptr;
    effect.particle = nullptr;
}

// [SECTION] Removal

void BrickSystem::RemoveBrick(Brick& brick, int points) {
    Components::Player().score += points;
    if (brick.sprDead != nullptr) {
        // The game-over fade switches this grey face on. It is switched off here so that it does
        // not come back visible when the pooled object is used again.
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
    // The record itself is pooled, so pointers left in these lists would reach the next brick that
    // gets it.
    brick.effects.clear();
    brick.effectsPos.clear();
    // Needs the brick's row and columns, so it must come before the record is given up. For a
    // preview-row brick it does nothing.
    Systems::Grid().SetEmptyGrid(brick);
    PrefabHelper::Destroy(brick.obj);
    // Comes last because brick refers to the record being removed; the reference must not be used
    // after this line.
    Components::MapBrick().Remove(brick.id);
}

// [SECTION] Whole board

void BrickSystem::RemoveAllbrick() {
    ComponentMap<Brick>& map = Components::MapBrick();
    ObjIdArray ids = map.GetArrayObjID();
    // Goes over the id list and looks each brick up again, since RemoveBrick takes records out of
    // the map during the loop.
    for (int id : *ids) {
        if (Brick* b = map.Find(id)) {
            RemoveBrick(*b, 0);
        }
    }
    // The rules' board empties with the objects (score, combo and counters stay).
    BoardState::Of().RemoveAllBricks();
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
        // Every brick gets the current step, so if DestroyBricks3D turns them into debris they
        // share one delayOrder and fly in a single group.
        b->playStep = playStep;
        // A preview brick has no board cells, and DestroyBricks3D places its debris by board row,
        // where a negative row is a bad index. It is therefore removed here instead of being
        // marked.
        if (b->row < 0) {
            RemoveBrick(*b, 0);
        } else {
            b->isDestroy = true;
        }
    }
}

void BrickSystem::ChangOrderInTut(int row, int col) {
    ComponentMap<Brick>& map = Components::MapBrick();
    for (int id : *map.GetArrayObjID()) {
        Brick& b = map.Get(id);
        // The column must be the brick's start column; a brick that merely covers col is not
        // raised.
        if (b.row == row && b.colStart == col && b.sprBrick != nullptr) {
            b.sprBrick->SortingLayerName = kTutorialLayer;
            b.sprBrick->Mask = engine::MaskInteraction::None;
        }
    }
}

} // namespace KeloPuzzle
