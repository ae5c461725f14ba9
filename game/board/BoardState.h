// The state of the game on the board as the rules see it: one rules model per scene, and the
// tutorial's points lock. Every caller that asks the rules (the brick controller's moves, pushes
// and continues, the hint, the row generator, the scenario runner) goes through the one model held
// here. The model is brought up to the board the store shows before each question, so a board set
// up by hand (a saved game, a scenario, a test) is what the rules see.
#pragma once

#include "game/rules/BoardModel.h"

namespace KeloPuzzle {

class BoardState {
public:
    BoardState();

    /// The scene's board state: the one its brick controller registered, else (a scene without
    /// one) a spare kept for such scenes.
    static BoardState& Of();

    /// The rules model brought up to the board: the store's bricks in the store's order, score,
    /// combo, level, step counter, the continue flag, the tutorial's counters and the points lock;
    /// pushes draw their rows from the game's random source. Bricks the rules create get negative
    /// ids, which the view replaces with the ids of the objects it makes for them.
    Rules::BoardModel& Model();

    /// Set when the tutorial starts: cleared bricks score nothing until the second push after it.
    void LockPointsForTutorial();
    /// The lock as a push of the outcome being played left it.
    void SetPointsLock(bool isHaveTut, int spawnAfterTut);
    bool IsHaveTut() const { return m_IsHaveTut; }
    int SpawnAfterTut() const { return m_SpawnAfterTut; }

private:
    Rules::BoardModel m_Model;
    bool m_IsHaveTut = false;
    /// Pushes completed outside the tutorial while the lock was set.
    int m_SpawnAfterTut = 0;
};

} // namespace KeloPuzzle
