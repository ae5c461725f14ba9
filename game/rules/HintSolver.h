// The move search behind the hint: every sideways move of every board brick is tried on a copy of
// the occupancy, the bricks settle once in the copy (no clearing), and the full rows are counted.
// The first move with the most full rows wins. The search runs a unit of work at a time so a
// caller can spread it over frames; each unit allocates nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/rules/BoardModel.h"

namespace KeloPuzzle::Rules {

/// A move the hint shows.
struct HintStep {
    /// The brick's id, and its row and start column when it was found.
    int BrickId = 0;
    int BrickRow = 0;
    int BrickStartCol = 0;
    /// The start column to move it to.
    int EndCol = 0;
    /// The full rows the move produces (before any clearing).
    int NumRowClear = 0;

    void SetHint(const Brick& brick, int endCol, int numRowClear) {
        BrickId = brick.id;
        BrickRow = brick.row;
        BrickStartCol = brick.colStart;
        EndCol = endCol;
        NumRowClear = numRowClear;
    }
    bool operator==(const HintStep&) const = default;
};

class HintSolver {
public:
    /// What one call of Step did.
    enum class Work {
        Candidate, ///< tried one move
        BrickEnd,  ///< finished a board brick (its columns, or none to try)
        Done,      ///< the search is over; nothing was done
    };

    /// Takes the snapshot of the model's occupancy and its bricks in order; the result is cleared.
    /// Allocates only when the board is larger than any before.
    void Start(const BoardModel& model);
    /// One unit of work. Preview-row bricks and a brick's own column are skipped within the call.
    Work Step();
    bool IsDone() const { return m_Index >= m_Bricks.size(); }
    /// The best move so far; none while no move fills a row.
    const std::optional<HintStep>& Best() const { return m_Best; }

    /// Full rows after moving brick `index` (into the bricks Start took) to start column `colEnd`
    /// and one settle pass, on the reused trial grid.
    int TryMove(size_t index, int colEnd);
    /// The trial grid of the last TryMove, bottom row first.
    const std::vector<uint32_t>& Trial() const { return m_Trial; }

    /// The whole search at once.
    static std::optional<HintStep> Solve(const BoardModel& model);

private:
    void DropBrick(const Brick& brick, int colMove);

    std::vector<uint32_t> m_Snapshot;
    std::vector<uint32_t> m_Trial;
    std::vector<Brick> m_Bricks;
    std::vector<DragLimits> m_Limits;
    std::vector<uint32_t> m_SettleOrder; ///< indices into m_Bricks of the board's bricks, by row
    uint32_t m_FullRow = 0;
    int m_Height = 0;
    std::optional<HintStep> m_Best;
    int m_BestCount = 0;
    size_t m_Index = 0;
    bool m_InBrick = false;
    int m_Col = 0;
    int m_MaxCol = 0;
};

/// The hint as the scenario runner prints it: {"row":r,"colStart":c,"to":t,"rows":n}, or null.
std::string HintToJson(const std::optional<HintStep>& hint);
/// The scenario runner's call: the move the hint would show on the model's board, as HintToJson.
std::string HintJsonForBoard(const BoardModel& model);

/// HintJsonForBoard for a caller that asks again and again, mostly of a board that changed: the
/// last board's answer is kept, and a board equal to it (same size, same cells, same bricks in the
/// same order) gets it back without a search.
class HintMemo {
public:
    const std::string& JsonFor(const BoardModel& model);

private:
    bool m_Known = false;
    int m_Width = 0;
    int m_Height = 0;
    std::vector<uint32_t> m_Rows;
    std::vector<Brick> m_Bricks;
    std::string m_Json;
};

} // namespace KeloPuzzle::Rules
