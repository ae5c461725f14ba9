// The board's two whole-board destructions: the game-over sequence (grey-out, shake, rows blowing
// up from the top) and the physics clear into rigid-body debris, with the sweep of fallen debris.
#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/loop/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Tweens.h"
#include "game/board/BrickController.h"
#include "game/board/Systems.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/core/Data/DataRecords.h"
#include "game/core/GameHooks.h"
#include "game/core/PrefabHelper.h"
#include "game/core/RandomHelper.h"
#include "game/rules/BrickPalette.h"

namespace KeloPuzzle {

namespace Rec = KeloPuzzle::Component;
using Rec::Brick;

namespace {

/// Brick explosions are recycled this long after they appear (game time).
constexpr float kGameOverExplosionLifetime = 3.0f;
/// Debris below this world height goes back to its pool.
constexpr float kDebrisFloor = -10.0f;

// Colour is reset to white along with the alpha, so any other tint on the sprite is lost. A null
// sprite is accepted, because a brick may lack either of its two faces.
void SetAlpha(engine::SpriteRenderer* sprite, float alpha) {
    if (sprite != nullptr) {
        sprite->Tint = engine::Color{1.0f, 1.0f, 1.0f, alpha};
    }
}

} // namespace

// [SECTION] Game over

void BrickController::EffectGameOver(std::function<void()> onComplete) {
    // A second call replaces the sequence in progress, so two routines do not fade and destroy the
    // same bricks at once.
    StopEffectGameOver();
    m_GameOverRoutine = StartRoutine(HandleEffectGameOver(std::move(onComplete)));
}

// Also cleans up after a sequence cut off in the middle of its shake: the routine's own clean-up
// at the end of the row loop would then not run, and the board would stay displaced.
void BrickController::StopEffectGameOver() {
    StopRoutine(m_GameOverRoutine);
    m_GameOverRoutine = {};
    // m_ShakeParent is set just while the shake runs, so it doubles as the flag that there is a
    // tween to kill and a rest position to put back.
    if (m_ShakeParent != nullptr) {
        engine::Tweens::KillTarget(m_ShakeParent);
        m_ShakeParent->SetLocalPosition(m_ShakeRest);
        m_ShakeParent = nullptr;
    }
}

engine::Routine BrickController::HandleEffectGameOver(std::function<void()> onComplete) {
    ClearAllEffect();
    const int height = Components::Board().boardHeight;
    std::vector<int> ids;
    ComponentMap<Brick>& map = Components::MapBrick();
    // The ids are copied because the fade spans many frames. Each frame looks them up again with
    // Find, so a brick removed in the meantime is skipped and no record pointer is held across a
    // wait.
    for (int id : *map.GetArrayObjID()) {
        ids.push_back(id);
        Brick& b = map.Get(id);
        if (b.sprDead != nullptr) {
            b.sprDead->Object().SetActive(true);
            // The grey face starts fully transparent, so switching it on shows nothing until the
            // front has passed the brick's row.
            SetAlpha(b.sprDead, 0.0f);
        }
    }
    // The front moves down at `height` rows a second; a row turns fully grey 3 1/3 rows after it.
    float front = float(height - 1);
    // The front runs past row 0 down to -3 so that the lowest rows get time to fade too. With a
    // height of 10 it goes from 9 to -3, which is 12 rows at 10 rows a second, or about 1.2
    // seconds.
    while (front >= -3.0f) {
        for (int i = height - 1; i >= 0; --i) {
            for (int id : ids) {
                Brick* b = map.Find(id);
                if (b == nullptr || b->row != i) {
                    continue;
                }
                // The grey face fades in as the normal face fades out. For row 5 with the front at
                // 3, a is (5 - 3) * 0.3 = 0.6, so the brick face is left at 0.4. Rows the front
                // has not reached give a negative value, clamped to 0.
                const float a = std::clamp((float(i) - front) * 0.3f, 0.0f, 1.0f);
                SetAlpha(b->sprDead, a);
                SetAlpha(b->sprBrick, 1.0f - a);
            }
        }
        co_await engine::NextFrame{};
        front -= engine::Time::DeltaTime() * float(height);
    }
    engine::Transform* parent = nullptr;
    if (auto* spawner = Controllers::Get<IBrickSpawner>()) {
        parent = spawner->BoardBrick();
    }
    IBoardView* view = Controllers::Get<IBoardView>();
    const bool isShake = parent != nullptr && view != nullptr && !view->IsReducedMotion();
    // Read before the shake starts, since afterwards the local position includes the shake's
    // offset.
    const engine::Vec3 rest = parent != nullptr ? parent->LocalPosition() : engine::Vec3{};
    if (isShake) {
        // The parent and its rest position are kept in members, not just in this routine, so that
        // StopEffectGameOver can undo the shake if the routine is stopped during the row loop.
        m_ShakeParent = parent;
        m_ShakeRest = rest;
        engine::Tweens::ShakePosition(*parent, 0.15f, 0.05f, 30, 45.0f, false, true).SetLoops(-1);
    }
    if (view != nullptr) {
        view->OnGameOverGreyOut();
    }
    // Rows go from the top down, one every 0.125 seconds, so a board 10 rows high takes 1.25
    // seconds. Empty rows take their turn as well, which keeps the length independent of how full
    // the board is.
    for (int r = height - 1; r >= 0; --r) {
        SetDestroyRowOnGameOver(r);
        co_await engine::Seconds{0.125f};
    }
    if (isShake) {
        // The tween has to go first, or it could move the board again after the rest position is
        // set.
        engine::Tweens::KillTarget(parent, true);
        parent->SetLocalPosition(rest);
        m_ShakeParent = nullptr;
    }
    co_await engine::Seconds{0.2f};
    // The handle is cleared before the callback runs. If onComplete starts or stops a game over,
    // StopEffectGameOver then does not stop the very routine that is still calling it.
    m_GameOverRoutine = {};
    if (onComplete) {
        onComplete();
    }
}

// Marks and hides the bricks of one row but keeps their records and cells; taking them off the
// board is left to a later step that looks at isDestroy.
void BrickController::SetDestroyRowOnGameOver(int brickInRow) {
    const PrefabsData* prefabs = m_PrefabData;
    ComponentMap<Brick>& map = Components::MapBrick();
    ObjIdArray ids = map.GetArrayObjID();
    for (int id : *ids) {
        Brick* b = map.Find(id);
        if (b == nullptr || b->row != brickInRow) {
            continue;
        }
        b->isDestroy = true;
        b->SetActive(false);
        // The explosion is optional: without the prefab data, or with a list too short to hold the
        // index, the brick is still marked and hidden.
        if (prefabs == nullptr || int(prefabs->expBrick.size()) <= BrickPalette::kGameOverExplosion) {
            continue;
        }
        // A brick covers size + 1 cells, hence the inclusive bound: size 2 gives three explosions,
        // at colStart, colStart + 1 and colStart + 2.
        for (int j = 0; j <= b->size; ++j) {
            engine::GameObject* fx = PrefabHelper::Clone(prefabs->expBrick[size_t(BrickPalette::kGameOverExplosion)]);
            if (fx == nullptr) {
                break;
            }
            const engine::Vec2 p = Components::Board().posGrid(b->row, b->colStart + j);
            fx->GetTransform().SetPosition({p.x, p.y, 0.0f});
            PrefabHelper::DestroyLater(fx, kGameOverExplosionLifetime);
        }
    }
}

// [SECTION] Physics clear

void BrickController::DestroyBricks3D(std::function<void()> onComplete, float timeDelay) {
    Rec::Player& player = Components::Player();
    ComponentMap<Brick>& map = Components::MapBrick();
    ObjIdArray ids = map.GetArrayObjID();
    bool isAnyMarked = false;
    int lastStep = -1;
    // Takes just the bricks already marked isDestroy, for example by SetDestroyAllBrick, and swaps
    // each for a 3D clone at the same place.
    for (int id : *ids) {
        Brick* b = map.Find(id);
        if (b == nullptr || !b->isDestroy) {
            continue;
        }
        isAnyMarked = true;
        b->SetActive(false);
        engine::GameObject* tmpl = m_PrefabData != nullptr ? m_PrefabData->GetBrickBySize3D(b->size) : nullptr;
        engine::GameObject* clone = PrefabHelper::Clone(tmpl);
        if (clone == nullptr) {
            continue;
        }
        // The record is keyed by the clone's instance id, not the brick's, and copies the step and
        // size, so LaunchDebris and the floor sweep work without the brick record.
        Rec::BrickDestroy3D& record = Components::MapDestroy3D().AddNew(clone->InstanceId());
        record.obj = clone;
        record.delayOrder = b->playStep;
        record.size = b->size;
        record.rigidbody = clone->GetComponent<engine::Rigidbody>();
        if (record.rigidbody != nullptr) {
            // Kinematic holds the piece in place until LaunchDebris reaches its step. Velocities
            // and rotation are reset because a pooled clone can still carry the motion of its last
            // fall.
            record.rigidbody->IsKinematic = true;
            record.rigidbody->Velocity = {};
            record.rigidbody->AngularVelocity = {};
        }
        engine::Transform& t = clone->GetTransform();
        t.SetRotation(engine::Quat{});
        const engine::Vec2 p = Systems::Grid().GetGridPos(b->row, b->colStart, b->size);
        // Each row sits 0.5 further along negative z than the one below it: row 0 is at 0 and row
        // 4 at -2.
        t.SetPosition({p.x, p.y, float(b->row) * -0.5f});
        const engine::Vec3 old = t.LocalScale();
        const float s = b->transform != nullptr ? b->transform->LocalScale().y : 1.0f;
        // The size comes from the brick's y scale, while the signs come from the clone, so a
        // mirrored model stays mirrored. A clone scale of (-1, 1, 1) with s = 0.5 becomes (-0.5,
        // 0.5, 0.5).
        const float sx = old.x < 0.0f ? -s : s;
        const float sy = old.y < 0.0f ? -s : s;
        t.SetLocalScale({sx, sy, sy});
        // The player record ends up with the position of a brick of the highest playStep. The
        // comparison includes equality, so among steps 3, 5, 5 the second 5 in list order wins.
        if (b->playStep >= lastStep && b->transform != nullptr) {
            lastStep = b->playStep;
            player.xPosBrickClear = b->transform->Position().x;
            player.yPosBrickClear = b->transform->Position().y;
        }
    }
    // With nothing marked, the callback runs at once, inside this call and without timeDelay.
    // Callers must be ready for onComplete before DestroyBricks3D returns.
    if (!isAnyMarked) {
        if (onComplete) {
            onComplete();
        }
        return;
    }
    DestroyBricksEnd();
    StartRoutine(LaunchDebris(std::move(onComplete), timeDelay));
}

engine::Routine BrickController::LaunchDebris(std::function<void()> onComplete, float timeDelay) {
    ComponentMap<Rec::BrickDestroy3D>& debris = Components::MapDestroy3D();
    const int top = Components::GamePlay().playStep;
    int lowest = top;
    // Finds where the countdown can end. Negative orders are ignored, and without any usable order
    // lowest stays at top, so the loop below makes a single pass.
    for (int id : *debris.GetArrayObjID()) {
        const int order = debris.Get(id).delayOrder;
        if (order >= 0 && order < lowest) {
            lowest = order;
        }
    }
    // The latest step flies first. With top = 7 and pieces of orders 7 and 5, the 7s launch, four
    // frames pass, 6 finds nothing and costs no wait, then the 5s launch.
    for (int order = top; order >= lowest; --order) {
        bool launched = false;
        for (int id : *debris.GetArrayObjID()) {
            // Looked up again for each order, because BehaviourUpdate may have removed fallen
            // pieces during the frames waited.
            Rec::BrickDestroy3D* piece = debris.Find(id);
            if (piece == nullptr || piece->delayOrder != order || piece->rigidbody == nullptr ||
                piece->obj == nullptr) {
                continue;
            }
            launched = true;
            engine::Rigidbody& body = *piece->rigidbody;
            // Must come before the force and torque, which do not move a kinematic body.
            body.IsKinematic = false;
            const float x = piece->obj->GetTransform().Position().x;
            const float r = RandomHelper::Range(500.0f, 550.0f);
            // Longer pieces get a slightly weaker push. With r = 500, size 0 gets the full 500 and
            // size 3 gets 2000 / 4.3, about 465.
            const float push = r * 4.0f / (float(piece->size) * 0.1f + 4.0f);
            // The sideways part grows with the distance from x = 0 and has its sign, so pieces fan
            // outwards: at x = 2 the direction is (0.1, 1, 0).
            body.AddForce(engine::Vec3{x * 0.05f, 1.0f, 0.0f} * push);
            const float t1 = RandomHelper::Range(8.0f, 10.0f);
            const float t2 = RandomHelper::Range(4.0f, 5.0f);
            const float t3 = RandomHelper::Range(4.0f, 5.0f);
            const float s1 = RandomHelper::Range(0, 2) == 0 ? -1.0f : 1.0f;
            const float s2 = RandomHelper::Range(0, 2) == 0 ? -1.0f : 1.0f;
            body.AddTorque({-t1, t2 * s1, t3 * s2});
        }
        if (launched) {
            for (int f = 0; f < 4; ++f) {
                co_await engine::NextFrame{};
            }
        }
    }
    // The delay counts from the end of the last launch, not from the debris landing. Pieces may
    // still be falling when onComplete runs; BehaviourUpdate goes on collecting them.
    if (timeDelay > 0.0f) {
        co_await engine::Seconds{timeDelay};
    }
    if (onComplete) {
        onComplete();
    }
}

void BrickController::BehaviourQuietUntil(engine::QuietHorizon& horizon) const {
    // This condition mirrors the early return in BehaviourUpdate. If the two drift apart, the loop
    // could go quiet while pieces are still waiting to be collected.
    if (Components::MapDestroy3D().Count() != 0) {
        horizon.Block(); // each frame looks for debris below the floor
    }
}

void BrickController::BehaviourUpdate(float) {
    ComponentMap<Rec::BrickDestroy3D>& debris = Components::MapDestroy3D();
    if (debris.Count() == 0) {
        return;
    }
    for (int id : *debris.GetArrayObjID()) {
        const Rec::BrickDestroy3D* piece = debris.Find(id);
        if (piece == nullptr || piece->obj == nullptr) {
            continue;
        }
        if (piece->obj->GetTransform().Position().y < kDebrisFloor) {
            // The object pointer is copied out first, since piece points into the record that
            // Remove gives up.
            engine::GameObject* obj = piece->obj;
            debris.Remove(id);
            PrefabHelper::Destroy(obj);
        }
    }
}

} // namespace KeloPuzzle
