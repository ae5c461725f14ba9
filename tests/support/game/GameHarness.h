// Boots the real "MainGame" scene headless with a seed and a temporary data folder, and offers the
// verbs game tests use: step frames, run to rest, lay out a board from a list of bricks, pointer
// verbs on bricks or world points, and reads of the component store.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "game/core/Component/Records.h"
#include "game/core/Data/GameDataFiles.h"
#include "game/persistence/BrickSave.h"
#include "game/services/ServicesConfig.h"
#include "tests/support/engine/EngineHarness.h"

namespace KeloPuzzle {
struct GameLaunch;
class BoardController;
class BrickController;
class SpawnController;
} // namespace KeloPuzzle

namespace KeloPuzzle::testing {

/// A brick as a test writes it: { size, colStart, row, color }.
struct BrickSpec {
    int size = 0;
    int colStart = 0;
    int row = 0;
    int color = 0;
    bool operator==(const BrickSpec&) const = default;
};

class GameHarness {
public:
    struct Options {
        uint64_t Seed = 1;
        /// True: the scene opens on a new game's opening board. False: only the cells are built,
        /// and the test lays out its own board (BuildBoard).
        bool OpeningBoard = true;
        /// Changes to the shipped data files before the scene is built (timings, thresholds...).
        std::function<void(GameDataFiles&)> TweakData;
        /// True: the store says the tutorial was never finished, so the first game is the tutorial.
        bool Tutorial = false;
    };

    /// Boots the scene and runs its first frame (the board's set-up happens at its end).
    explicit GameHarness(Options options);
    explicit GameHarness(uint64_t seed = 1) : GameHarness(Options{seed, true, {}}) {}
    ~GameHarness();
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    /// The services settings the next harness starts with (default: none of the shipped ones, so
    /// no ads, no network and no reminders). Used once, then forgotten.
    static void TweakNextServices(std::function<void(ServicesConfig&)> tweak);

    engine::testing::EngineHarness& Engine() { return *m_Engine; }
    /// The next launch of the game on the same data folder: the process state goes, the store
    /// stays, and the scene is built again and runs its first frame.
    void Relaunch();
    const GameDataFiles& Data() const { return m_Data; }

    // [SECTION] Time
    void Step(int frames = 1, float dt = 1.0f / 60.0f) { m_Engine->Step(frames, dt); }
    void StepSeconds(float seconds, float dt = 1.0f / 60.0f) { m_Engine->StepSeconds(seconds, dt); }
    /// Play stage NONE in a started game, no tween running and no routine waiting but those of the
    /// hint and the tutorial's hand (IdleWork).
    bool IsAtRest() const;
    /// The routines and tweens that run on an idle board: the hint's and the tutorial hand's.
    int IdleWork() const;
    /// Starts a settle pass as the game does after a move (isSpawn) or a push: stage CALCULATOR.
    void Settle(bool isSpawn);
    /// Steps until the board is at rest; false if it is not within `maxSeconds` of game time.
    bool RunUntilRest(float maxSeconds = 60.0f, float dt = 1.0f / 60.0f);

    // [SECTION] Boards
    /// Lays out the bricks (rows 0 and up on the board, -1 the preview row) through the saved-board
    /// rebuild; the game is then playing and idle. Needs Options::OpeningBoard false.
    bool BuildBoard(const std::vector<BrickSpec>& bricks);
    /// Every brick, sorted by row then column.
    std::vector<BrickSpec> Bricks() const;
    /// Bricks of one row, left to right.
    std::vector<BrickSpec> Row(int row) const;
    /// The brick covering the cell, or null.
    Component::Brick* BrickAt(int row, int col) const;
    /// Occupancy of the board as text, top row first: '#' occupied, '.' empty.
    std::string GridText() const;

    /// A move as data: picks the brick covering the cell, slides it so its first cell is over
    /// column `toColStart`, and drops it, through the same rules the touch input uses (free its
    /// cells, drag limits, snap on release). Returns false when no brick covers the cell or the
    /// board is not idle. The settle and clearing loop then run as the frames go on.
    bool MoveBrick(int row, int col, int toColStart);
    /// As MoveBrick, with the brick's marker placed at world x `markerX` before the drop.
    bool DropBrickWithMarkerAt(int row, int col, float markerX);

    // [SECTION] Pointer
    /// World centre of the brick covering the cell. @warning a brick must cover it.
    engine::Vec2 BrickCenter(int row, int col) const;
    void PressAt(engine::Vec2 world) { m_Engine->PressAt(world); }
    void MoveTo(engine::Vec2 world) { m_Engine->MoveTo(world); }
    void ReleaseAt(engine::Vec2 world) { m_Engine->ReleaseAt(world); }
    /// Press on the brick at the cell, drag it horizontally by `columns` cells, release.
    void DragBrick(int row, int col, float columns, int steps = 6);

    // [SECTION] Controllers
    BoardController& BoardCtl() const;
    BrickController& BrickCtl() const;
    SpawnController& SpawnCtl() const;

    /// Writes a picture of the current frame.
    bool SavePng(const std::string& path) { return m_Engine->SavePng(path); }

private:
    std::unique_ptr<engine::testing::EngineHarness> m_Engine;
    GameDataFiles m_Data;
    std::shared_ptr<const GameLaunch> m_Launch;
};

/// The shipped data files, loaded once for the whole test program (the game's log kept quiet: a
/// run that fails says why on its error stream).
const GameLaunch& ShippedLaunch();

} // namespace KeloPuzzle::testing
