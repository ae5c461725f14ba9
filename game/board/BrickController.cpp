// The playback of the rules' outcomes: the drop's glide, the settle passes, the pushes and the
// continue, each step's store records brought up as its animation reaches them. The clearing
// effects are in BrickControllerClearing.cpp, the game-over effects in BrickControllerGameOver.cpp.
#include "game/board/BrickController.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Tweens.h"
#include "game/board/BoardController.h"
#include "game/board/Systems.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/core/Data/DataRecords.h"
#include "game/core/EventController.h"
#include "game/core/GameHooks.h"

namespace KeloPuzzle {

namespace Rec = KeloPuzzle::Component;

using Component::Brick;

namespace {

constexpr int kBrickSortingOrder = 4;

engine::Vec3 At(engine::Vec2 p) {
    return {p.x, p.y, 0.0f};
}

} // namespace

// [SECTION] Life cycle

BrickController::BrickController() = default;
BrickController::~BrickController() = default;

// The BoardState is a member of this controller, so the pointer registered here is good only as
// long as the controller lives. Code that looks up BoardState gets the same model the playback
// below asks.
void BrickController::LocateController() {
    Controllers::Add<BrickController>(this);
    Controllers::Add<BoardState>(&m_State);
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

// The code in this file that uses these pointers tests them first. Without effect data the settle
// and push tweens get a duration of 0, and without a board controller PlayNextStep leaves a
// clearing step where it is.
void BrickController::BehaviourStart() {
    m_BoardController = Controllers::Get<BoardController>();
    m_PrefabData = Controllers::Get<PrefabsData>();
    m_EffectData = Controllers::Get<EffectData>();
}

// [SECTION] Movements

void BrickController::PlayDrop(Brick& brick, int to) {
    Rules::BoardModel& model = m_State.Model();
    // The move names the rules' brick of this record: where the rules hold it.
    const Rules::Brick* held = m_State.Find(brick.id);
    // When the rules hold no brick under this id, the move names the preview row and the record's
    // own column, so Apply has something to judge and the branches below deal with a refusal.
    const int row = held != nullptr ? held->row : Rules::kPreviewRow;
    const int colStart = held != nullptr ? held->colStart : brick.colStart;
    // The move is row, present start column, wanted start column. A brick held at row 2, column 3
    // and dropped on column 5 asks for {2, 3, 5}; if that is refused, the second try asks for {2,
    // 3, 3}, a move that goes nowhere but still counts.
    if (!model.Apply({row, colStart, to}, m_Outcome)) {
        // Outside the brick's limits: it goes back on its own columns, which the rules allow.
        engine::Log::Info(engine::Log::Str("drop refused: column ", to, " is outside the brick's limits"));
        if (!model.Apply({row, colStart, colStart}, m_Outcome)) {
            // No board brick the rules know of: it goes back in place and the board stays idle.
            engine::Log::Error(engine::Log::Str("drop: no board brick at ", brick.row, ",", brick.colStart));
            // No outcome is started on this path, so no step will end the turn later. The drag and
            // the stage have to be reset here, or the stage would keep its old value and
            // TrySpawnNewRowFromEvent could go on refusing rows.
            Rec::GamePlay& play = Components::GamePlay();
            play.ResetBrickDrag();
            play.gamePlayStage = Rec::GamePlayStage::NONE;
            brick.pos = Systems::Grid().GetGridPos(brick);
            if (brick.transform != nullptr) {
                brick.transform->SetPosition(At(brick.pos));
            }
            return;
        }
    }
    // The counters go out before the playback starts, because the first step can finish inside
    // StartOutcome: a glide whose brick has no record or transform calls OnGlideDone at once.
    WriteMoveCounters(model);
    StartOutcome();
}

void BrickController::CountMoveBack(Brick& brick) {
    Rules::BoardModel& model = m_State.Model();
    const Rules::Brick* held = m_State.Find(brick.id);
    if (held == nullptr) {
        return;
    }
    // A local outcome takes the result, so m_Outcome and the indices that point into it stay as
    // they are. Its steps are dropped; what is kept is the change the move made to the model.
    Rules::Outcome out;
    model.Apply({held->row, held->colStart, held->colStart}, out);
    brick.colStart = held->colStart;
    WriteMoveCounters(model);
}

void BrickController::WriteMoveCounters(const Rules::BoardModel& model) {
    Components::Player().combo = model.combo;
    Rec::GamePlay& play = Components::GamePlay();
    play.playStep = model.playStep;
    play.isPlayContinue = model.isPlayContinue;
}

void BrickController::UpdateNewPos(bool isSpawn) {
    m_State.Model().Settle(isSpawn, m_Outcome);
    StartOutcome();
}

// Nothing is checked here: a caller that can't be sure of an idle board with room on top goes
// through TrySpawnNewRowFromEvent.
void BrickController::SpawnNewRow() {
    m_State.Model().Push(m_Outcome);
    StartOutcome();
}

bool BrickController::TrySpawnNewRowFromEvent() {
    const Rec::GamePlay& play = Components::GamePlay();
    // Both stages must agree: a game is being played and no move is under way. PlayPush sets
    // MOVING, so a second event during a push is turned away here.
    if (play.gameStage != Rec::GameStage::GAME_PLAYING || play.gamePlayStage != Rec::GamePlayStage::NONE) {
        engine::Log::Info("new row ignored: the board is busy");
        return false;
    }
    if (!m_State.Model().CanPush()) {
        engine::Log::Info("new row ignored: a brick lies on the top row");
        return false;
    }
    SpawnNewRow();
    return true;
}

void BrickController::StartPass(bool isSpawn) {
    m_State.Model().Pass(isSpawn, m_Outcome);
    StartOutcome();
}

void BrickController::PrepareContinueClear(const std::vector<int>& rows) {
    m_State.Model().ClearRows(rows, m_Outcome);
    // The same resets as in StartOutcome, but without PlayNextStep. Raising m_Playback silences
    // the callbacks of the outcome before, and m_NextStep staying at 0 is what tells
    // PlayContinueClear that this one has not begun.
    ++m_Playback;
    m_NewIds.clear();
    m_NextStep = 0;
    m_ClearStep = -1;
    // The continue's marks show at once; their clear plays when the continue asks for it.
    if (!m_Outcome.steps.empty() && m_Outcome.steps[0].kind == Rules::StepKind::Clear) {
        const Rules::Step& step = m_Outcome.steps[0];
        Components::GamePlay().isPlayContinue = true;
        Components::Player().isHaveBrickElectro = step.isHaveBrickElectro;
        // The range is half open and indexes the outcome's shared id list: begin 2 and end 5 name
        // ids[2], ids[3] and ids[4].
        for (int i = step.marked.begin; i < step.marked.end; ++i) {
            if (Brick* b = FindBrick(m_Outcome.ids[size_t(i)])) {
                b->isDestroy = true;
            }
        }
    }
}

void BrickController::PlayContinueClear() {
    // A second call finds m_NextStep already at 1 and does nothing, so the prepared clear can't be
    // played twice.
    if (m_Outcome.steps.empty() || m_NextStep != 0) {
        return;
    }
    // Both indices are set before DestroyBricks, which runs its callback at once when nothing is
    // marked. The callback must find step 1 next, and DestroyBricksEnd needs index 0 to find the
    // points of this clear.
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

// Ids from 0 up are the same in the rules and the store. Negative ones stand for bricks made
// during this outcome and are translated through the pairs CreateRow collects: with the pair (-1,
// 57), -1 gives 57, while an unknown -2 gives 0, which FindBrick takes as no brick.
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

// Starts one step per call and returns; the step's end calls back in here. The index moves on
// before the handler runs, because a handler may finish at once and re-enter, and because the
// handlers work out their own index as m_NextStep - 1. For Clear and Rest it stays put until
// TakePassStep takes the step.
void BrickController::PlayNextStep() {
    while (m_NextStep < m_Outcome.steps.size()) {
        const Rules::Step& step = m_Outcome.steps[m_NextStep];
        switch (step.kind) {
        case Rules::StepKind::Glide:
            ++m_NextStep;
            PlayGlide(step);
            return;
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
    // Only a Clear has removals to score, so a Rest leaves m_ClearStep alone. DestroyBricksEnd
    // uses the index later, when m_NextStep has already moved past it.
    if (step.kind == Rules::StepKind::Clear) {
        m_ClearStep = int(m_NextStep);
    }
    ++m_NextStep;
    // The pointer leads into m_Outcome.steps, so it must not be kept once a new outcome is
    // computed.
    return &step;
}

void BrickController::PlayGlide(const Rules::Step& step) {
    Brick* brick = FindBrick(step.brickId);
    // PlayNextStep has already counted this step, so with m_NextStep at 1 the glide is step 0. The
    // callback carries the index and looks the step up again when it runs.
    const int stepIndex = int(m_NextStep) - 1;
    if (brick == nullptr || brick->transform == nullptr) {
        OnGlideDone(stepIndex);
        return;
    }
    // The record takes its new column before the tween starts, since GetGridPos works out the
    // target from the record. The store is therefore ahead of the picture while the brick glides.
    brick->colStart = step.toCol;
    brick->pos = Systems::Grid().GetGridPos(*brick);
    const int playback = m_Playback;
    engine::Tweens::Move(*brick->transform, At(brick->pos), kReleaseGlideDuration)
        .OnComplete([this, playback, stepIndex] {
            // If another outcome started during the glide, m_Playback has moved on, say from 4 to
            // 5, and this end is ignored. Without the test it would push the new outcome forward
            // by a step.
            if (playback == m_Playback) {
                OnGlideDone(stepIndex);
            }
        });
}

void BrickController::OnGlideDone(int stepIndex) {
    const Rules::Step& step = m_Outcome.steps[size_t(stepIndex)];
    Rec::GamePlay& play = Components::GamePlay();
    play.ResetBrickDrag();
    IHintRequests* hint = Controllers::Get<IHintRequests>();
    // Changed columns mean the outcome goes on, and any hint shown is out of date. A move from 3
    // to 3 takes the other path, which frees the stage and asks for a hint again.
    if (step.fromCol != step.toCol) {
        PlayNextStep();
        if (hint != nullptr) {
            hint->StopShowingHint();
        }
        return;
    }
    // Back on its own columns: the move counted, and nothing falls.
    play.gamePlayStage = Rec::GamePlayStage::NONE;
    if (hint != nullptr) {
        hint->CalculateAndShowHint();
    }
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
        // This call is given the brick itself, so it has to come while the record still names the
        // old row. The position below, in turn, needs the new row.
        grid.SetEmptyGrid(*brick);
        brick->row = fall.toRow;
        brick->pos = grid.GetGridPos(*brick);
        brick->playStep = fall.playStep;
        if (brick->transform != nullptr) {
            // All falls are inserted at time 0 with the same duration, so a brick falling one row
            // and one falling five land together, and a single callback ends the step.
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
    // The grid is reset as a whole before the lifts, so the loop below needs no SetEmptyGrid for
    // single bricks as PlaySettle does.
    grid.ResetEmptyGrid();
    engine::Sequence sequence = engine::Tweens::NewSequence();
    play.playStep = step.playStep;
    const float duration = m_EffectData ? m_EffectData->MoveUpDuration : 0.0f;
    const float scale = Components::Board().brickScale;
    for (int i = step.lifts.begin; i < step.lifts.end; ++i) {
        const Rules::Fall& lift = m_Outcome.falls[size_t(i)];
        Brick* brick = FindBrick(lift.id);
        if (brick == nullptr) {
            continue;
        }
        // A lift from the preview row is a brick coming into play: it gets its full scale and an
        // opaque sprite before it moves. Bricks already on the board keep their look.
        if (lift.fromRow == Rules::kPreviewRow && brick->transform != nullptr) {
            // z keeps the brick scale rather than 0: a flat transform has no inverse, and the
            // electro effects riding on the brick are re-parented through it.
            brick->transform->SetLocalScale({brick->scaleDefault.x, brick->scaleDefault.y, scale});
            bricks.SetAlphaBrick(brick->sprBrick, bricks.GetBrickSprite(brick->size, brick->color), 1.0f,
                                 kBrickSortingOrder);
        }
        brick->SetActive(true);
        brick->row = lift.toRow;
        brick->playStep = lift.playStep;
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
    // Decides where the next preview row comes from. A prepared tutorial row is used as it comes;
    // a running tutorial without one gets a log line and no row; outside the tutorial the
    // generator's row is used when the step has one.
    if (step.source == Rules::RowSource::Tutorial || (tutorial != nullptr && tutorial->IsTutorial())) {
        if (step.source == Rules::RowSource::Tutorial) {
            // The prepared preview row replaces the sub-bricks of the one that just came in.
            if (auto* spawner = Controllers::Get<IBrickSpawner>()) {
                spawner->RecycleSubBricks();
            }
            CreateRow(step, -1, false);
            if (tutorial != nullptr) {
                // The first two counters are passed back as they were read; the third moves past
                // the row just used, so after row 3 it becomes 4.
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
        m_State.SetPointsLock(step.IsHaveTut, step.spawnAfterTut);
        if (step.source == Rules::RowSource::Generator) {
            // Replaces the step count PlayPush wrote, and must be in place before CreateRow makes
            // the bricks of the generated row.
            Components::GamePlay().playStep = step.generatedPlayStep;
            if (auto* spawner = Controllers::Get<IBrickSpawner>()) {
                spawner->RecycleSubBricks();
            }
            CreateRow(step, -1, true);
        }
    }
    // Comes last, because the steps that follow may name the new bricks by their negative ids,
    // which FindBrick can resolve only after CreateRow has recorded them.
    PlayNextStep();
}

void BrickController::CreateRow(const Rules::Step& step, int row, bool isLoadData) {
    IBrickSpawner* spawner = Controllers::Get<IBrickSpawner>();
    if (spawner == nullptr) {
        return;
    }
    std::vector<std::pair<int, int>> made;
    for (int i = step.generated.begin; i < step.generated.end; ++i) {
        const Rules::NewBrick& b = m_Outcome.generated[size_t(i)];
        const int id = spawner->MakeBrickObject(b.size, b.colStart, row, b.color, isLoadData);
        // The pair is kept twice: m_NewIds gathers the pairs of all rows made in this outcome for
        // the rest of its playback, while the local list holds this row alone, for the board state
        // to adopt.
        m_NewIds.emplace_back(b.id, id);
        made.emplace_back(b.id, id);
    }
    m_State.Adopt(made);
}

} // namespace KeloPuzzle
