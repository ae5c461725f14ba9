// The state of the game on the board: one rules model per scene, and the tutorial's points lock.
// The model is the board's state: its bricks, score, combo and counters change only by its own
// operations (a move, a push, a clear, a continue, a new game), and every board that is set up (a
// resumed game, a scenario, the tutorial's rows, a new game's rows, a test's board) comes onto it
// through Lay, which checks each brick. The view makes its objects from the model's bricks and
// keeps its records under the model's ids; the records' row, columns, size and colour, and the
// player's score and combo, show what the model holds once the view has played an outcome back
// (ViewFault says where they do not).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "game/rules/BoardModel.h"

namespace KeloPuzzle {

class BoardState {
public:
    BoardState();

    /// The scene's board state: the one its brick controller registered, else (a scene without
    /// one) a spare kept for such scenes.
    static BoardState& Of();

    /// The rules model. Each call brings in what the model takes from outside the board: the data
    /// tables, the level, the tutorial script's counters, the points lock, and the game's random
    /// source for the rows of pushes. Bricks the rules create get negative ids until the view makes
    /// their objects (Adopt).
    Rules::BoardModel& Model();

    // [SECTION] Setting up a board
    /// A new game: no bricks; score, combo, the step counter and the continue flag 0, in the model
    /// and in the store's records of them.
    void NewGame();
    /// The score and combo a resumed game or a scenario starts from, in the model and the store.
    void SetScore(int score, int combo);
    /// Lays bricks on the board (row -1: the preview row), each checked against the board's size
    /// and the cells taken by the board's bricks and the ones before it in the list. Empty when all
    /// are laid, with fresh ids appended to `ids` when given; else what is wrong with the first
    /// brick that does not fit ("brick 2: ...") and none is laid.
    std::string Lay(const std::vector<Rules::Brick>& bricks, std::vector<int>* ids = nullptr);
    /// The view made the objects of these bricks, as pairs (the rules' id, the object's id): the
    /// bricks take the objects' ids, and the rules visit the bricks in the order the store keeps
    /// their records (a new record takes the place a removed one left last). A brick whose object
    /// could not be made (id 0) leaves the board.
    void Adopt(const std::vector<std::pair<int, int>>& made);
    /// Takes every brick off the rules' board (the view's teardown of the board); the score,
    /// combo and counters stay.
    void RemoveAllBricks();
    /// The step counter of a drop with no brick held, in the model and the store.
    void CountEmptyDrop();

    // [SECTION] Reads
    /// The rules' brick with that id, or null.
    const Rules::Brick* Find(int id);
    /// Loads `into` with the board as it stands, for a planner that tries moves on it: the bricks
    /// in their order, score, combo and level; no random source and none of a move's or a lesson's
    /// counters. Each brick is checked again as Lay checks it: false with what is wrong in `fault`
    /// when one does not fit, `into` then holding the bricks before it.
    bool CopyBoard(Rules::BoardModel& into, std::string& fault);
    /// Empty when the store's brick records are the model's bricks (the same ids, rows, columns,
    /// sizes and colours) and the player's score and combo and the step counter are the model's;
    /// else the first difference. Meant for a board at rest, when the view has played all.
    std::string ViewFault();

    /// Set when the tutorial starts: cleared bricks score nothing until the second push after it.
    void LockPointsForTutorial();
    /// The lock as a push of the outcome being played left it.
    void SetPointsLock(bool isHaveTut, int spawnAfterTut);
    bool IsHaveTut() const { return m_IsHaveTut; }
    int SpawnAfterTut() const { return m_SpawnAfterTut; }

private:
    void ShowCounters();

    Rules::BoardModel m_Model;
    bool m_IsHaveTut = false;
    /// Pushes completed outside the tutorial while the lock was set.
    int m_SpawnAfterTut = 0;
};

} // namespace KeloPuzzle
