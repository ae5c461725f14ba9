// The bot's policy: the hint search for a move that fills a row, else every slide tried on the
// hint's trial grid (with no full row nothing clears, so the trial grid is the board the move
// leaves before its push) and the lowest stack kept.
#include "game/rules/BotPolicy.h"

#include <algorithm>

namespace KeloPuzzle::Rules {

namespace {

/// How high a settled trial grid stands: its highest taken row, then the cells taken on it (lower
/// is better on both).
struct Stack {
    int top = -1;
    int cells = 0;
    bool operator==(const Stack&) const = default;
    bool operator<(const Stack& o) const { return top != o.top ? top < o.top : cells < o.cells; }
};

Stack StackOf(const std::vector<uint32_t>& grid) {
    for (int r = int(grid.size()) - 1; r >= 0; --r) {
        if (grid[size_t(r)] != 0) {
            return {r, __builtin_popcount(grid[size_t(r)])};
        }
    }
    return {};
}

} // namespace

BotPolicy::BotPolicy(uint64_t seed) : m_State(seed) {}

uint32_t BotPolicy::Draw(uint32_t bound) {
    // splitmix64: a full-period generator whose every seed, 0 included, gives a good stream.
    m_State += 0x9E3779B97F4A7C15ULL;
    uint64_t z = m_State;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return uint32_t(z % bound);
}

bool BotPolicy::TakesContinue() {
    return Draw(2) == 1;
}

std::optional<Move> BotPolicy::Choose(const BoardModel& model) {
    m_Solver.Start(model);
    while (m_Solver.Step() != HintSolver::Work::Done) {
    }
    if (const std::optional<HintStep>& hint = m_Solver.Best()) {
        return Move{hint->BrickRow, hint->BrickStartCol, hint->EndCol};
    }
    m_Ties.clear();
    Stack best{model.Height(), 0};
    const std::vector<Brick>& bricks = model.Bricks();
    for (size_t i = 0; i < bricks.size(); ++i) {
        const Brick& b = bricks[i];
        if (b.row < 0 || b.row >= model.Height()) {
            continue;
        }
        const DragLimits limits = model.GetDragLimits(b);
        for (int to = limits.colMin; to <= limits.colMax; ++to) {
            if (to == b.colStart) {
                continue;
            }
            // Bricks in the order of the model: the solver took them in that order.
            m_Solver.TryMove(i, to);
            const Stack stack = StackOf(m_Solver.Trial());
            if (stack < best || m_Ties.empty()) {
                best = stack;
                m_Ties.clear();
            } else if (!(stack == best)) {
                continue;
            }
            m_Ties.push_back(Move{b.row, b.colStart, to});
        }
    }
    if (m_Ties.empty()) {
        return std::nullopt;
    }
    return m_Ties[m_Ties.size() == 1 ? 0 : Draw(uint32_t(m_Ties.size()))];
}

} // namespace KeloPuzzle::Rules
