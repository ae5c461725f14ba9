// `--check-invariants` (on under `--bot`): at every rest of the running game the board is held to
// what must always be true of it, asked of the rules model and the engine themselves: no two
// bricks share a cell, every brick lies inside the board, the store's brick records and the
// player's score and combo show the rules model's (BoardState::ViewFault), the scene's occupancy
// is the cells the bricks cover, nothing floats, no row is full, the preview row is a legal row,
// the per-object maps name live objects, the pools of the board's objects have no more out than it
// holds, and every pool is back at its level when a game starts; and in every frame, the score
// never falls within a game. A breach is logged as an error and counted; the game exits non-zero.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/loop/EngineSystem.h"

namespace KeloPuzzle {

/// An engine system; owns no game state (its own: what it saw at the last rest and frame).
class InvariantCheck final : public engine::EngineSystem {
public:
    void Enable() { m_On = true; }
    bool IsOn() const { return m_On; }
    /// Rests checked, breaches found, and the first breach (empty while there is none).
    int Rests() const { return m_Rests; }
    int Violations() const { return m_Violations; }
    const std::string& FirstViolation() const { return m_First; }

    /// What is wrong with the board as it stands now, taken as a rest (`gameOver`: the rest that
    /// ended the game, whose stack may reach the top row). Empty when nothing is.
    static std::vector<std::string> CheckBoard(bool gameOver);

    /// Objects out of the pools beyond the ones the board holds, over the templates of the board's
    /// objects now and those in `templates` (the templates seen so far, which it adds them to).
    static int PoolsBeyondBoard(std::set<int>& templates);

    /// Objects out of every pool beyond those the board holds.
    static int OutBeyondBoard();

    void Animate() override;
    /// Its look each frame compares the stage, the rest and the score with the last frame's, which
    /// change only in a frame that runs.
    void QuietUntil(engine::QuietHorizon&) const override {}

private:
    void Report(const std::string& what);

    bool m_On = false;
    bool m_WasIdle = false;
    bool m_WasOver = false;
    bool m_InGame = false;
    int m_Score = 0;
    /// Objects out of the board's pools beyond those it holds, at the last rest checked.
    int m_PoolExtra = 0;
    /// Every template the board's objects came from so far: a pool whose objects the board no
    /// longer holds must have none out.
    std::set<int> m_Templates;
    /// Objects out of every pool beyond the board's when the first new game began (-1 before).
    int m_StartLevel = -1;
    int m_Rests = 0;
    int m_Violations = 0;
    std::string m_First;
};

} // namespace KeloPuzzle
