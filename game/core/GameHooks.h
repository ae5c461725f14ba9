// What the board asks of the controllers above it (the spawner, the hint, the tutorial and the
// game's life cycle), as small interfaces: those controllers register under them as well, so the
// board reaches them through the registry without depending on their folders.
#pragma once

namespace engine {
class GameObject;
class Transform;
} // namespace engine

namespace KeloPuzzle {

/// Turns bricks of the rules into scene objects.
class IBrickSpawner {
public:
    virtual ~IBrickSpawner() = default;
    /// A pooled clone of the brick template of that size, nothing else set.
    virtual engine::GameObject* SpawnBrick(int brickSize) = 0;
    /// Creates one brick with its record and returns its id (0 when no object could be made).
    virtual int SpawnBrickNew(int brickSize, int colStart, int row, int color, bool isLoadData) = 0;
    /// Recycles the sub-bricks shown under the board.
    virtual void RecycleSubBricks() = 0;
    /// One cell object and record per cell, under `board`.
    virtual void SpawnBoard(engine::Transform* board) = 0;
    /// The parent of every brick object.
    virtual engine::Transform* BoardBrick() const = 0;
};

/// The move hint.
class IHintRequests {
public:
    virtual ~IHintRequests() = default;
    virtual void CalculateAndShowHint() = 0;
    virtual void StopShowingHint() = 0;
};

/// The life of a game.
class IGameFlow {
public:
    virtual ~IGameFlow() = default;
    /// Raises and stores the best score when the score has passed it.
    virtual void UpdateBestScore() = 0;
    /// The settled stack reached the top row.
    virtual void HandleGameOver() = 0;
};

/// The tutorial's script.
class ITutorialScript {
public:
    virtual ~ITutorialScript() = default;
    virtual bool IsTutorial() const = 0;
    virtual int TutOrder() const = 0;
    virtual int CountRowTut2() const = 0;
    virtual int TutIndexData() const = 0;
    /// Brings the script's counters up to what the rules reached.
    virtual void SetCounters(int tutOrder, int countRowTut2, int tutIndexData) = 0;
    /// Sets up the second guided move.
    virtual void Tut2() = 0;
    /// Ends the script.
    virtual void DoneTutorial() = 0;
};

} // namespace KeloPuzzle
