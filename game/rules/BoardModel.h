// The board's rules as one model: the bricks, the score and combo, the counters the rules use, and
// every rule of the grid and the bricks (occupancy, drag limits, landing rows, the electro chain,
// settling, clearing, scoring, pushing rows, the row target and the end of a game). A call computes
// the whole outcome of a move, a push or a continue at once and leaves the model at rest; a view
// plays the outcome's steps back over time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/rules/Outcome.h"
#include "game/rules/Rules.h"

namespace KeloPuzzle::Rules {

/// One entry of a generated row, read left to right: a brick `size` cells wide, or a gap.
struct VirtualBrick {
    int size = 1;
    bool isEmpty = false;
};

/// The bits of a span of `size + 1` cells starting at column `colStart` (bit c: column c), as a
/// brick of that size covers them.
uint32_t SpanBits(int colStart, int size);

/// The start columns a picked brick can slide to (its own cells counting as free).
struct DragLimits {
    int colMin = 0;
    int colMax = 0;
};

class BoardModel {
public:
    /// `config` must outlive the model; its Check() must be empty.
    explicit BoardModel(const Config& config);

    // [SECTION] State
    const Config& GetConfig() const { return *m_Config; }
    int Width() const { return m_Config->width; }
    int Height() const { return m_Config->height; }
    /// Bricks in the order the rules visit them (the order they were added).
    const std::vector<Brick>& Bricks() const { return m_Bricks; }

    int score = 0;
    int combo = 0;
    int playStep = 0;
    /// The difficulty level (0..2) that picks the threshold tables.
    int level = 1;
    /// A continue's clear is under way or happened since the last pick: electro chains show no
    /// lightnings.
    bool isPlayContinue = false;
    bool isGameOver = false;
    TutorialState tutorial;

    /// Empties the board and resets score, combo, counters and the game-over flag (not the level,
    /// the tutorial state or the id counter).
    void Reset();
    /// Where ids of bricks made by the rules start, and which way they count (+1 or -1).
    void SetIdBase(int next, int step);
    /// Adds a brick. @warning the brick must fit the board and leave every cell to at most one
    /// brick; IsValidBrick says so beforehand.
    void AddBrick(const Brick& brick);
    /// Empty when the brick fits the board and takes no cell that is taken; else what is wrong.
    std::string IsValidBrick(const Brick& brick) const;
    /// The rules' own id for a new brick.
    int NewId();
    /// Gives the brick `from` the id `to` (a view's id for the object it made for it). False when
    /// no brick has `from` or another brick has `to`.
    bool Rename(int from, int to);
    /// Visits the bricks in the order their ids come in `ids`; bricks whose id is not there keep
    /// their order after the others.
    void OrderAs(const std::vector<int>& ids);
    /// Takes a brick off the board without points (a clear played outside a move's loop). False
    /// when no brick has that id.
    bool RemoveBrick(int id);

    // [SECTION] Queries
    bool IsEmpty(int row, int col) const;
    bool IsRowFull(int row) const;
    /// Occupancy of a board row, one bit per column (bit c: column c). @warning row 0..Height()-1.
    uint32_t RowBits(int row) const { return m_Cells[size_t(row)]; }
    /// The bits of a full row.
    uint32_t FullRowBits() const { return m_FullRow; }
    /// Largest row over every brick (preview row included), or -1 without bricks.
    int Highest() const;
    /// Index into Bricks() of the brick whose leftmost cell is at (row, colStart), or -1.
    int FindAt(int row, int colStart) const;
    int FindById(int id) const;
    /// Drag limits of a board brick, its own cells counting as free.
    DragLimits GetDragLimits(const Brick& brick) const;
    /// Landing row of a board brick: the row above the first taken cell below any of its columns,
    /// or 0. Its own cells are not looked at.
    int LandingRow(const Brick& brick) const;
    /// The row target at the current score.
    int CountLine() const;
    /// Points per cell at the current score.
    int RatioScore() const;
    /// Whether a move names a board brick and a start column within its limits.
    bool IsLegal(const Move& move) const;
    /// Whether a row may be pushed: no brick lies on the top row.
    bool CanPush() const { return Highest() < Height() - 1; }
    /// Empty when the bricks are a board the game rests on between moves: nothing on the top row
    /// (the game would be over), every brick on row 0 or over a brick, no full row (the game clears
    /// one before it rests), and a preview row of at least one brick. Else what is wrong, naming
    /// the brick by its place in Bricks() ("brick 2: ...").
    std::string CheckAtRest() const;

    // [SECTION] Outcomes
    /// A player's move: pick (combo and the continue flag reset), drop, glide, then the settle and
    /// clear loop to rest with its pushes. False (nothing changes, `out` is emptied) when illegal.
    bool Apply(const Move& move, Outcome& out);
    /// The loop from a settle pass; `isSpawn` true when it follows a player's move.
    void Settle(bool isSpawn, Outcome& out);
    /// A push, then the loop from its settle pass.
    void Push(Outcome& out);
    /// The loop from a clearing pass (the board is taken as settled).
    void Pass(bool isSpawn, Outcome& out);
    /// A continue: the game goes on (no longer over); marks every brick of the given rows, removes
    /// and scores them, then the loop from a settle pass.
    void ClearRows(const std::vector<int>& rows, Outcome& out);
    /// The rows a continue clears: `count` distinct board rows drawn one by one, without regard to
    /// what they hold (all of them when the board has no more).
    std::vector<int> ContinueRows(int count, IRandom& random) const;
    /// Marks every brick of the given rows and what their electro bricks take with them, as a clear
    /// does, and removes nothing: one Clear step with its rows, marks and lightnings (no lightnings
    /// while isPlayContinue), the marked bricks left in place.
    void MarkRows(const std::vector<int>& rows, Outcome& out);
    /// Generates one row of bricks on `row` from the spawn table (the step counter goes up first).
    /// The bricks are added to the model and appended to `out` with fresh ids.
    void GenerateRow(int row, IRandom& random, std::vector<NewBrick>& out);

    /// Where the rows of pushes come from; without one, pushes bring no new preview row, and the
    /// row target asks for no push once the preview row is used up (the board then rests).
    void SetRandom(IRandom* random) { m_Random = random; }

private:
    void SetCells(const Brick& brick, bool taken);
    void RebuildCells();
    enum class Start { Settle, Push, Pass };
    void Loop(bool isSpawn, Start start, Outcome& out);
    void SettlePass(Outcome& out);
    bool ClearPass(Outcome& out);
    void MarkRow(int row, Outcome& out, Step& step);
    void ElectroChain(int index, bool isBrickInRowDestroy, Outcome& out);
    void RemoveMarked(Outcome& out, Step& step);
    int Rest(bool isSpawn, Outcome& out);
    /// Whether a push would bring bricks onto the board: a preview row, a lesson row or a
    /// generated one (a random source is set).
    bool PushBringsBricks() const;
    void PushPass(Outcome& out);
    void AddRow(int row, const std::vector<RowBrick>& bricks, std::vector<NewBrick>& out);

    const Config* m_Config;
    std::vector<Brick> m_Bricks;
    /// One bit per column, one word per row.
    std::vector<uint32_t> m_Cells;
    uint32_t m_FullRow = 0;
    int m_NextId = 1;
    int m_IdStep = 1;
    IRandom* m_Random = nullptr;
    std::vector<int> m_Scratch;
    std::vector<VirtualBrick> m_Virtual;
};

/// The pattern's widths in order, then one-cell gaps up to the board width.
void CreateVirtualBricks(const std::vector<int>& widths, int boardWidth, std::vector<VirtualBrick>& out);
/// Shuffles so that, with two or more entries, every entry leaves its place.
void RandomBrickOrder(std::vector<VirtualBrick>& bricks, IRandom& random);

} // namespace KeloPuzzle::Rules
