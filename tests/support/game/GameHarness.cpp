// The headless game scene for tests.
#include "tests/support/game/GameHarness.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/loop/SceneManager.h"
#include "engine/scene/Scene.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "game/board/BoardController.h"
#include "game/board/BrickController.h"
#include "game/board/Systems.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/core/RandomHelper.h"
#include "game/hint/HintController.h"
#include "game/hint/HintControllerTestAccess.h"
#include "game/persistence/SaveGameData.h"
#include "game/persistence/SecurePlayerPrefsModule.h"
#include "game/scenes/GameScenes.h"
#include "game/services/ServicesManager.h"
#include "game/spawn/SpawnController.h"
#include "game/tutorial/TutorialController.h"
#include "game/tutorial/TutorialControllerTestAccess.h"
#include "tests/support/game/GameReset.h"

namespace KeloPuzzle::testing {

namespace {
// Boots the game scene for a test and drives it frame by frame. The constructor makes the engine,
// resets the process-wide state, loads the data, writes the preferences the scene will read, then
// loads the scene and steps one frame. After that the methods act through the Components and
// Controllers registries, which are process-wide, so a second harness resets the state under a
// first one still alive. Moves and settles just start work; RunUntilRest steps until IsAtRest says
// it is over. This slot holds a services tweak until the next constructor takes it.
std::function<void(ServicesConfig&)>& NextServices() {
    static std::function<void(ServicesConfig&)> tweak;
    return tweak;
}
} // namespace

void GameHarness::TweakNextServices(std::function<void(ServicesConfig&)> tweak) {
    NextServices() = std::move(tweak);
}

// The engine comes first because the reset opens the store in its data folder, and the preferences
// are written after the reset so that they land in that store.
GameHarness::GameHarness(Options options) {
    m_Engine = std::make_unique<engine::testing::EngineHarness>(options.Seed);
    ResetGameState(m_Engine->DataDir());
    RandomHelper::SetSource(nullptr);
    m_Data = LoadGameDataFiles(DefaultAssetsDir());
    // The tweak runs before m_Data is copied into the launch, so Data() and the scene see the same
    // values.
    if (options.TweakData) {
        options.TweakData(m_Data);
    }
    auto launch = std::make_shared<GameLaunch>();
    launch->AssetsDir = DefaultAssetsDir();
    launch->Data = m_Data;
    // The exchange empties the slot, so a tweak reaches one harness and the next starts from
    // default services again.
    if (auto tweak = std::exchange(NextServices(), nullptr)) {
        tweak(launch->Services);
    }
    // The tutorial is done unless a test asks for it; without an opening board the game start
    // resumes a saved game of one preview brick, which is taken away at once, and the test lays out
    // its own bricks. (A saved game without a preview row is refused.)
    // Written through a module of its own: asking the service layer now would make a singleton
    // before the scene builds the real one.
    SecurePlayerPrefsModule secure{nullptr};
    if (!options.Tutorial) {
        secure.SetInt(m_Data.Strings.keyTutorial, 1);
    }
    if (!options.OpeningBoard) {
        // BrickSave takes size, row, colStart, color, so this is a brick of size 3 in the preview
        // row (-1) at column 0.
        secure.SetObject(m_Data.Strings.keySaveGame, SaveGameData{0, 0, 0, {BrickSave{3, -1, 0, 0}}});
    }
    // Kept so that Relaunch builds the scene from the same data and services, tweaks included.
    m_Launch = launch;
    engine::SceneManager::Get().Register(kMainGameSceneName, [launch] { return CreateMainGameSceneBuilder(launch); });
    if (!engine::SceneManager::Get().LoadScene(kMainGameSceneName)) {
        throw std::runtime_error("the game scene could not be loaded");
    }
    // The board is set up at the end of this frame, so the placeholder brick can't be removed any
    // earlier.
    Step();
    if (!options.OpeningBoard) {
        Systems::Brick().RemoveAllbrick();
        SpawnCtl().RecycleSubBricks();
    }
}

// Unlike the constructor, this writes no preferences and removes no bricks: the scene opens on
// what the store holds. Brick pointers and controller references taken before the call must be
// fetched again.
void GameHarness::Relaunch() {
    // The old process ends first: its singletons go with it, and the new launch finds none.
    m_Engine->GetEngine().SetActiveScene(std::make_unique<engine::Scene>("Empty"));
    ResetGameState(m_Engine->DataDir());
    RandomHelper::SetSource(nullptr);
    std::shared_ptr<const GameLaunch> launch = m_Launch;
    engine::SceneManager::Get().Register(kMainGameSceneName, [launch] { return CreateMainGameSceneBuilder(launch); });
    if (!engine::SceneManager::Get().LoadScene(kMainGameSceneName)) {
        throw std::runtime_error("the game scene could not be loaded");
    }
    Step();
}

GameHarness::~GameHarness() {
    RandomHelper::SetSource(nullptr);
}

int GameHarness::IdleWork() const {
    // A hint waiting, searching or on show, and the tutorial's hand, run on an idle board.
    int work = 0;
    // A controller that is not registered adds nothing to the count.
    if (const auto* hint = Controllers::Get<HintController>()) {
        work += HintControllerTestAccess::RunningWork(*hint);
    }
    if (const auto* tutorial = Controllers::Get<TutorialController>()) {
        work += TutorialControllerTestAccess::HandTween(*tutorial).IsActive() ? 1 : 0;
    }
    return work;
}

// Compares counts, not identities: with two tweens and one routine running and an IdleWork of 1, 3
// differs from 1 and the board is still busy.
bool GameHarness::IsAtRest() const {
    const Component::GamePlay& play = Components::GamePlay();
    return play.gameStage != Component::GameStage::GAME_INIT && play.gamePlayStage == Component::GamePlayStage::NONE &&
           engine::Tweens::Manager().ActiveCount() + int(m_Engine->GetEngine().Routines().RunningCount()) == IdleWork();
}

void GameHarness::Settle(bool isSpawn) {
    // Leaving stage NONE first makes IsAtRest false at once, even if the pass has not started a
    // tween yet.
    Components::GamePlay().gamePlayStage = Component::GamePlayStage::CALCULATOR;
    BrickCtl().UpdateNewPos(isSpawn);
}

bool GameHarness::RunUntilRest(float maxSeconds, float dt) {
    // The limit is game time, so it does not depend on how fast the test machine runs.
    const double end = m_Engine->GetEngine().Time().Time + double(maxSeconds);
    // One frame first: a move or push asked for just now has not started its tweens yet.
    do {
        Step(1, dt);
    } while (!IsAtRest() && m_Engine->GetEngine().Time().Time < end);
    // Asked again because the loop also ends when time runs out. With maxSeconds 0 one frame is
    // still stepped.
    return IsAtRest();
}

bool GameHarness::BuildBoard(const std::vector<BrickSpec>& bricks) {
    std::vector<BrickSave> saves;
    for (const BrickSpec& b : bricks) {
        // Row and column swap places here: BrickSpec {2, 1, 0, 3} has column 1 and row 0, and
        // becomes BrickSave {2, 0, 1, 3}.
        saves.push_back({b.size, b.row, b.colStart, b.color});
    }
    return SpawnCtl().SpawnBrickData(saves);
}

std::vector<BrickSpec> GameHarness::Bricks() const {
    std::vector<BrickSpec> out;
    ComponentMap<Component::Brick>& map = Components::MapBrick();
    for (int id : *map.GetArrayObjID()) {
        const Component::Brick& b = map.Get(id);
        out.push_back({b.size, b.colStart, b.row, b.color});
    }
    // Sorting makes the result independent of the store's id order, so tests can compare whole
    // lists. Preview bricks, at row -1, come before those of row 0.
    std::sort(out.begin(), out.end(), [](const BrickSpec& a, const BrickSpec& b) {
        return a.row != b.row ? a.row < b.row : a.colStart < b.colStart;
    });
    return out;
}

std::vector<BrickSpec> GameHarness::Row(int row) const {
    std::vector<BrickSpec> out;
    for (const BrickSpec& b : Bricks()) {
        if (b.row == row) {
            out.push_back(b);
        }
    }
    return out;
}

// The pointer leads to the game's own component, not a copy as in Bricks(), so writing through it
// changes the game.
Component::Brick* GameHarness::BrickAt(int row, int col) const {
    ComponentMap<Component::Brick>& map = Components::MapBrick();
    for (int id : *map.GetArrayObjID()) {
        Component::Brick& b = map.Get(id);
        if (b.row == row && col >= b.colStart && col <= b.colStart + b.size) {
            return &b;
        }
    }
    return nullptr;
}

std::string GameHarness::GridText() const {
    const Component::Board& board = Components::Board();
    std::string text;
    for (int r = board.boardHeight - 1; r >= 0; --r) {
        for (int c = 0; c < board.boardWidth; ++c) {
            // Reads the cells' own isEmpty flags rather than the bricks, so it shows what the
            // board believes is occupied. A missing cell prints as empty. With two rows of three
            // cells and just row 0, column 0 taken, the text is "..." and then "#..".
            const Component::Grid* g = board.gridOnBoard(r, c);
            text += g != nullptr && !g->isEmpty ? '#' : '.';
        }
        text += '\n';
    }
    return text;
}

engine::Vec2 GameHarness::BrickCenter(int row, int col) const {
    Component::Brick* b = BrickAt(row, col);
    if (b == nullptr || b->transform == nullptr) {
        throw std::logic_error("no brick covers that cell");
    }
    return b->transform->Position().XY();
}

bool GameHarness::DropBrickWithMarkerAt(int row, int col, float markerX) {
    const Component::GamePlay& play = Components::GamePlay();
    Component::Brick* brick = BrickAt(row, col);
    // Refused before any pointer event is sent, so a false from here leaves the game untouched.
    if (brick == nullptr || brick->transform == nullptr || brick->posColStart == nullptr ||
        play.gameStage != Component::GameStage::GAME_PLAYING || play.gamePlayStage != Component::GamePlayStage::NONE) {
        return false;
    }
    // Through the real input: press on the brick, drag so its marker lands on markerX (a frame of
    // 0.05 s or more takes the brick all the way to the pointer), release.
    const engine::Vec2 from = brick->transform->Position().XY();
    PressAt(from);
    Step();
    // The press may not have picked up a brick; the pointer is then released so that it isn't left
    // down for the next call.
    if (play.gamePlayStage != Component::GamePlayStage::DRAGING || play.brickDraging == nullptr) {
        ReleaseAt(from);
        Step();
        return false;
    }
    Component::Brick& dragged = *play.brickDraging;
    // Measured after the press frame, so any shift from picking the brick up is counted. With the
    // brick at x 2.0 and its marker at 1.5 the offset is -0.5; for markerX 4.0 the pointer moves
    // by 4.0 + 0.5 - 2.0 = 2.5, which carries the marker to 4.0.
    const float markerOffset = dragged.posColStart->Position().x - dragged.transform->Position().x;
    const engine::Vec2 to{from.x + (markerX - markerOffset - dragged.transform->Position().x), from.y};
    MoveTo(to);
    Step(1, 0.05f);
    ReleaseAt(to);
    Step();
    // True means the brick was picked up and released; where it lands is up to the game's drag
    // limits and snapping.
    return true;
}

bool GameHarness::MoveBrick(int row, int col, int toColStart) {
    const Component::Board& board = Components::Board();
    if (toColStart < 0 || toColStart >= board.boardWidth) {
        return false;
    }
    // The preview row is -1, so it borrows row 0's cell; the x of the column is the one part used.
    return DropBrickWithMarkerAt(row, col, board.posGrid(std::max(row, 0), toColStart).x);
}

// Sends the gesture without asking whether the board is idle, so tests can also try drags the game
// should ignore. Columns may be negative or fractional: -1.5 with cells 0.8 wide drags 1.2 to the
// left.
void GameHarness::DragBrick(int row, int col, float columns, int steps) {
    const engine::Vec2 from = BrickCenter(row, col);
    const engine::Vec2 to{from.x + columns * Components::Board().gridSize.x, from.y};
    m_Engine->Drag(from, to, steps);
}

// These three look the controller up afresh at each call, so they stay right after Relaunch. The
// scene must have registered it, as the result is dereferenced directly.
BoardController& GameHarness::BoardCtl() const {
    return *Controllers::Get<BoardController>();
}
BrickController& GameHarness::BrickCtl() const {
    return *Controllers::Get<BrickController>();
}
SpawnController& GameHarness::SpawnCtl() const {
    return *Controllers::Get<SpawnController>();
}

const GameLaunch& ShippedLaunch() {
    // Built on the first call and then shared as const. The harness loads its own data instead,
    // because TweakData changes it, and it doesn't read services.json as this does.
    static const GameLaunch launch = [] {
        engine::Log::SetQuiet(true);
        GameLaunch l;
        l.AssetsDir = DefaultAssetsDir();
        l.Data = LoadGameDataFiles(l.AssetsDir);
        l.Services = LoadServicesConfig(l.AssetsDir / "services.json");
        return l;
    }();
    return launch;
}

} // namespace KeloPuzzle::testing
