// The clearing steps of the board's playback: a row's marks, the clear animation in the data's
// style, the removal of the cleared bricks with the points the rules gave them, the explosions,
// and the clean-up of lightnings and fading copies.
#include <utility>

#include "engine/particles/ParticleSystem.h"
#include "engine/physics/BoxCollider2D.h"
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

namespace KeloPuzzle {

namespace Rec = KeloPuzzle::Component;

using Component::Brick;

namespace {

constexpr int kBrickSortingOrder = 4;
/// Brick explosions are recycled this long after they appear (game time).
constexpr float kExplosionLifetime = 3.0f;

engine::Vec3 At(engine::Vec2 p) {
    return {p.x, p.y, 0.0f};
}

// An object without a box collider is left as it is, so this can be called on any spawned copy or
// piece.
void DisableCollider(engine::GameObject* obj) {
    if (auto* collider = obj->GetComponent<engine::BoxCollider2D>()) {
        collider->Enabled = false;
    }
}

} // namespace

// [SECTION] Clearing

void BrickController::SetDestroyRow(int brickInRow) {
    // The marks go into a local outcome, so a row can be marked while m_Outcome is being played
    // without upsetting its steps or indices.
    Rules::Outcome out;
    m_State.Model().MarkRows({brickInRow}, out);
    if (out.steps.empty()) {
        return;
    }
    const Rules::Step& step = out.steps[0];
    ComponentMap<Brick>& map = Components::MapBrick();
    for (int i = step.marked.begin; i < step.marked.end; ++i) {
        if (Brick* b = map.Find(out.ids[size_t(i)])) {
            b->isDestroy = true;
        }
    }
    for (int i = step.lightnings.begin; i < step.lightnings.end; ++i) {
        if (const Brick* b = map.Find(out.ids[size_t(i)])) {
            AddHighligh(*b);
        }
    }
    // The flag is only raised here, never lowered: marking a second row without an electro brick
    // keeps what the first row set.
    if (step.isHaveBrickElectro) {
        Components::Player().isHaveBrickElectro = true;
    }
}

void BrickController::AddHighligh(const Brick& brick) {
    Systems::Brick().AddHighligh(brick);
}

void BrickController::DestroyBricks(std::function<void()> onComplete) {
    const EffectData fallback;
    const EffectData& fx = m_EffectData ? *m_EffectData : fallback;
    BrickSystem& bricks = Systems::Brick();
    GridSystem& grid = Systems::Grid();
    ComponentMap<Brick>& map = Components::MapBrick();
    ObjIdArray ids = map.GetArrayObjID();
    engine::Sequence sequence;
    bool isAnyMarked = false;
    for (int id : *ids) {
        Brick* brick = map.Find(id);
        if (brick == nullptr || !brick->isDestroy) {
            continue;
        }
        // The sequence is made at the first marked brick, so a call with nothing marked creates
        // none and takes the early way out below.
        if (!isAnyMarked) {
            sequence = engine::Tweens::NewSequence();
            isAnyMarked = true;
        }
        // The brick is only hidden for now. Its record stays in the store until DestroyBricksEnd,
        // which still needs it for the removal and the points.
        brick->SetActive(false);
        if (fx.EffectType == Rec::EffectType::Scale) {
            engine::GameObject* copy = nullptr;
            if (auto* spawner = Controllers::Get<IBrickSpawner>()) {
                copy = spawner->SpawnBrick(brick->size);
            }
            if (copy == nullptr) {
                continue;
            }
            DisableCollider(copy);
            // The copy is recorded under its own instance id, which is how ClearEffect finds it
            // again. Colour, row, column and size are copied because ShowExploseFx runs at its own
            // time and may come after the brick's record has gone.
            Rec::BrickDestroy& record = Components::MapDestroy().AddNew(copy->InstanceId());
            record.obj = copy;
            record.color = brick->color;
            record.row = brick->row;
            record.colStart = brick->colStart;
            record.size = brick->size;
            engine::Transform& t = copy->GetTransform();
            if (brick->transform != nullptr) {
                t.SetPosition(brick->transform->Position());
                t.SetLocalScale(brick->transform->LocalScale());
            }
            if (auto* spr = copy->GetComponent<engine::SpriteRenderer>()) {
                bricks.SetAlphaBrick(spr, bricks.GetBrickSprite(brick->size, brick->color), 1.0f, kBrickSortingOrder);
                sequence.Insert(0.0f,
                                engine::Tweens::Fade(*spr, 0.0f, fx.FadeoutDuration).SetEase(engine::Ease::InQuad));
            }
            continue;
        }
        const float b = brick->transform ? brick->transform->LocalScale().y : 1.0f;
        // A brick covers size + 1 cells, hence the <=: size 0 gives one piece, and size 2 at start
        // column 3 gives pieces on columns 3, 4 and 5.
        for (int j = 0; j <= brick->size; ++j) {
            engine::GameObject* piece = m_PrefabData ? PrefabHelper::Clone(m_PrefabData->brickSmall) : nullptr;
            if (piece == nullptr) {
                break;
            }
            DisableCollider(piece);
            engine::Transform& t = piece->GetTransform();
            t.SetPosition(At(grid.GetGridPos(brick->row, brick->colStart + j, 0)));
            t.SetLocalScale({b, b, b});
            if (auto* spr = piece->GetComponent<engine::SpriteRenderer>()) {
                spr->Sprite = bricks.GetBrickSprite(0, brick->color);
                spr->Tint = engine::Color::White();
            }
            // Nothing tracks the pieces afterwards, so each goes back to its pool when it has shrunk.
            engine::Tween shrink = engine::Tweens::Scale(t, 0.0f, fx.TimeDestroyPerBrick).OnComplete([piece] {
                PrefabHelper::Destroy(piece);
            });
            static_assert(int(Rec::EffectType::Count) == 3, "a new clear style needs its animation here");
            if (fx.EffectType == Rec::EffectType::Wave) {
                // The delay grows with the board column, not with the place inside the brick, so
                // the wave runs across the whole board from column 0. With a TimeDelayPerBrick of
                // 0.05, column 4 starts 0.2 later than column 0, whichever brick it belongs to.
                shrink.SetEase(engine::Ease::InBack).SetDelay(float(brick->colStart + j) * fx.TimeDelayPerBrick);
                sequence.Insert(0.0f, shrink);
            } else if (fx.EffectType == Rec::EffectType::Spin) {
                sequence.Insert(0.0f, shrink);
                // The turn lasts as long as the shrink and starts with it, so a piece makes one
                // full turn while it vanishes. There is no delay by column in this style.
                sequence.Insert(0.0f, engine::Tweens::Rotate(t, {0.0f, 0.0f, -360.0f}, fx.TimeDestroyPerBrick));
            }
        }
    }
    if (!isAnyMarked) {
        // A clear with no marked bricks never reaches DestroyBricksEnd, so its index is dropped
        // here; left in place, it could be scored by a later clear that has nothing to do with it.
        m_ClearStep = -1;
        if (onComplete) {
            onComplete();
        }
        return;
    }
    // Removal comes before onComplete, because the callback may start the next step, and the falls
    // must find the cleared bricks gone.
    sequence.InsertCallback(fx.TimeDelayFall, [this, onComplete = std::move(onComplete)] {
        DestroyBricksEnd();
        if (onComplete) {
            onComplete();
        }
    });
    // The explosions have a time of their own in the data, before or after the removal, so
    // ShowExploseFx reads the copies' records and the line flags and not the bricks.
    sequence.InsertCallback(fx.TimeExplose, [this] { ShowExploseFx(); });
}

void BrickController::DestroyBricksEnd() {
    BrickSystem& bricks = Systems::Brick();
    int total = 0;
    if (m_ClearStep >= 0 && size_t(m_ClearStep) < m_Outcome.steps.size()) {
        // The rules scored this clear; the store takes their points brick by brick.
        const Rules::Step& step = m_Outcome.steps[size_t(m_ClearStep)];
        // Reset as soon as the step is found, so its removals are scored once. A later clear
        // without an index of its own takes the other branch.
        m_ClearStep = -1;
        for (int i = step.removals.begin; i < step.removals.end; ++i) {
            const Rules::Removal& removal = m_Outcome.removals[size_t(i)];
            // Points count only for bricks still in the store: removals worth 10, 10 and 20 with
            // the last brick missing add up to 20.
            if (Brick* brick = FindBrick(removal.id)) {
                bricks.RemoveBrick(*brick, removal.points);
                total += removal.points;
            }
        }
    } else {
        // Marked bricks no outcome scored (a clear played outside the rules' loop): they go
        // without points, as the rules gave none, from the rules' board as well.
        ComponentMap<Brick>& map = Components::MapBrick();
        ObjIdArray ids = map.GetArrayObjID();
        for (int id : *ids) {
            if (Brick* brick = map.Find(id); brick != nullptr && brick->isDestroy) {
                // The brick has to leave both sides. If it went from the store alone, the rules
                // would still hold its cells and work out later falls and moves around a brick
                // nobody sees.
                m_State.Model().RemoveBrick(id);
                bricks.RemoveBrick(*brick, 0);
            }
        }
    }
    // Set on both paths, so a clear without scored removals puts 0 here and does not leave the
    // points of the clear before.
    m_LastClearPoints = total;
    // What the clear earned rises from the board while a game is played (after a continue too);
    // the pop-up itself shows nothing for 0.
    if (Components::GamePlay().gameStage == Rec::GameStage::GAME_PLAYING) {
        if (auto* spawner = Controllers::Get<IBrickSpawner>()) {
            spawner->SpawnScoreAdd(total);
        }
    }
    if (auto* view = Controllers::Get<IBoardView>()) {
        view->OnScored();
    }
}

void BrickController::ShowExploseFx() {
    if (m_PrefabData == nullptr) {
        return;
    }
    GridSystem& grid = Systems::Grid();
    ComponentMap<Rec::BrickDestroy>& copies = Components::MapDestroy();
    for (int id : *copies.GetArrayObjID()) {
        const Rec::BrickDestroy* copy = copies.Find(id);
        // The colour is used as an index into expBrick, so it is checked at both ends: with five
        // templates, colours 0 to 4 pass and -1 or 5 is skipped.
        if (copy == nullptr || copy->color < 0 || copy->color >= int(m_PrefabData->expBrick.size())) {
            continue;
        }
        for (int j = 0; j <= copy->size; ++j) {
            engine::GameObject* fx = PrefabHelper::Clone(m_PrefabData->expBrick[size_t(copy->color)]);
            if (fx == nullptr) {
                break;
            }
            fx->GetTransform().SetPosition(At(grid.GetGridPos(copy->row, copy->colStart + j, 0)));
            PrefabHelper::DestroyLater(fx, kExplosionLifetime);
        }
    }
    Rec::Board& board = Components::Board();
    for (int r = 0; r < board.boardHeight; ++r) {
        if (!board.isLineExplose[r]) {
            continue;
        }
        // The flag is used up before the effect is cloned, so a row explodes once for each time it
        // is flagged, and a failed clone does not leave it set for the next clear.
        board.isLineExplose[r] = false;
        const engine::GameObject* tmpl = m_PrefabData->expLine;
        engine::GameObject* fx = PrefabHelper::Clone(tmpl);
        if (fx == nullptr) {
            continue;
        }
        const engine::Transform& tt = tmpl->GetTransform();
        const engine::Vec3 tp = tt.Position();
        // Only the height comes from the row. The x, z and rotation are the template's own, so one
        // effect placed for the full width of the board serves any row.
        fx->GetTransform().SetPosition({tp.x, grid.GetGridPos(r, 0, 0).y, tp.z});
        fx->GetTransform().SetRotation(tt.Rotation());
        auto* particle = fx->GetComponent<engine::ParticleSystem>();
        Rec::Effect& effect = Components::MapEffect().AddNew(fx->InstanceId());
        effect.obj = fx;
        // With no electro brick tied to it, the effect passes the test in ClearEffect and is
        // recycled at the next clean-up, whatever bricks are left on the board.
        effect.electroBrick = nullptr;
        effect.particle = particle;
        if (particle != nullptr) {
            particle->Play();
        }
    }
}

void BrickController::ClearEffect() {
    ComponentMap<Rec::Effect>& effects = Components::MapEffect();
    for (int id : *effects.GetArrayObjID()) {
        const Rec::Effect* effect = effects.Find(id);
        // An effect is kept only while its electro brick is unmarked. Effects without a brick, and
        // those whose brick is marked for removal, go on to be recycled.
        if (effect == nullptr || (effect->electroBrick != nullptr && !effect->electroBrick->isDestroy)) {
            continue;
        }
        if (effect->particle != nullptr) {
            effect->particle->Clear();
        }
        // The object is read out before Remove, since effect points into the record that Remove
        // takes away. The same order is kept for the copies below.
        engine::GameObject* obj = effect->obj;
        Components::Remove(id);
        PrefabHelper::Destroy(obj);
    }
    ComponentMap<Rec::BrickDestroy>& copies = Components::MapDestroy();
    for (int id : *copies.GetArrayObjID()) {
        engine::GameObject* obj = copies.Get(id).obj;
        Components::Remove(id);
        PrefabHelper::Destroy(obj);
    }
}

// Unlike ClearEffect, this does not ask about the electro brick, so bricks that stay on the board
// lose their effects too. The fading copies are not touched here; they are recycled by
// ClearEffect.
void BrickController::ClearAllEffect() {
    ComponentMap<Rec::Effect>& effects = Components::MapEffect();
    for (int id : *effects.GetArrayObjID()) {
        const Rec::Effect& effect = effects.Get(id);
        if (effect.particle != nullptr) {
            effect.particle->Clear();
        }
        engine::GameObject* obj = effect.obj;
        Components::Remove(id);
        PrefabHelper::Destroy(obj);
    }
}

} // namespace KeloPuzzle
