// The pick, drag, slide and drop of one brick, and the tutorial's gate on both ends.
#include "game/flow/BrickHold.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UISystem.h"
#include "game/board/BoardState.h"
#include "game/board/BrickController.h"
#include "game/board/Systems.h"
#include "game/core/ComponentMap.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/core/Data/DataRecords.h"
#include "game/core/GameHooks.h"
#include "game/core/PrefabHelper.h"
#include "game/presentation/CameraHelper.h"
#include "game/presentation/SoundController.h"
#include "game/spawn/SpawnController.h"

namespace KeloPuzzle {

namespace Rec = KeloPuzzle::Component;
using Rec::Brick;

namespace {

constexpr const char* kBrickTag = "Brick";
constexpr float kShadowAlpha = 0.6f;
constexpr int kShadowSortingOrder = 3;
// Share of the remaining gap closed per second of frame time. A 0.016 s frame closes 0.64 of it,
// and from 0.025 s up the brick reaches the target in one frame.
constexpr float kDragLerpPerSecond = 40.0f;

} // namespace

// Any of these may stay null. The pick and the drop check each one before use, so a missing
// controller only drops its own step.
void BrickHold::Start() {
    m_SpawnController = Controllers::Get<SpawnController>();
    m_HintController = Controllers::Get<IHintRequests>();
    m_TutorialController = Controllers::Get<ITutorialScript>();
    m_TutorialData = Controllers::Get<TutorialData>();
}

engine::Vec2 BrickHold::PointerPos() {
    const engine::Camera* cam = CameraHelper::MainCam();
    const engine::Vec2 screen = engine::Input::MousePosition();
    // Without a main camera the position comes back unconverted, in screen units.
    if (cam == nullptr) {
        return screen;
    }
    const engine::Vec3 world = cam->ScreenToWorldPoint({screen.x, screen.y, 0.0f});
    return {world.x, world.y};
}

bool BrickHold::PickUnderPointer() {
    // A press on interface that takes touches (a notice, a panel) is not meant for the board.
    if (engine::UI::IsPointerOverUI()) {
        return false;
    }
    const engine::Vec2 pos = PointerPos();
    // The zero direction makes this a test of the single point under the pointer.
    const engine::RaycastHit2D hit = engine::Physics2D::Raycast(pos, {0.0f, 0.0f});
    if (!hit || hit.Tag != kBrickTag || hit.Object == nullptr) {
        return false;
    }
    // The physics hit knows only the scene object; the brick's record is found by that object's
    // instance id. A tagged object with no record is not picked.
    Brick* brick = Components::MapBrick().Find(hit.Object->InstanceId());
    return brick != nullptr && Pick(*brick, pos.x);
}

bool BrickHold::Pick(Brick& picked, float pointerX) {
    Brick* brick = &picked;
    // The refusals come before any shared state is written, so a false result leaves the GamePlay
    // record and the grid as they were.
    if (brick->row < 0 || brick->transform == nullptr) {
        return false;
    }
    const bool isTutorial = m_TutorialController != nullptr && m_TutorialController->IsTutorial();
    if (isTutorial) {
        // Only the brick of the step's guided move.
        const GuidedMoveTut* move =
            m_TutorialData != nullptr ? m_TutorialData->GuidedMove(m_TutorialController->TutOrder()) : nullptr;
        // Both the row and the start column must match the step's move. A step without a move, or
        // missing tutorial data, lets nothing be picked.
        if (move == nullptr || brick->row != move->row || brick->colStart != move->colStart) {
            return false;
        }
        m_TutorialController->ActiveHand(false);
    }
    Rec::GamePlay& play = Components::GamePlay();
    play.gamePlayStage = Rec::GamePlayStage::DRAGING;
    play.brickDraging = brick;
    play.posYBrickDraging = brick->transform->Position().y;
    // `colStartOld` is the column the grid shadow was last drawn for, not the pick column for
    // good: Drag and Slide update it as the brick passes over columns.
    play.colStartOld = brick->colStart;
    play.brickSize = brick->size;
    Systems::Grid().SetEmptyGrid(*brick);
    // Drag and Slide clamp to the limits in the GamePlay record and never work them out, so this
    // has to run before either of them.
    Systems::Brick().SetLimtPosBrickDrag(*brick);

    m_BrickShadow = m_SpawnController != nullptr ? m_SpawnController->SpawnBrick(brick->size) : nullptr;
    if (m_BrickShadow != nullptr) {
        if (auto* collider = m_BrickShadow->GetComponent<engine::BoxCollider2D>()) {
            // The copy lies exactly where the brick was picked, so its collider is switched off to
            // keep pointer raycasts from hitting it.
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
    // Keeps the grabbed spot under the pointer. With the pointer at 2.3 and the brick at 2.0 the
    // offset is 0.3, and Drag subtracts it, so the brick does not jump to centre on the pointer.
    m_Offset = pointerX - brick->transform->Position().x;
    return true;
}

void BrickHold::Drag(float deltaTime) {
    Rec::GamePlay& play = Components::GamePlay();
    Brick* brick = play.brickDraging;
    if (brick == nullptr || brick->transform == nullptr) {
        return;
    }
    // The limits apply to the brick's position, after the offset is taken off: pointer 3.0, offset
    // 0.3 and posXMax 2.5 give 2.7, clamped to 2.5.
    const float target = std::clamp(PointerPos().x - m_Offset, play.posXMin, play.posXMax);
    const float x = brick->transform->Position().x;
    // Capped at 1 so that a long frame lands on the target instead of overshooting it: 0.05 s
    // would otherwise give 2.
    const float t = std::min(kDragLerpPerSecond * deltaTime, 1.0f);
    brick->transform->SetPosition({x + (target - x) * t, play.posYBrickDraging, 0.0f});
    // The column comes from where the brick now is, not from the pointer, so the shadow keeps step
    // with the eased movement. It is redrawn only when the column changes.
    const int column = Systems::Grid().GetColStart(*brick);
    if (column != play.colStartOld) {
        play.colStartOld = column;
        Systems::Grid().SetGridShadow(column, play.brickSize);
    }
}

void BrickHold::Slide(int columns) {
    Rec::GamePlay& play = Components::GamePlay();
    Brick* brick = play.brickDraging;
    if (brick == nullptr || brick->transform == nullptr) {
        return;
    }
    // A step past the limit stops at it: from column 3, a slide of 2 with colMax 4 ends on column
    // 4. A slide that changes nothing still sets the brick squarely on its column.
    const int column = std::clamp(play.colStartOld + columns, play.colMin, play.colMax);
    const float x = Systems::Brick().GetMinXBrickDrag(brick->row, column, brick->size);
    brick->transform->SetPosition({x, play.posYBrickDraging, 0.0f});
    if (column != play.colStartOld) {
        play.colStartOld = column;
        Systems::Grid().SetGridShadow(column, play.brickSize);
    }
}

bool BrickHold::IsHolding() const {
    const Rec::GamePlay& play = Components::GamePlay();
    // Drop changes the stage first, so this turns false as soon as a drop begins, even while
    // `brickDraging` is still set.
    return play.gamePlayStage == Rec::GamePlayStage::DRAGING && play.brickDraging != nullptr;
}

void BrickHold::PutBack() {
    if (!IsHolding()) {
        return;
    }
    // The slide is the difference back to the start: picked at column 2 and now over column 5, it
    // is 2 - 5 = -3.
    const Rec::GamePlay& play = Components::GamePlay();
    // The brick's own start column is kept while it is dragged: the drag moves only its object.
    Slide(play.brickDraging->colStart - play.colStartOld);
    // Going through the normal drop means the sound, the shadow's return to the pool and the
    // tutorial's gate apply to a put-back too.
    Drop();
}

void BrickHold::Drop() {
    if (auto* sound = Controllers::Get<SoundController>()) {
        sound->PlaySoundNormal(SoundList::MOVESUCCESS, 1.0f);
    }
    Rec::GamePlay& play = Components::GamePlay();
    // Ends the hold. The guided check below also relies on this value to tell whether the drop is
    // still undecided.
    play.gamePlayStage = Rec::GamePlayStage::CALCULATOR;
    if (m_BrickShadow != nullptr) {
        PrefabHelper::Destroy(m_BrickShadow);
        // The pool may hand this object out again, so the pointer must not outlive its return.
        m_BrickShadow = nullptr;
    }
    Systems::Grid().HideAllgridShadow();
    // The rules count the move (the step counter, the pick's combo reset) when they play it.
    Brick* brick = play.brickDraging;
    // A drop with nothing held is still counted, and the stage goes back to NONE here because no
    // move follows to do it.
    if (brick == nullptr) {
        BoardState::Of().CountEmptyDrop();
        play.gamePlayStage = Rec::GamePlayStage::NONE;
        return;
    }
    const bool isTutorial = m_TutorialController != nullptr && m_TutorialController->IsTutorial();
    if (!isTutorial) {
        // From here the move is handed on, with the stage still CALCULATOR; this method does not
        // reset it.
        Systems::Brick().SetNewPosBrickAfterDrag(*brick);
        return;
    }
    // The guided moves: only the target column goes through; any other drop goes back home.
    auto guided = [&](int order, const GuidedMoveTut& move) {
        // The loop below tries every step, and this lets only the current one act. A missed drop
        // sets the stage to NONE, which also stops the remaining steps from handling the same
        // drop.
        if (m_TutorialController->TutOrder() != order || play.gamePlayStage != Rec::GamePlayStage::CALCULATOR) {
            return;
        }
        if (Systems::Grid().GetColStart(*brick) == move.to) {
            Systems::Brick().SetNewPosBrickAfterDrag(*brick);
            m_TutorialController->ActiveBlockbrick(false);
            m_TutorialController->DestroyShadowTut();
            return;
        }
        if (auto* bricks = Controllers::Get<BrickController>()) {
            bricks->CountMoveBack(*brick);
        }
        play.gamePlayStage = Rec::GamePlayStage::NONE;
        // The drag moved only the object, so the home position is worked out afresh and the object
        // is sent there with a zero-length tween.
        brick->pos = Systems::Grid().GetGridPos(*brick);
        engine::Tweens::Move(*brick->transform, {brick->pos.x, brick->pos.y, 0.0f}, 0.0f);
        play.ResetBrickDrag();
        // Pick hid the hand; it comes back so the player can try the same step again.
        m_TutorialController->ActiveHand(true);
    };
    const int steps = m_TutorialData != nullptr ? int(m_TutorialData->guidedMoves.size()) : 0;
    // Tutorial steps count from 1, so `order` runs up to and including the number of guided moves.
    // GuidedMove must return a move for each of them, as the result is dereferenced unchecked.
    for (int order = 1; order <= steps; ++order) {
        guided(order, *m_TutorialData->GuidedMove(order));
    }
}

} // namespace KeloPuzzle
