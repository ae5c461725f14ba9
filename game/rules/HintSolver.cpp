// The hint's move search on bit rows: snapshot, trial copy, one settle pass, full-row count.
#include "game/rules/HintSolver.h"

#include <algorithm>

namespace KeloPuzzle::Rules {

void HintSolver::Start(const BoardModel& model) {
    m_Height = model.Height();
    m_FullRow = model.FullRowBits();
    m_Snapshot.resize(size_t(m_Height));
    m_Trial.resize(size_t(m_Height));
    for (int r = 0; r < m_Height; ++r) {
        m_Snapshot[size_t(r)] = model.RowBits(r);
    }
    m_Bricks.assign(model.Bricks().begin(), model.Bricks().end());
    // The reachable start columns of each brick along its own row; the preview row is skipped.
    m_Limits.resize(m_Bricks.size());
    for (size_t i = 0; i < m_Bricks.size(); ++i) {
        const Brick& b = m_Bricks[i];
        m_Limits[i] = b.row >= 0 && b.row < m_Height ? model.GetDragLimits(b) : DragLimits{};
    }
    // The order of the settle pass: board rows bottom first, bricks of a row in map order.
    m_SettleOrder.clear();
    for (int r = 0; r < m_Height; ++r) {
        for (size_t i = 0; i < m_Bricks.size(); ++i) {
            if (m_Bricks[i].row == r) {
                m_SettleOrder.push_back(uint32_t(i));
            }
        }
    }
    m_Best.reset();
    m_BestCount = 0;
    m_Index = 0;
    m_InBrick = false;
    m_Col = 0;
    m_MaxCol = 0;
}

HintSolver::Work HintSolver::Step() {
    while (m_Index < m_Bricks.size()) {
        const Brick& brick = m_Bricks[m_Index];
        if (!m_InBrick) {
            if (brick.row < 0 || brick.row >= m_Height) {
                // The preview row costs nothing.
                ++m_Index;
                continue;
            }
            m_Col = m_Limits[m_Index].colMin;
            m_MaxCol = m_Limits[m_Index].colMax;
            m_InBrick = true;
        }
        if (m_Col == brick.colStart) {
            ++m_Col;
        }
        if (m_Col <= m_MaxCol) {
            const int col = m_Col++;
            const int count = TryMove(m_Index, col);
            // Strictly better only: the first of equal moves stays.
            if (count > m_BestCount) {
                m_BestCount = count;
                if (!m_Best) {
                    m_Best.emplace();
                }
                m_Best->SetHint(brick, col, count);
            }
            return Work::Candidate;
        }
        m_InBrick = false;
        ++m_Index;
        return Work::BrickEnd;
    }
    return Work::Done;
}

int HintSolver::TryMove(size_t index, int colEnd) {
    std::copy(m_Snapshot.begin(), m_Snapshot.end(), m_Trial.begin());
    const Brick& moved = m_Bricks[index];
    uint32_t& own = m_Trial[size_t(moved.row)];
    own &= ~SpanBits(moved.colStart, moved.size);
    own |= SpanBits(colEnd, moved.size);
    // One settle pass, bottom row first: every brick drops onto what has settled below it, so
    // bricks above the moved one fall into the gap it left. Nothing is cleared, nothing falls twice.
    for (const uint32_t i : m_SettleOrder) {
        const Brick& b = m_Bricks[i];
        const int col = i == index ? colEnd : b.colStart;
        m_Trial[size_t(b.row)] &= ~SpanBits(col, b.size);
        DropBrick(b, col);
    }
    int full = 0;
    for (int r = 0; r < m_Height; ++r) {
        if ((m_Trial[size_t(r)] & m_FullRow) == m_FullRow) {
            ++full;
        }
    }
    return full;
}

void HintSolver::DropBrick(const Brick& brick, int colMove) {
    const uint32_t bits = SpanBits(colMove, brick.size);
    for (int r = brick.row - 1; r >= 0; --r) {
        if ((m_Trial[size_t(r)] & bits) != 0) {
            m_Trial[size_t(r + 1)] |= bits;
            return;
        }
    }
    m_Trial[0] |= bits;
}

std::optional<HintStep> HintSolver::Solve(const BoardModel& model) {
    HintSolver solver;
    solver.Start(model);
    while (solver.Step() != Work::Done) {
    }
    return solver.Best();
}

std::string HintToJson(const std::optional<HintStep>& hint) {
    if (!hint) {
        return "null";
    }
    return "{\"row\":" + std::to_string(hint->BrickRow) + ",\"colStart\":" + std::to_string(hint->BrickStartCol) +
           ",\"to\":" + std::to_string(hint->EndCol) + ",\"rows\":" + std::to_string(hint->NumRowClear) + "}";
}

std::string HintJsonForBoard(const BoardModel& model) {
    return HintToJson(HintSolver::Solve(model));
}

namespace {
bool SameRows(const BoardModel& model, const std::vector<uint32_t>& rows) {
    if (rows.size() != size_t(model.Height())) {
        return false;
    }
    for (int r = 0; r < model.Height(); ++r) {
        if (model.RowBits(r) != rows[size_t(r)]) {
            return false;
        }
    }
    return true;
}
} // namespace

const std::string& HintMemo::JsonFor(const BoardModel& model) {
    const std::vector<Brick>& bricks = model.Bricks();
    if (m_Known && m_Width == model.Width() && m_Height == model.Height() && SameRows(model, m_Rows) &&
        bricks == m_Bricks) {
        return m_Json;
    }
    m_Json = HintJsonForBoard(model);
    m_Width = model.Width();
    m_Height = model.Height();
    m_Rows.resize(size_t(m_Height));
    for (int r = 0; r < m_Height; ++r) {
        m_Rows[size_t(r)] = model.RowBits(r);
    }
    m_Bricks.assign(bricks.begin(), bricks.end());
    m_Known = true;
    return m_Json;
}

} // namespace KeloPuzzle::Rules
