// Board set-up and layout, the clearing loop, and the warning.
#include "game/board/BoardController.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "game/board/BrickController.h"
#include "game/board/Systems.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/core/Data/DataRecords.h"
#include "game/core/GameHooks.h"
#include "game/core/RandomHelper.h"

namespace KeloPuzzle {

namespace Rec = KeloPuzzle::Component;

namespace {

// A null rectangle, or one whose object carries no fitter, is passed over, so each of the four
// layout rectangles is optional here.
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

// The fitters run a second time here, before the routine starts, so the rectangles are current
// when the routine later measures them.
void BoardController::BehaviourStart() {
    BehaviourAwake();
    StartRoutine(SetUpBoard());
}

// Waits for the end of the frame, then fills the Board record from the data and the scene's
// rectangles. m_BrickController is fetched here, so the clearing methods, which test it for null,
// do nothing until this routine has got past its wait.
engine::Routine BoardController::SetUpBoard() {
    co_await engine::EndOfFrame{};
    m_BrickController = Controllers::Get<BrickController>();

    Rec::Board& board = Components::Board();
    const BoardData* data = Controllers::Get<BoardData>();
    board.boardWidth = data ? data->width : 0;
    board.boardHeight = data ? data->height : 0;
    board.boardTrans = m_BoardParent;
    // The height comes first, so the two-dimensional arrays are indexed (row, column). They must
    // be sized before FixPlayArea, which writes into them.
    board.gridOnBoard = BoardArray2D<Rec::Grid*>(board.boardHeight, board.boardWidth, nullptr);
    board.posGrid = BoardArray2D<engine::Vec2>(board.boardHeight, board.boardWidth);
    board.posSubBrick = BoardArray<engine::Vec2>(board.boardWidth);
    board.posSubBrickBot = BoardArray<engine::Vec2>(board.boardWidth);
    board.isLineExplose = BoardArray<bool>(board.boardHeight, false);
    board.objHighLight = m_ObjHighLight;
    FixPlayArea();
    SetWarning(false);
    // Set last, so that IsSetUp() turns true only after the layout has been computed.
    m_IsSetUp = true;
}

// Turns the play area's interface size into world units and derives the cell geometry from it. It
// reads boardWidth and boardHeight, so they must be stored first. Without a play area the geometry
// is left as it was.
void BoardController::FixPlayArea() {
    Rec::Board& board = Components::Board();
    if (m_RectPlayArea == nullptr) {
        return;
    }
    const engine::UIRect* parent = m_RectPlayArea->ParentRect();
    const engine::Vec2 P = parent ? parent->Size() : engine::Vec2{};
    const engine::Vec2 A = m_RectPlayArea->Size();
    const engine::Vec3 s = m_RectPlayArea->GetTransform().LocalScale();

    const IBoardView* view = Controllers::Get<IBoardView>();
    const float camWidth = view != nullptr ? view->CameraWidth() : 0.0f;
    const float camHeight = view != nullptr ? view->CameraHeight() : 0.0f;
    // The area's share of its parent, times the camera's extent, times the local scale. An area
    // 900 wide in a parent 1080 wide, seen by a camera 10.8 wide at scale 1, gives 900 * 10.8 /
    // 1080 = 9.
    board.boardSize.x = A.x * camWidth / P.x * s.x;
    board.boardSize.y = A.y * camHeight / P.y * s.y;
    board.boardPos = WorldXY(m_RectPlayArea->GetTransform());
    board.gridSize = {board.boardSize.x / float(board.boardWidth), board.boardSize.y / float(board.boardHeight)};
    // The corner with the smallest x and y, because boardPos is used as the middle of the area.
    board.offset = board.boardPos - board.boardSize * 0.5f;
    board.halfGridSize = board.gridSize * 0.5f;
    board.brickScale = s.x;
    for (int i = 0; i < board.boardHeight; ++i) {
        for (int j = 0; j < board.boardWidth; ++j) {
            // The centre of a cell, row 0 having the smallest y. With an offset of -4 and a grid
            // size of 1, column 2 lies at -4 + 2 + 0.5 = -1.5.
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
    if (auto* spawner = Controllers::Get<IBrickSpawner>()) {
        spawner->SpawnBoard(m_BoardParent);
    }
}

// [SECTION] Warning

void BoardController::SetWarning(bool isActive) {
    // The test is on the object's active state, not on m_IsWarning. Asking again for a visible
    // warning therefore returns here and does not restart its blink.
    if (m_Warning == nullptr || m_Warning->Object().ActiveSelf() == isActive) {
        return;
    }
    m_IsWarning = isActive;
    alphaColor = 0.0f;
    m_Warning->Tint = engine::Color{1.0f, 0.0f, 0.0f, 0.0f};
    // Each change of state starts the blink afresh, transparent and rising, so a warning fades in
    // instead of resuming at an old alpha.
    m_IsUp = true;
    m_Warning->Object().SetActive(isActive);
    colorWarning.a = 0.0f;
    m_Warning->Tint = colorWarning;
}

// Moves the alpha up and down between 0 and 0.5 by the frame time, so a full blink takes about one
// second.
void BoardController::BehaviourUpdate(float deltaTime) {
    if (!m_IsWarning || m_Warning == nullptr) {
        return;
    }
    alphaColor += m_IsUp ? deltaTime : -deltaTime;
    // The direction comes from the bound that was passed and is not toggled. From 0.48, a frame of
    // 0.04 gives 0.52 and turns the blink downward; if a short frame then only reaches 0.51, it
    // still goes down. The alpha can overshoot a bound by up to one frame's time.
    if (alphaColor >= 0.5f || alphaColor <= 0.0f) {
        m_IsUp = alphaColor <= 0.0f;
    }
    colorWarning.a = alphaColor;
    m_Warning->Tint = colorWarning;
}

// The condition matches the one in BehaviourUpdate, so the horizon is blocked exactly while the
// blink has work to do. Change the two together.
void BoardController::BehaviourQuietUntil(engine::QuietHorizon& horizon) const {
    if (m_IsWarning && m_Warning != nullptr) {
        horizon.Block(); // the blink adds up frame times
    }
}

// [SECTION] Clearing loop

void BoardController::CalculatorDestroy(bool isSpawn) {
    if (m_BrickController != nullptr) {
        m_BrickController->StartPass(isSpawn);
    }
}

void BoardController::ContinueGame() {
    Components::GamePlay().gamePlayStage = Rec::GamePlayStage::CALCULATOR;
    StartRoutine(DestroyRandomNRow(kContinueRows));
}

// Picks the rows from the rules model, has the brick controller prepare them, and starts the clear
// one frame later.
engine::Routine BoardController::DestroyRandomNRow(int num) {
    Rec::GamePlay& play = Components::GamePlay();
    play.isPlayContinue = true;
    if (m_BrickController == nullptr) {
        co_return;
    }
    const std::vector<int> rows = m_BrickController->State().Model().ContinueRows(num, RandomHelper::Rules());
    std::string listed;
    for (int r : rows) {
        if (!listed.empty()) {
            listed += ' ';
        }
        listed += std::to_string(r);
    }
    engine::Log::Info("continue: clearing rows " + listed);
    m_BrickController->PrepareContinueClear(rows);
    IBoardView* view = Controllers::Get<IBoardView>();
    if (view != nullptr && Components::Player().isHaveBrickElectro) {
        view->OnLightning();
    }
    // Taken before the wait and compared after it: a different number means the playback has
    // changed meanwhile, and this routine must then leave the board alone.
    const int playback = m_BrickController->Playback();
    co_await engine::NextFrame{};
    if (playback != m_BrickController->Playback()) {
        co_return;
    }
    if (view != nullptr) {
        view->OnContinueClear();
    }
    m_BrickController->PlayContinueClear();
}

void BoardController::PlayPass() {
    StartRoutine(CalculatorDestroyDeLay());
}

// Plays one step of the outcome: marks the records it touches, waits for the effects, then has the
// bricks destroyed. The callback leads to OnRowsCleared for a clear step, which asks for the next
// step, and to OnBoardAtRest for other steps.
engine::Routine BoardController::CalculatorDestroyDeLay() {
    const Rules::Step* taken = m_BrickController != nullptr ? m_BrickController->TakePassStep() : nullptr;
    if (taken == nullptr) {
        co_return;
    }
    // A copy, because the step is used after the waits and inside the callbacks. The reference to
    // the outcome below is read only before the first wait.
    const Rules::Step step = *taken;
    const int playback = m_BrickController->Playback();
    const Rules::Outcome& out = m_BrickController->CurrentOutcome();
    Rec::Board& board = Components::Board();
    Rec::Player& player = Components::Player();
    const EffectData* effects = Controllers::Get<EffectData>();
    // Cleared at the start of the pass, since the choice of wait further down reads it as this
    // step's own flag.
    player.isHaveBrickElectro = false;
    const bool isHaveChange = step.kind == Rules::StepKind::Clear;
    if (isHaveChange) {
        // The step holds half-open ranges into lists shared by the whole outcome. A range from 2
        // to 4 marks the rows stored at out.rows[2] and out.rows[3].
        for (int i = step.fullRows.begin; i < step.fullRows.end; ++i) {
            board.isLineExplose[out.rows[size_t(i)]] = true;
        }
        ComponentMap<Rec::Brick>& map = Components::MapBrick();
        for (int i = step.marked.begin; i < step.marked.end; ++i) {
            // The outcome's ids go through StoreId before the lookup, and one with no record in
            // the store is skipped.
            if (Rec::Brick* b = map.Find(m_BrickController->StoreId(out.ids[size_t(i)]))) {
                b->isDestroy = true;
            }
        }
        if (step.isHaveBrickElectro) {
            player.isHaveBrickElectro = true;
            if (auto* view = Controllers::Get<IBoardView>()) {
                view->OnLightning();
            }
        }
        for (int i = step.lightnings.begin; i < step.lightnings.end; ++i) {
            if (const Rec::Brick* b = map.Find(m_BrickController->StoreId(out.ids[size_t(i)]))) {
                m_BrickController->AddHighligh(*b);
            }
        }
        player.combo = step.combo;
    }
    // The warning goes off on each pass; OnBoardAtRest turns it on again if the step still calls
    // for it.
    SetWarning(false);

    // Lightning takes precedence and waits its own duration. Otherwise a clear, or a step with
    // nothing in the destroy map, waits one frame, and a step with entries left there waits for
    // the explosion. Without an EffectData record the timed waits are zero seconds.
    if (player.isHaveBrickElectro) {
        co_await engine::Seconds{effects ? effects->ElectroDuration : 0.0f};
    } else if (isHaveChange || Components::MapDestroy().Count() == 0) {
        co_await engine::NextFrame{};
    } else {
        co_await engine::Seconds{effects ? effects->ExploseDuration : 0.0f};
    }
    if (playback != m_BrickController->Playback()) {
        co_return;
    }
    if (player.isHaveBrickElectro) {
        m_BrickController->ClearEffect();
    }
    if (isHaveChange) {
        // This is a second wait, so the playback number has to be checked again after it.
        co_await engine::Seconds{kPauseBeforeClear};
        if (playback != m_BrickController->Playback()) {
            co_return;
        }
    }
    BrickController* bricks = m_BrickController;
    if (isHaveChange) {
        // The lambda carries its own step and playback number, and compares the number once more
        // when it is called, so a callback from an abandoned playback has no effect.
        bricks->DestroyBricks([this, step, playback, bricks] {
            if (playback == bricks->Playback()) {
                OnRowsCleared(step);
            }
        });
    } else {
        bricks->DestroyBricks([this, step, playback, bricks] {
            if (playback == bricks->Playback()) {
                OnBoardAtRest(step);
            }
        });
    }
}

// The observer, the combo sprite and the view are told before PlayNextStep, so they hear of this
// pass before the next step is asked for. The score is passed on after it, taken from this step
// and not from the player record.
void BoardController::OnRowsCleared(const Rules::Step& step) {
    if (onRowsCleared) {
        onRowsCleared(step);
    }
    if (step.isCombo) {
        if (auto* spawner = Controllers::Get<IBrickSpawner>()) {
            spawner->SpawnSpriteCombo(step.combo);
        }
    }
    if (auto* view = Controllers::Get<IBoardView>()) {
        view->OnRowsCleared(step.combo, step.isCombo);
    }
    m_BrickController->PlayNextStep();
    if (auto* flow = Controllers::Get<IGameFlow>()) {
        flow->OnScoreReached(step.score);
    }
    ITutorialScript* tutorial = Controllers::Get<ITutorialScript>();
    if (tutorial != nullptr && tutorial->IsTutorial() && step.isTutorialStep2) {
        tutorial->SetCounters(2, tutorial->CountRowTut2(), tutorial->TutIndexData());
    }
}

// The stage returns to NONE first, so the game flow, the hint, the tutorial and the observer are
// called with the board already at rest.
void BoardController::OnBoardAtRest(const Rules::Step& step) {
    m_BrickController->ClearEffect();
    Components::GamePlay().gamePlayStage = Rec::GamePlayStage::NONE;
    // A game over ends the loop here: no warning, hint, tutorial update or further push follows,
    // though the observer is still called.
    if (step.isGameOver) {
        if (auto* flow = Controllers::Get<IGameFlow>()) {
            flow->HandleGameOver();
        }
        if (onBoardAtRest) {
            onBoardAtRest(step);
        }
        return;
    }
    if (step.isWarning) {
        SetWarning(true);
    }
    if (step.isHint) {
        if (auto* hint = Controllers::Get<IHintRequests>()) {
            hint->CalculateAndShowHint();
        }
    }
    if (ITutorialScript* tutorial = Controllers::Get<ITutorialScript>();
        tutorial != nullptr && tutorial->IsTutorial()) {
        tutorial->SetCounters(tutorial->TutOrder(), step.countRowTut2, tutorial->TutIndexData());
        if (step.isDoneTutorial) {
            tutorial->DoneTutorial();
        }
    }
    if (onBoardAtRest) {
        onBoardAtRest(step);
    }
    // Kept last, so the observer sees the rest point before the push begins.
    if (step.pushes > 0) {
        m_BrickController->PlayNextStep();
    }
}

} // namespace KeloPuzzle
