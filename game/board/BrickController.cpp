// Brick movements (release glide, settle pass, push) and the clearing steps with their effects,
// played back from the rules' outcomes.
#include "game/board/BrickController.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Tweens.h"
#include "game/board/BoardController.h"
#include "game/board/BoardRules.h"
#include "game/board/MathHelper.h"
#include "game/board/Systems.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/core/Data/DataRecords.h"
#include "game/core/EventController.h"
#include "game/core/GameHooks.h"
#include "game/core/PrefabHelper.h"
#include "game/core/RandomHelper.h"
#include "game/presentation/UIController.h"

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

bool IsTutorialRunning() {
    const ITutorialScript* tutorial = Controllers::Get<ITutorialScript>();
    return tutorial != nullptr && tutorial->IsTutorial();
}

void DisableCollider(engine::GameObject* obj) {
    if (auto* collider = obj->GetComponent<engine::BoxCollider2D>()) {
        collider->Enabled = false;
    }
}

} // namespace

// [SECTION] Life cycle

BrickController::BrickController() = default;
BrickController::~BrickController() = default;

void BrickController::LocateController() {
    Controllers::Add<BrickController>(this);
}

bool BrickController::IsActive() {
    return Object().ActiveSelf();
}

void BrickController::SetListenEvents(EventController* controller, EventsList* events) {
    if (controller == nullptr || events == nullptr) {
        return;
    }
    controller->ListenEvent(events->SPAWN_NEW_ROW, [this](EventParam) { TrySpawnNewRowFromEvent(); });
}

void BrickController::BehaviourStart() {
    m_BoardController = Controllers::Get<BoardController>();
    m_PrefabData = Controllers::Get<PrefabsData>();
    m_EffectData = Controllers::Get<EffectData>();
}

// [SECTION] Movements

void BrickController::SetBrickAfterMouseUp(engine::Vec2 newPos, bool isChange) {
    Brick* brick = Components::GamePlay().brickDraging;
    if (brick == nullptr || brick->transform == nullptr) {
        return;
    }
    engine::Tweens::Move(*brick->transform, At(newPos), kReleaseGlideDuration).OnComplete([this, isChange] {
        Rec::GamePlay& play = Components::GamePlay();
        play.ResetBrickDrag();
        IHintRequests* hint = Controllers::Get<IHintRequests>();
        if (isChange) {
            UpdateNewPos(true);
            if (hint != nullptr) {
                hint->StopShowingHint();
            }
        } else {
            play.gamePlayStage = Rec::GamePlayStage::NONE;
            if (hint != nullptr) {
                hint->CalculateAndShowHint();
            }
        }
    });
}

void BrickController::UpdateNewPos(bool isSpawn) {
    if (!m_Model) {
        m_Model = std::make_shared<Rules::BoardModel>(GameRules());
    }
    LoadModelFromStore(*m_Model);
    m_Model->SetRandom(&RandomHelper::Rules());
    m_Model->Settle(isSpawn, m_Outcome);
    StartOutcome();
}

void BrickController::SpawnNewRow() {
    if (!m_Model) {
        m_Model = std::make_shared<Rules::BoardModel>(GameRules());
    }
    LoadModelFromStore(*m_Model);
    m_Model->SetRandom(&RandomHelper::Rules());
    m_Model->Push(m_Outcome);
    StartOutcome();
}

bool BrickController::TrySpawnNewRowFromEvent() {
    const Rec::GamePlay& play = Components::GamePlay();
    if (play.gameStage != Rec::GameStage::GAME_PLAYING || play.gamePlayStage != Rec::GamePlayStage::NONE) {
        engine::Log::Info("new row ignored: the board is busy");
        return false;
    }
    if (Systems::Brick().GetHighestBrick() >= Components::Board().boardHeight - 1) {
        engine::Log::Info("new row ignored: a brick lies on the top row");
        return false;
    }
    SpawnNewRow();
    return true;
}

void BrickController::StartPass(bool isSpawn) {
    if (!m_Model) {
        m_Model = std::make_shared<Rules::BoardModel>(GameRules());
    }
    LoadModelFromStore(*m_Model);
    m_Model->SetRandom(&RandomHelper::Rules());
    m_Model->Pass(isSpawn, m_Outcome);
    StartOutcome();
}

void BrickController::PrepareContinueClear(const std::vector<int>& rows) {
    if (!m_Model) {
        m_Model = std::make_shared<Rules::BoardModel>(GameRules());
    }
    LoadModelFromStore(*m_Model);
    m_Model->SetRandom(&RandomHelper::Rules());
    m_Model->ClearRows(rows, m_Outcome);
    ++m_Playback;
    m_NewIds.clear();
    m_NextStep = 0;
    m_ClearStep = -1;
    // The continue's marks show at once; their clear plays when the continue asks for it.
    if (!m_Outcome.steps.empty() && m_Outcome.steps[0].kind == Rules::StepKind::Clear) {
        const Rules::Step& step = m_Outcome.steps[0];
        Components::GamePlay().isPlayContinue = true;
        Components::Player().isHaveBrickElectro = step.isHaveBrickElectro;
        for (int i = step.marked.begin; i < step.marked.end; ++i) {
            if (Brick* b = FindBrick(m_Outcome.ids[size_t(i)])) {
                b->isDestroy = true;
            }
        }
    }
}

void BrickController::PlayContinueClear() {
    if (m_Outcome.steps.empty() || m_NextStep != 0) {
        return;
    }
    m_ClearStep = 0;
    m_NextStep = 1;
    const int playback = m_Playback;
    DestroyBricks([this, playback] {
        if (playback == m_Playback) {
            PlayNextStep();
        }
    });
}

// [SECTION] Playback

void BrickController::StartOutcome() {
    ++m_Playback;
    m_NewIds.clear();
    m_NextStep = 0;
    m_ClearStep = -1;
    PlayNextStep();
}

int BrickController::StoreId(int rulesId) const {
    if (rulesId >= 0) {
        return rulesId;
    }
    for (const auto& [from, to] : m_NewIds) {
        if (from == rulesId) {
            return to;
        }
    }
    return 0;
}

Brick* BrickController::FindBrick(int rulesId) const {
    const int id = StoreId(rulesId);
    return id != 0 ? Components::MapBrick().Find(id) : nullptr;
}

void BrickController::PlayNextStep() {
    while (m_NextStep < m_Outcome.steps.size()) {
        const Rules::Step& step = m_Outcome.steps[m_NextStep];
        switch (step.kind) {
        case Rules::StepKind::Glide:
            // The input has glided the brick already.
            ++m_NextStep;
            continue;
        case Rules::StepKind::Settle:
            ++m_NextStep;
            PlaySettle(step);
            return;
        case Rules::StepKind::Clear:
        case Rules::StepKind::Rest:
            // The board's clearing pass takes it (TakePassStep).
            if (m_BoardController != nullptr) {
                m_BoardController->PlayPass();
            }
            return;
        case Rules::StepKind::Push:
            ++m_NextStep;
            PlayPush(step);
            return;
        }
    }
}

const Rules::Step* BrickController::TakePassStep() {
    if (m_NextStep >= m_Outcome.steps.size()) {
        return nullptr;
    }
    const Rules::Step& step = m_Outcome.steps[m_NextStep];
    if (step.kind != Rules::StepKind::Clear && step.kind != Rules::StepKind::Rest) {
        return nullptr;
    }
    if (step.kind == Rules::StepKind::Clear) {
        m_ClearStep = int(m_NextStep);
    }
    ++m_NextStep;
    return &step;
}

void BrickController::PlaySettle(const Rules::Step& step) {
    Rec::GamePlay& play = Components::GamePlay();
    const float duration = m_EffectData ? m_EffectData->FallDuration : 0.0f;
    GridSystem& grid = Systems::Grid();
    engine::Sequence sequence = engine::Tweens::NewSequence();
    for (int i = step.falls.begin; i < step.falls.end; ++i) {
        const Rules::Fall& fall = m_Outcome.falls[size_t(i)];
        Brick* brick = FindBrick(fall.id);
        if (brick == nullptr) {
            continue;
        }
        grid.SetEmptyGrid(*brick);
        brick->row = fall.toRow;
        brick->pos = grid.GetGridPos(*brick);
        brick->playStep = fall.playStep;
        if (brick->transform != nullptr) {
            sequence.Insert(0.0f, engine::Tweens::Move(*brick->transform, At(brick->pos), duration));
        }
    }
    play.playStep = step.playStep;
    const int playback = m_Playback;
    sequence.OnComplete([this, playback] {
        if (playback == m_Playback) {
            PlayNextStep();
        }
    });
}

void BrickController::PlayPush(const Rules::Step& step) {
    Rec::GamePlay& play = Components::GamePlay();
    play.gamePlayStage = Rec::GamePlayStage::MOVING;
    GridSystem& grid = Systems::Grid();
    BrickSystem& bricks = Systems::Brick();
    grid.ResetEmptyGrid();
    ComponentMap<Brick>& map = Components::MapBrick();
    ObjIdArray ids = map.GetArrayObjID();
    engine::Sequence sequence = engine::Tweens::NewSequence();
    play.playStep = step.playStep;
    const float duration = m_EffectData ? m_EffectData->MoveUpDuration : 0.0f;
    const float scale = Components::Board().brickScale;
    for (int id : *ids) {
        Brick* brick = map.Find(id);
        if (brick == nullptr) {
            continue;
        }
        if (brick->row == -1 && brick->transform != nullptr) {
            // z keeps the brick scale rather than 0: a flat transform has no inverse, and the
            // electro effects riding on the brick are re-parented through it.
            brick->transform->SetLocalScale({brick->scaleDefault.x, brick->scaleDefault.y, scale});
            bricks.SetAlphaBrick(brick->sprBrick, bricks.GetBrickSprite(brick->size, brick->color), 1.0f,
                                 kBrickSortingOrder);
        }
        brick->SetActive(true);
        ++brick->row;
        brick->playStep = play.playStep;
        brick->pos = grid.GetGridPos(*brick);
        if (brick->transform != nullptr) {
            sequence.Insert(0.0f, engine::Tweens::Move(*brick->transform, At(brick->pos), duration));
        }
    }
    const int playback = m_Playback;
    const int stepIndex = int(m_NextStep) - 1;
    sequence.OnComplete([this, playback, stepIndex] {
        if (playback == m_Playback) {
            OnPushComplete(stepIndex);
        }
    });
}

void BrickController::OnPushComplete(int stepIndex) {
    const Rules::Step& step = m_Outcome.steps[size_t(stepIndex)];
    ITutorialScript* tutorial = Controllers::Get<ITutorialScript>();
    if (step.source == Rules::RowSource::Tutorial || (tutorial != nullptr && tutorial->IsTutorial())) {
        if (step.source == Rules::RowSource::Tutorial) {
            // The prepared preview row replaces the sub-bricks of the one that just came in.
            if (auto* spawner = Controllers::Get<IBrickSpawner>()) {
                spawner->RecycleSubBricks();
            }
            CreateRow(step, -1, false);
            if (tutorial != nullptr) {
                tutorial->SetCounters(tutorial->TutOrder(), tutorial->CountRowTut2(), step.tutorialRow + 1);
            }
        } else {
            engine::Log::Error(
                engine::Log::Str("tutorial: no prepared row ", tutorial != nullptr ? tutorial->TutIndexData() : -1));
        }
        if (step.isTut2 && tutorial != nullptr) {
            tutorial->Tut2();
        }
    } else {
        IsHaveTut = step.IsHaveTut;
        spawnAfterTut = step.spawnAfterTut;
        if (step.source == Rules::RowSource::Generator) {
            Components::GamePlay().playStep = step.generatedPlayStep;
            if (auto* spawner = Controllers::Get<IBrickSpawner>()) {
                spawner->RecycleSubBricks();
            }
            CreateRow(step, -1, true);
        }
    }
    PlayNextStep();
}

void BrickController::CreateRow(const Rules::Step& step, int row, bool isLoadData) {
    IBrickSpawner* spawner = Controllers::Get<IBrickSpawner>();
    if (spawner == nullptr) {
        return;
    }
    for (int i = step.generated.begin; i < step.generated.end; ++i) {
        const Rules::NewBrick& b = m_Outcome.generated[size_t(i)];
        const int id = spawner->SpawnBrickNew(b.size, b.colStart, row, b.color, isLoadData);
        m_NewIds.emplace_back(b.id, id);
    }
}

// [SECTION] Clearing

void BrickController::SetDestroyRow(int brickInRow) {
    Rec::Player& player = Components::Player();
    ComponentMap<Brick>& map = Components::MapBrick();
    ObjIdArray ids = map.GetArrayObjID();
    for (int id : *ids) {
        Brick* brick = map.Find(id);
        if (brick == nullptr || brick->row != brickInRow) {
            continue;
        }
        brick->isDestroy = true;
        if (brick->isElectroBrick) {
            player.isHaveBrickElectro = true;
            Systems::Brick().DestroyElectroBrick(*brick, true);
        }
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
        if (!isAnyMarked) {
            sequence = engine::Tweens::NewSequence();
            isAnyMarked = true;
        }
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
                shrink.SetEase(engine::Ease::InBack).SetDelay(float(brick->colStart + j) * fx.TimeDelayPerBrick);
                sequence.Insert(0.0f, shrink);
            } else if (fx.EffectType == Rec::EffectType::Spin) {
                sequence.Insert(0.0f, shrink);
                sequence.Insert(0.0f, engine::Tweens::Rotate(t, {0.0f, 0.0f, -360.0f}, fx.TimeDestroyPerBrick));
            }
        }
    }
    if (!isAnyMarked) {
        m_ClearStep = -1;
        if (onComplete) {
            onComplete();
        }
        return;
    }
    sequence.InsertCallback(fx.TimeDelayFall, [this, onComplete = std::move(onComplete)] {
        DestroyBricksEnd();
        if (onComplete) {
            onComplete();
        }
    });
    sequence.InsertCallback(fx.TimeExplose, [this] { ShowExploseFx(); });
}

void BrickController::DestroyBricksEnd() {
    BrickSystem& bricks = Systems::Brick();
    int total = 0;
    if (m_ClearStep >= 0 && size_t(m_ClearStep) < m_Outcome.steps.size()) {
        // The rules scored this clear; the store takes their points brick by brick.
        const Rules::Step& step = m_Outcome.steps[size_t(m_ClearStep)];
        m_ClearStep = -1;
        for (int i = step.removals.begin; i < step.removals.end; ++i) {
            const Rules::Removal& removal = m_Outcome.removals[size_t(i)];
            if (Brick* brick = FindBrick(removal.id)) {
                bricks.RemoveBrick(*brick, removal.points);
                total += removal.points;
            }
        }
    } else {
        // A clear of bricks marked by hand: scored here by the same rule.
        const Rec::Player& player = Components::Player();
        const bool isAddScore = !IsTutorialRunning() && (!IsHaveTut || spawnAfterTut > 1);
        const int ratio = MathHelper::GetRatioScore(player.score, player.testDifficult);
        ComponentMap<Brick>& map = Components::MapBrick();
        ObjIdArray ids = map.GetArrayObjID();
        for (int id : *ids) {
            Brick* brick = map.Find(id);
            if (brick != nullptr && brick->isDestroy) {
                total += bricks.DestroyBrick(*brick, isAddScore, ratio);
            }
        }
    }
    m_LastClearPoints = total;
    // What the clear earned rises from the board while a game is played (after a continue too);
    // the pop-up itself shows nothing for 0.
    if (Components::GamePlay().gameStage == Rec::GameStage::GAME_PLAYING) {
        if (auto* spawner = Controllers::Get<IBrickSpawner>()) {
            spawner->SpawnScoreAdd(total);
        }
    }
    // The header shows the score the clear has just raised (the continue's clear scores too).
    if (auto* ui = Controllers::Get<UIController>()) {
        ui->UpDateScore();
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
        board.isLineExplose[r] = false;
        const engine::GameObject* tmpl = m_PrefabData->expLine;
        engine::GameObject* fx = PrefabHelper::Clone(tmpl);
        if (fx == nullptr) {
            continue;
        }
        const engine::Transform& tt = tmpl->GetTransform();
        const engine::Vec3 tp = tt.Position();
        fx->GetTransform().SetPosition({tp.x, grid.GetGridPos(r, 0, 0).y, tp.z});
        fx->GetTransform().SetRotation(tt.Rotation());
        auto* particle = fx->GetComponent<engine::ParticleSystem>();
        Rec::Effect& effect = Components::MapEffect().AddNew(fx->InstanceId());
        effect.obj = fx;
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
        if (effect == nullptr || (effect->electroBrick != nullptr && !effect->electroBrick->isDestroy)) {
            continue;
        }
        if (effect->particle != nullptr) {
            effect->particle->Clear();
        }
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
